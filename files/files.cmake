# sorvel_files: the file request layer and resource pack, the packed-data
# codec, file channels, directory listings, line files and INI files.
add_library(sorvel_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/file_mem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dir_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_file.cpp
)
target_link_libraries(sorvel_files PUBLIC sorvel_core sorvel_end PkgConfig::LZO)
