# sorvel_context: the graphics context OpenGLHalcyon, whole: its life and
# video set-up, frame pacing, the 2D drawing commands, the sprite slots and
# the bitmap fonts with the text commands.
add_library(sorvel_context STATIC
  ${CMAKE_CURRENT_LIST_DIR}/graphics_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp)
target_link_libraries(sorvel_context PUBLIC
  sorvel_gfx2d sorvel_render sorvel_files sorvel_sys sorvel_core)
