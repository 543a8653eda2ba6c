# The network layer's reader of outside input: HTTP responses in pieces.
sorvel_add_fuzzer(fuzz_http_response
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_http_response.cpp
  LIBS sorvel_net)
