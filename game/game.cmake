# The game as the application frame sees it.
add_library(sorvel_game STATIC ${CMAKE_CURRENT_LIST_DIR}/game_main.cpp)
target_link_libraries(sorvel_game PUBLIC sorvel_app sorvel_core)
