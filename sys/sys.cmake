# sorvel_sys: the application frame's low services, below the 2D layer: the
# clock, the project options, the per-frame call's seam with the exit
# combination, and the quit-event test.
add_library(sorvel_sys STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sys_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/wiz/quit_event.cpp)
target_link_libraries(sorvel_sys PUBLIC PkgConfig::SDL)
