# sorvel_platform_gp2x_emulated: the emulated F100/F200 console on a PC (the
# upper RAM, the MMSP2 and blitter registers, the blitter, the I2C EEPROM
# and a window showing the frame on display). It answers the hardware door
# of the device part (platform/gp2x/hw.h) and reads the PC part's clock mode
# for its vertical sync, so only the PC's programs link it.
add_library(sorvel_platform_gp2x_emulated STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mmsp2_emulation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mmsp2_window.cpp)
target_link_libraries(sorvel_platform_gp2x_emulated PUBLIC sorvel_platform_gp2x sorvel_platform_host PkgConfig::SDL)
