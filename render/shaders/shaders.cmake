# The shader family: every variant's members, instantiated in one file.
target_sources(sorvel_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/instantiate.cpp)
