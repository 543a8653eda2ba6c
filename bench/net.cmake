# Speed of the network layer over loopback: the socket layer against plain
# BSD sockets, and HTTP GETs from a server in the same process.
sorvel_add_bench(bench_net_sockets SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_sockets.cpp LIBS sorvel_net)
sorvel_add_bench(bench_net_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_http.cpp LIBS sorvel_net)
