# The multiplayer object's start-up and program-end side.
add_library(sorvel_net STATIC ${CMAKE_CURRENT_LIST_DIR}/net_game.cpp)
target_link_libraries(sorvel_net PUBLIC sorvel_thread)
