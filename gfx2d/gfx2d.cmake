# sorvel_gfx2d: the back buffer, images and their drawing, picture files.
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
)
target_link_libraries(sorvel_gfx2d PUBLIC sorvel_render sorvel_files sorvel_core PNG::PNG)
