# Samples and music over SDL_mixer, sound files through the resource packs.
add_library(sorvel_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_file_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_file_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snd_commands.cpp)
target_link_libraries(sorvel_audio PUBLIC PkgConfig::SDL sorvel_files sorvel_core)
