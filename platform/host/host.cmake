# sorvel_platform_host: the PC part of the programs that run on a PC
# (sorvel_wiz, sorvel_gp2x and every test program): stand-ins for what the
# console has and a PC has not (a device root, the pad from the keyboard, a
# script or a device file, the pointer from a script, a journal for the
# console's commands and menu program) and the test instruments (virtual
# clock, frame dump, hashes and limit), and, in host_ops.h, its table over a
# device part. Linked only by programs and by the emulated console.
set(SORVEL_HOST_PAD keyboard CACHE STRING "Button word source of the host build: keyboard or device")
set_property(CACHE SORVEL_HOST_PAD PROPERTY STRINGS keyboard device)
add_library(sorvel_platform_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_device.cpp)
if(SORVEL_HOST_PAD STREQUAL "device")
  target_compile_definitions(sorvel_platform_host PRIVATE SORVEL_HOST_PAD_DEVICE)
endif()
target_link_libraries(sorvel_platform_host PUBLIC sorvel_context sorvel_input sorvel_sys PNG::PNG PkgConfig::SDL)
