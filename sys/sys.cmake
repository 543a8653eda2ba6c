# sorvel_sys: the application frame's low services, below the 2D layer: the
# clock, the opening of the console's fixed device and settings paths, the
# project options and the per-frame call's seam with the exit combination.
# It links nothing: the devices behind the clock are the platform's.
add_library(sorvel_sys STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sys_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp)
