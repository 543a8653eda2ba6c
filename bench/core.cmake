# Benchmarks of the runtime value layer.
sorvel_add_bench(bench_core_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_text.cpp LIBS sorvel_core)
sorvel_add_bench(bench_core_values SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_values.cpp LIBS sorvel_core)
