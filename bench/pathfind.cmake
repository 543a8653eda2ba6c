# The planner against a plain textbook A* and against the step-by-step search
# on the sorted list and the hash table (the tests' ListPlanner, compiled in
# here so the bench builds without the test suite), on random grids of 64, 256
# and 1024 cells a side.
sorvel_add_bench(bench_pathfind_astar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pathfind_astar.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../tests/pathfind/list_planner.cpp
  LIBS sorvel_pathfind sorvel_core)
target_include_directories(bench_pathfind_astar PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests/pathfind)
target_compile_options(bench_pathfind_astar PRIVATE -ffp-contract=off)
