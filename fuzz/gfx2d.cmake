# The picture readers: BMP and PNG bytes as they come from a file or a
# resource pack, decoded and converted to an Image.
foreach(parser bmp png)
  sorvel_add_fuzzer(fuzz_${parser}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx2d_${parser}.cpp
    LIBS sorvel_gfx2d sorvel_wiz_platform)
endforeach()
