# sorvel_video: the graphics context, the video set-up and frame pacing.
add_library(sorvel_video STATIC
  ${CMAKE_CURRENT_LIST_DIR}/graphics_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
# The context and the frame call each other (gfx_set_screen presents frames).
target_link_libraries(sorvel_video PUBLIC sorvel_app sorvel_gfx2d sorvel_core sorvel_host PkgConfig::SDL)
