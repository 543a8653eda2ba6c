# sorvel_platform_console: the back end of the Wiz program shipped to the
# console (real devices, shell commands and menu program). An object library:
# only a program links it, and its table is then part of the program.
add_library(sorvel_platform_console OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
target_link_libraries(sorvel_platform_console PUBLIC sorvel_platform_wiz)
