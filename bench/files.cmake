# Speed of the file layer: codec unpacking, a request that misses through a
# large directory and pack, and INI loading.
sorvel_add_bench(bench_files_codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_codec.cpp LIBS sorvel_files sorvel_wiz_platform)
sorvel_add_bench(bench_files_request SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_request.cpp LIBS sorvel_files sorvel_wiz_platform)
sorvel_add_bench(bench_files_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_ini.cpp LIBS sorvel_files sorvel_wiz_platform)
