# sorvel_render: the fixed-point software pipeline (state, matrices, display
# lists, geometry stage, clipping). The shader family in render/shaders/
# adds its sources to the same library.
add_library(sorvel_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fixed_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swr_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip.cpp
)
# The display lists and the state keep their records in the value layer's
# DynArray.
target_link_libraries(sorvel_render PUBLIC sorvel_core)
