# Harnesses for every reader of outside input in the file layer.
foreach(parser pack_directory lzo_unpack lzss_unpack ini_load line_reader channel_reads)
  sorvel_add_fuzzer(fuzz_${parser}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_${parser}.cpp
    LIBS sorvel_files sorvel_wiz_platform)
endforeach()
