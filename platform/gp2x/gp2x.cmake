# The F100/F200 back end and its programs. The back end drives the MMSP2
# display controller and blitter, upper memory, the touchscreen and the
# identity EEPROM through platform/gp2x/hw.h, which is answered twice:
#   sorvel_platform_gp2x          by the emulated console of platform/host/
#                                 (RAM, registers, blitter, I2C, a window) and
#                                 the host stand-ins and test instruments: the
#                                 back end of sorvel_gp2x, for PCs and tests;
#   sorvel_platform_gp2x_console  by the console's own /dev/mem, devices and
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

add_library(sorvel_platform_gp2x OBJECT ${sorvel_gp2x_sources}
  ${sorvel_host_dir}/mmsp2_emulation.cpp
  ${sorvel_host_dir}/mmsp2_window.cpp
  ${sorvel_host_dir}/gp2x_system.cpp)
target_link_libraries(sorvel_platform_gp2x PUBLIC ${sorvel_gp2x_links} sorvel_platform_host_standins)

add_executable(sorvel_gp2x ${CMAKE_CURRENT_LIST_DIR}/../../app/main.cpp)
target_link_libraries(sorvel_gp2x PRIVATE sorvel_app sorvel_game sorvel_platform_gp2x)
set_target_properties(sorvel_gp2x PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_library(sorvel_platform_gp2x_console OBJECT ${sorvel_gp2x_sources} ${CMAKE_CURRENT_LIST_DIR}/hw_console.cpp)
  target_compile_definitions(sorvel_platform_gp2x_console PRIVATE SORVEL_GP2X_CONSOLE)
  target_link_libraries(sorvel_platform_gp2x_console PUBLIC ${sorvel_gp2x_links} sorvel_platform_console_system)

  add_executable(sorvel_gp2x_console ${CMAKE_CURRENT_LIST_DIR}/../../app/main.cpp)
  target_link_libraries(sorvel_gp2x_console PRIVATE sorvel_app sorvel_game sorvel_platform_gp2x_console)
  set_target_properties(sorvel_gp2x_console PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
