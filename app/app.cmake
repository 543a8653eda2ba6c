# sorvel_thread: threads and error-checking mutexes (the network layer's too).
add_library(sorvel_thread STATIC ${CMAKE_CURRENT_LIST_DIR}/thread.cpp)
target_link_libraries(sorvel_thread PUBLIC Threads::Threads)

# sorvel_app: start-up, the frame, program end, the clock, system services,
# call by name and modules.
add_library(sorvel_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/present.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shutdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module.cpp)
target_link_libraries(sorvel_app PUBLIC
  sorvel_game sorvel_video sorvel_gfx2d sorvel_net sorvel_scene3d sorvel_input sorvel_audio
  sorvel_files sorvel_end sorvel_core sorvel_thread sorvel_host
  PkgConfig::SDL ${CMAKE_DL_LIBS})
