# The host stand-ins: what the console has and a PC has not (a device root,
# the pad from the keyboard, a script or a device file, the pointer from the
# mouse or a script, a journal for the console's commands and menu program)
# and the test instruments (virtual clock, frame dump and limit). Two
# libraries, both back-end code:
#   sorvel_platform_host  the stand-ins themselves, for every back
#                                  end that runs on a PC (the Wiz program's
#                                  and the emulated F100/F200's);
#   sorvel_wiz_platform           the back end of the Wiz program on a PC and
#                                  of every test program: its table. An
#                                  object library: only programs link it, and
#                                  its table is then part of the program.
set(SORVEL_HOST_PAD keyboard CACHE STRING "Button word source of the host build: keyboard or device")
set_property(CACHE SORVEL_HOST_PAD PROPERTY STRINGS keyboard device)
add_library(sorvel_platform_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_device.cpp)
if(SORVEL_HOST_PAD STREQUAL "device")
  target_compile_definitions(sorvel_platform_host PRIVATE SORVEL_HOST_PAD_DEVICE)
endif()
target_link_libraries(sorvel_platform_host PUBLIC sorvel_platform_wiz PNG::PNG PkgConfig::SDL)

add_library(sorvel_wiz_platform OBJECT ${CMAKE_CURRENT_LIST_DIR}/ops.cpp)
target_link_libraries(sorvel_wiz_platform PUBLIC sorvel_platform_host)
