# sorvel_platform_console: the console part of the programs shipped to the
# consoles (sorvel_wiz_console, sorvel_gp2x_console): the console's button
# device, shell commands, menu program and drive, and, in console_ops.h,
# its table over a device part. Linked only by programs.
add_library(sorvel_platform_console STATIC ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
target_link_libraries(sorvel_platform_console PUBLIC sorvel_context sorvel_sys)
