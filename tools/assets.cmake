# The game's pictures, sounds and music, drawn and synthesised by our own
# generator at build time and written beside the programs: gfx/, sound/ and
# smalfont.png in the build's top directory. Nothing of it is committed.
#
# The music is encoded to MP3 with lame (a Debian package, tools/setup.sh).
# The host's lame is wanted also in a cross build, hence no sysroot search.
find_program(SORVEL_LAME lame NO_CMAKE_FIND_ROOT_PATH)
if(NOT SORVEL_LAME)
  message(FATAL_ERROR "lame not found: the game's music is encoded to MP3 with it "
                      "(apt-get install lame, or run tools/setup.sh)")
endif()

add_executable(sorvel_gen_assets
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/gen_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/sprites.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_assets/writers.cpp)
target_link_libraries(sorvel_gen_assets PRIVATE PNG::PNG ZLIB::ZLIB)
# No fused multiply-adds: the same bytes on every machine that builds them.
target_compile_options(sorvel_gen_assets PRIVATE -ffp-contract=off)

set(sorvel_asset_files ${CMAKE_BINARY_DIR}/smalfont.png)
foreach(f splash splash2 explosion plane up down tisch regal stachel globus tropfen
          enemy schalter 1up up1 ring menu menbg gameover)
  list(APPEND sorvel_asset_files ${CMAKE_BINARY_DIR}/gfx/${f}.png)
endforeach()
foreach(n 1 2 3 4 5 6)
  list(APPEND sorvel_asset_files ${CMAKE_BINARY_DIR}/gfx/back${n}.bmp)
endforeach()
foreach(f bang selection1 selection2 selection3 light)
  list(APPEND sorvel_asset_files ${CMAKE_BINARY_DIR}/sound/${f}.wav)
endforeach()
foreach(n 1 2 3)
  list(APPEND sorvel_asset_files ${CMAKE_BINARY_DIR}/sound/world${n}.mp3)
endforeach()

# In a cross build CMake runs the generator through the emulator.
add_custom_command(OUTPUT ${sorvel_asset_files}
  COMMAND sorvel_gen_assets ${CMAKE_BINARY_DIR} ${SORVEL_LAME}
  DEPENDS sorvel_gen_assets
  COMMENT "Drawing and synthesising the game's pictures, sounds and music"
  VERBATIM)
add_custom_target(sorvel_assets ALL DEPENDS ${sorvel_asset_files})
