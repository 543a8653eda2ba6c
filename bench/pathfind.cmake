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

# The planner against MicroPather, built only when the peers' folder is given
# (SORVEL_PEERS_DIR, bench/CMakeLists.txt): its micropather.cpp as it ships,
# with this build's flags.
if(SORVEL_PEERS_DIR)
  set(micropather_dir ${SORVEL_PEERS_DIR}/micropather)
  if(NOT EXISTS ${micropather_dir}/micropather.cpp)
    message(FATAL_ERROR "SORVEL_PEERS_DIR: no micropather/micropather.cpp in ${SORVEL_PEERS_DIR}")
  endif()
  sorvel_add_bench(bench_pathfind_peers
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pathfind_peers.cpp ${micropather_dir}/micropather.cpp
    LIBS sorvel_pathfind sorvel_core)
  target_include_directories(bench_pathfind_peers PRIVATE ${micropather_dir})
  target_compile_options(bench_pathfind_peers PRIVATE -ffp-contract=off)
  # Its warnings are not ours to mend.
  set_source_files_properties(${micropather_dir}/micropather.cpp PROPERTIES COMPILE_OPTIONS -w)
endif()
