# The scene engine's readers: binary ZRX data, text ZRX data and world files,
# each from a memory block as the resource pack hands them over.
foreach(parser zrx_binary zrx_text world_file)
  sorvel_add_fuzzer(fuzz_${parser}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene3d_${parser}.cpp
    LIBS sorvel_scene3d sorvel_wiz_platform)
endforeach()
