# The F100/F200 back end and its programs. The back end drives the MMSP2
# display controller and blitter, upper memory, the touchscreen and the
# identity EEPROM through platform/gp2x/hw.h, which is answered twice:
#   sorvel_gp2x_platform          by the emulated console of platform/host/
#                                 (RAM, registers, blitter, I2C, a window) and
#                                 the host stand-ins and test instruments: the
#                                 back end of sorvel_gp2x, for PCs and tests;
#   sorvel_gp2x_console_platform  by the console's own /dev/mem, devices and
#                                 shell: the back end of sorvel_gp2x_console,
#                                 the program shipped to the F100/F200. Built
#                                 for ARM only (it maps physical memory) and
#                                 never run here.
# Object libraries, like every back end: only programs link them.
set(sorvel_gp2x_sources
  ${CMAKE_CURRENT_LIST_DIR}/blitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/i2c_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mmsp2_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upper_memory.cpp)
set(sorvel_gp2x_links sorvel_context sorvel_gfx2d sorvel_input sorvel_render sorvel_sys sorvel_end PkgConfig::SDL)
set(sorvel_host_dir ${CMAKE_CURRENT_LIST_DIR}/../host)

add_library(sorvel_gp2x_platform OBJECT ${sorvel_gp2x_sources}
  ${CMAKE_CURRENT_LIST_DIR}/emulated/mmsp2_emulation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emulated/mmsp2_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emulated/gp2x_system.cpp)
target_link_libraries(sorvel_gp2x_platform PUBLIC ${sorvel_gp2x_links} sorvel_platform_host)

add_executable(sorvel_gp2x ${CMAKE_CURRENT_LIST_DIR}/../../programs/main.cpp)
target_link_libraries(sorvel_gp2x PRIVATE sorvel_app sorvel_game sorvel_gp2x_platform)
set_target_properties(sorvel_gp2x PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_library(sorvel_gp2x_console_platform OBJECT ${sorvel_gp2x_sources} ${CMAKE_CURRENT_LIST_DIR}/hw_console.cpp)
  target_compile_definitions(sorvel_gp2x_console_platform PRIVATE SORVEL_GP2X_CONSOLE)
  target_link_libraries(sorvel_gp2x_console_platform PUBLIC ${sorvel_gp2x_links} sorvel_platform_console)

  add_executable(sorvel_gp2x_console ${CMAKE_CURRENT_LIST_DIR}/../../programs/main.cpp)
  target_link_libraries(sorvel_gp2x_console PRIVATE sorvel_app sorvel_game sorvel_gp2x_console_platform)
  set_target_properties(sorvel_gp2x_console PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
