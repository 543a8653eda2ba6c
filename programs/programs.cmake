# The Wiz program, in the build's top directory, twice: sorvel_wiz with the
# host back end (stand-ins and test instruments) for PCs and every test, and
# sorvel_wiz_console with the console back end, the program shipped to the
# console. The second is built, never run here: it would run the console's
# commands and replace itself with its menu program.
add_executable(sorvel_wiz ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(sorvel_wiz PRIVATE sorvel_app sorvel_game sorvel_wiz_platform)
add_executable(sorvel_wiz_console ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(sorvel_wiz_console PRIVATE sorvel_app sorvel_game sorvel_wiz_console_platform)
set_target_properties(sorvel_wiz sorvel_wiz_console PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
