# sorvel_end: end codes and the program end. Self-contained on purpose: the
# value layer ends the program through it, and the full end sequence reaches
# the rest of the application only through the installed sequence.
add_library(sorvel_end STATIC ${CMAKE_CURRENT_LIST_DIR}/end.cpp)
