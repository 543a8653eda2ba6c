# sorvel_thread: threads and error-checking mutexes (the network layer's too).
add_library(sorvel_thread STATIC ${CMAKE_CURRENT_LIST_DIR}/thread.cpp)
target_link_libraries(sorvel_thread PUBLIC Threads::Threads)
