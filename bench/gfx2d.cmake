# The 2D layer against SDL 1.2's own routines on the same 16-bit surfaces.
sorvel_add_bench(bench_gfx2d_vs_sdl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx2d_vs_sdl.cpp
  LIBS sorvel_gfx2d sorvel_wiz_platform PkgConfig::SDL)
