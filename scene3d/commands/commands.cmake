# sorvel_scene3d_commands: the 3D commands over the scene object. They read
# the program's options (the debug flag of the collision commands) and the
# current font, so they sit above the program frame, and only programs link
# them.
add_library(sorvel_scene3d_commands STATIC ${CMAKE_CURRENT_LIST_DIR}/commands.cpp)
target_link_libraries(sorvel_scene3d_commands PUBLIC sorvel_scene3d sorvel_context sorvel_app sorvel_end sorvel_core)
