# The four programs, each the same main, application and game over one
# platform: one console-or-PC part and one device part, composed in
# <program>_platform.cpp, the only place that chooses back ends. Test
# programs link the same platforms (sorvel_wiz_platform mostly).
#
#   program              console-or-PC part    device part
#   sorvel_wiz           platform/host         platform/wiz
#   sorvel_wiz_console   platform/console      platform/wiz
#   sorvel_gp2x          platform/host         platform/gp2x on platform/gp2x/emulated
#   sorvel_gp2x_console  platform/console      platform/gp2x on the console's registers
#
# sorvel_wiz and sorvel_gp2x play on a PC and run in the tests. The programs
# shipped to the consoles are built, never run here: they would run the
# console's commands and replace themselves with its menu program;
# sorvel_gp2x_console also maps physical memory, so it is built for ARM only.
# The platforms are object libraries: the table is then part of the program.
add_library(sorvel_wiz_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/wiz_platform.cpp)
target_link_libraries(sorvel_wiz_platform PUBLIC sorvel_platform_host sorvel_platform_wiz)
add_library(sorvel_wiz_console_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/wiz_console_platform.cpp)
target_link_libraries(sorvel_wiz_console_platform PUBLIC sorvel_platform_console sorvel_platform_wiz)
add_library(sorvel_gp2x_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/gp2x_platform.cpp)
target_link_libraries(sorvel_gp2x_platform PUBLIC sorvel_platform_host sorvel_platform_gp2x_emulated)

set(sorvel_programs sorvel_wiz sorvel_wiz_console sorvel_gp2x)
# The console's own hardware part is built only where it can run.
if(TARGET sorvel_platform_gp2x_hw)
  add_library(sorvel_gp2x_console_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/gp2x_console_platform.cpp)
  target_link_libraries(sorvel_gp2x_console_platform PUBLIC sorvel_platform_console sorvel_platform_gp2x_hw)
  list(APPEND sorvel_programs sorvel_gp2x_console)
endif()

foreach(program ${sorvel_programs})
  add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(${program} PRIVATE sorvel_app sorvel_game ${program}_platform)
endforeach()
set_target_properties(${sorvel_programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
