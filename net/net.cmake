# sorvel_net: the socket layer, the network commands, HTTP GET and the
# multiplayer game. Builds on the value layer (strings), the file layer (the
# HTTP file variant's writes) and the thread layer; nothing below links it.
add_library(sorvel_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/socket_layer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_response.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_game_worker.cpp)
target_link_libraries(sorvel_net PUBLIC sorvel_core sorvel_files sorvel_thread Threads::Threads)
