# Speed of the network layer over loopback: the socket layer against plain
# BSD sockets, HTTP GETs from a server in the same process, and texts,
# registrations and requests through a multiplayer host.
sorvel_add_bench(bench_net_sockets SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_sockets.cpp LIBS sorvel_net)
sorvel_add_bench(bench_net_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_http.cpp LIBS sorvel_net)
sorvel_add_bench(bench_net_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_game.cpp LIBS sorvel_net)
