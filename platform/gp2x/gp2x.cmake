# The F100/F200 back end: display and blitter, upper memory, touchscreen and
# identity. Built against the console's hardware for the program shipped to
# the F100/F200 (SORVEL_GP2X_CONSOLE, ARM only: it maps physical memory), and
# against the emulated MMSP2 of platform/host/ everywhere else.
option(SORVEL_GP2X_CONSOLE "Build the F100/F200 back end for the console's own hardware" OFF)

add_library(sorvel_gp2x_hw STATIC
  ${CMAKE_CURRENT_LIST_DIR}/blitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/i2c_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mmsp2_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upper_memory.cpp)
target_link_libraries(sorvel_gp2x_hw PUBLIC sorvel_gfx2d sorvel_render sorvel_end)
if(SORVEL_GP2X_CONSOLE)
  target_sources(sorvel_gp2x_hw PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hw_console.cpp)
  target_compile_definitions(sorvel_gp2x_hw PUBLIC SORVEL_GP2X_CONSOLE)
else()
  # The emulated hardware, beside the other host stand-ins.
  add_library(sorvel_mmsp2_emulation STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../host/mmsp2_emulation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../host/mmsp2_window.cpp)
  target_link_libraries(sorvel_mmsp2_emulation PUBLIC sorvel_host PkgConfig::SDL)
  target_link_libraries(sorvel_gp2x_hw PUBLIC sorvel_mmsp2_emulation)
endif()
