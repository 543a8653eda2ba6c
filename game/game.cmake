# sorvel_game: the glider game (game_main), which the program's main hands
# to the application frame.
add_library(sorvel_game STATIC
  ${CMAKE_CURRENT_LIST_DIR}/game_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_io_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_final.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interludes.cpp)
target_link_libraries(sorvel_game PUBLIC
  sorvel_context sorvel_input sorvel_audio sorvel_sys sorvel_core)
