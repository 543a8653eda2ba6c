# The host stand-in layer: console commands, devices, SD card, program path,
# clock and frame hooks of the Wiz program built for a PC.
add_library(sorvel_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_hooks.cpp)
target_link_libraries(sorvel_host PUBLIC PNG::PNG)
