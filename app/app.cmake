# sorvel_app: start-up, the application's frame, program end, system
# information and commands, call by name and modules. The game is handed in
# by the program's main (app_set_game), so this library does not link one.
add_library(sorvel_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/present.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shutdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module.cpp)
target_link_libraries(sorvel_app PUBLIC
  sorvel_context sorvel_net sorvel_scene3d sorvel_input sorvel_audio
  sorvel_files sorvel_sys sorvel_end sorvel_core sorvel_thread ${CMAKE_DL_LIBS})
