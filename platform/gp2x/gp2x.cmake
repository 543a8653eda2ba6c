# The F100/F200 device part: the MMSP2 display controller and blitter, upper
# memory, the touchscreen and the identity EEPROM, all reached through the
# hardware door platform/gp2x/hw.h. Built twice from the same sources:
#   sorvel_platform_gp2x     over the emulated console, whose library
#                            (platform/gp2x/emulated/) answers the door: the
#                            device part of sorvel_gp2x, for PCs and tests;
#   sorvel_platform_gp2x_hw  over the console's own registers and /dev/mem,
#                            inline: the device part of sorvel_gp2x_console.
#                            ARM builds only; never run here.
set(sorvel_gp2x_sources
  ${CMAKE_CURRENT_LIST_DIR}/blitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/i2c_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mmsp2_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upper_memory.cpp)
set(sorvel_gp2x_links sorvel_context sorvel_gfx2d sorvel_input sorvel_render sorvel_end PkgConfig::SDL)

add_library(sorvel_platform_gp2x STATIC ${sorvel_gp2x_sources})
target_link_libraries(sorvel_platform_gp2x PUBLIC ${sorvel_gp2x_links})

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_library(sorvel_platform_gp2x_hw STATIC ${sorvel_gp2x_sources})
  target_compile_definitions(sorvel_platform_gp2x_hw PRIVATE SORVEL_GP2X_CONSOLE)
  target_link_libraries(sorvel_platform_gp2x_hw PUBLIC ${sorvel_gp2x_links})
endif()
