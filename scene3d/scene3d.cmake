# sorvel_scene3d: the 3D scene engine (scene object and slots, meshes,
# building from vertices, normals, compile, transform stack, camera and
# drawing, ZRX object files and world files, collision). Start-up creates
# the scene object; the frame resets it.
add_library(sorvel_scene3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/halcyon3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_slot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zrx_normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zrx_binary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zrx_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collide.cpp)
# The graphics context's drawing members, the back buffer and the image
# readers (sorvel_gfx2d), the pipeline's display lists and matrices
# (sorvel_render), the file request layer and INI files (sorvel_files).
target_link_libraries(sorvel_scene3d PUBLIC sorvel_context sorvel_gfx2d sorvel_render sorvel_files sorvel_core)
