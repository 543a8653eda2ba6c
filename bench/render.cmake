# The pipeline on fixed 320x240 scenes: small depth-tested triangles,
# full-screen fill and a clipping-heavy view, per shader variant.
sorvel_add_bench(bench_render_scenes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_scenes.cpp
  LIBS sorvel_render)

# Fill rate of all sixteen variants, affine and perspective side by side.
sorvel_add_bench(bench_render_variants
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_variants.cpp
  LIBS sorvel_render)

# The rasterizer's reference frames, and with SORVEL_PEERS_DIR the same
# frames drawn by TinyGL in the same process, rounds interleaved.
sorvel_add_bench(bench_render_peer_frames
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_peer_frames.cpp
  LIBS sorvel_render)

if(SORVEL_PEERS_DIR)
  # TinyGL's fastest 16-bit build, as its users would set it up: a copy of
  # its zfeatures.h with 16-bit pixels, 128 x 128 textures and no polygon
  # stipple, no-draw colour or lit textures, put ahead of every file of the
  # library and of the benchmark (the header's guard then keeps the shipped
  # one out); every src/*.c in C99, with the flags of this build.
  set(tinygl ${SORVEL_PEERS_DIR}/tinygl)
  if(NOT EXISTS ${tinygl}/include/zfeatures.h OR NOT EXISTS ${tinygl}/src/ztriangle.c)
    message(FATAL_ERROR "SORVEL_PEERS_DIR: ${tinygl} holds no TinyGL (include/zfeatures.h, src/*.c)")
  endif()
  file(READ ${tinygl}/include/zfeatures.h features)
  foreach(setting TGL_FEATURE_16_BITS=1 TGL_FEATURE_32_BITS=0 TGL_FEATURE_TEXTURE_POW2=7
                  TGL_FEATURE_POLYGON_STIPPLE=0 TGL_FEATURE_NO_DRAW_COLOR=0 TGL_FEATURE_LIT_TEXTURES=0)
    string(REPLACE "=" ";" pair ${setting})
    list(GET pair 0 name)
    list(GET pair 1 value)
    string(REGEX MATCH "#define[ \t]+${name}[ \t]+[0-9]+" found "${features}")
    if(NOT found)
      message(FATAL_ERROR "SORVEL_PEERS_DIR: ${tinygl}/include/zfeatures.h defines no ${name}")
    endif()
    string(REPLACE "${found}" "#define ${name} ${value}" features "${features}")
  endforeach()
  set(tinygl_features ${CMAKE_CURRENT_BINARY_DIR}/peers/tinygl/zfeatures.h)
  file(CONFIGURE OUTPUT ${tinygl_features} CONTENT "${features}" @ONLY)

  file(GLOB tinygl_sources ${tinygl}/src/*.c)
  add_library(peer_tinygl STATIC ${tinygl_sources})
  set_target_properties(peer_tinygl PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  # Not our code: its warnings are not ours to read.
  target_compile_options(peer_tinygl PRIVATE -w)
  target_compile_options(peer_tinygl PUBLIC -include ${tinygl_features})
  target_include_directories(peer_tinygl SYSTEM PUBLIC ${tinygl}/include)
  target_link_libraries(peer_tinygl PUBLIC m)

  target_link_libraries(bench_render_peer_frames PRIVATE peer_tinygl)
  target_compile_definitions(bench_render_peer_frames PRIVATE SORVEL_WITH_TINYGL=1)
endif()
