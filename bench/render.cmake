# The pipeline on fixed 320x240 scenes: small depth-tested triangles,
# full-screen fill and a clipping-heavy view, per shader variant.
sorvel_add_bench(bench_render_scenes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_scenes.cpp
  LIBS sorvel_render)

# Fill rate of all sixteen variants, affine and perspective side by side.
sorvel_add_bench(bench_render_variants
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_variants.cpp
  LIBS sorvel_render)
