# The back buffer, images, image files and the 2D drawing commands.
add_library(sorvel_gfx2d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/render_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_blit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_collision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rgba_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_commands.cpp
)
target_link_libraries(sorvel_gfx2d PUBLIC sorvel_render sorvel_files PNG::PNG PkgConfig::SDL)
