# The pad and the pointer, with their host stand-ins (the button device and
# the pointer of a PC: keyboard, mouse, scripts, device file).
set(SORVEL_HOST_PAD keyboard CACHE STRING "Button word source of the host build: keyboard or device")
set_property(CACHE SORVEL_HOST_PAD PROPERTY STRINGS keyboard device)

set(sorvel_host_dir ${CMAKE_CURRENT_LIST_DIR}/../platform/host)
add_library(sorvel_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gpio_pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_emulation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_sampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inp_commands.cpp
  ${sorvel_host_dir}/pad_device.cpp
  ${sorvel_host_dir}/pad_keyboard.cpp
  ${sorvel_host_dir}/pad_script.cpp
  ${sorvel_host_dir}/pointer_device.cpp)
if(SORVEL_HOST_PAD STREQUAL "device")
  target_compile_definitions(sorvel_input PRIVATE SORVEL_HOST_PAD_DEVICE)
endif()
target_link_libraries(sorvel_input PUBLIC PkgConfig::SDL sorvel_host sorvel_core)
