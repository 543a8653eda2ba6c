# sorvel_core: the runtime value layer (strings, number text, string
# functions and operators, math and random numbers, DATA/READ, arrays).
add_library(sorvel_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/rt_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/num_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/txt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/txt_concat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/num_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_string_array.cpp
)
target_link_libraries(sorvel_core PUBLIC sorvel_end)
