# sorvel_wiz: the Wiz program, in the build's top directory.
add_executable(sorvel_wiz ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(sorvel_wiz PRIVATE sorvel_app sorvel_game)
set_target_properties(sorvel_wiz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
