# The console's own devices, shell commands and menu program, for the
# programs shipped to the consoles. Two libraries, both back-end code:
#   sorvel_platform_console  the operations (button device, shell,
#                                   menu program, drive identity), shared
#                                   with the F100/F200's console back end;
#   sorvel_wiz_console_platform         the back end of the Wiz program shipped to
#                                   the console: its table. An object library:
#                                   only a program links it, and its table is
#                                   then part of the program.
add_library(sorvel_platform_console STATIC ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
target_link_libraries(sorvel_platform_console PUBLIC sorvel_platform_wiz)

add_library(sorvel_wiz_console_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/ops.cpp)
target_link_libraries(sorvel_wiz_console_platform PUBLIC sorvel_platform_console)
