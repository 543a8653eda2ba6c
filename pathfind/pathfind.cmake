# sorvel_pathfind: the A* planner over cost grids and its command.
add_library(sorvel_pathfind STATIC
  ${CMAKE_CURRENT_LIST_DIR}/node_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node_hash_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_find.cpp
)
# The command takes and returns the runtime's number arrays.
target_link_libraries(sorvel_pathfind PUBLIC sorvel_core)
# Costs, g and f are float32 sums and products in a fixed order; a fused
# multiply-add would change the keys and with them the route.
target_compile_options(sorvel_pathfind PRIVATE -ffp-contract=off)
