# sorvel_scene3d: the 3D scene engine (scene object and slots, meshes,
# building from vertices, normals, compile, transform stack, camera and
# drawing). Start-up creates the scene object; the frame resets it.
add_library(sorvel_scene3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/halcyon3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_state.cpp)
# The graphics context's drawing members and the back buffer (sorvel_gfx2d),
# the pipeline's display lists and matrices (sorvel_render).
target_link_libraries(sorvel_scene3d PUBLIC sorvel_gfx2d sorvel_render sorvel_core)
