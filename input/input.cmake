# sorvel_input: the pad and the pointer: button word, joystick state, key and
# character emulation, the pointer filter and the inp_ commands. Opening the
# pad and reading its devices belong to the platform's back end.
add_library(sorvel_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gpio_pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_emulation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_sampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inp_commands.cpp)
target_link_libraries(sorvel_input PUBLIC sorvel_core)
