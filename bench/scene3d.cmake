# The scene engine: building objects of 10k and 100k vertices in each normal
# mode (time and peak heap), and one 5,000-triangle object drawn per frame
# through the scene against the same triangles in a display list of their own
# (instructions per frame: bench/scene3d_draw_cost.sh). Both run the scene
# with the graphics context of the program (sorvel_context).
sorvel_add_bench(bench_scene3d_build
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene3d_build.cpp
  LIBS sorvel_scene3d sorvel_wiz_platform)
sorvel_add_bench(bench_scene3d_draw
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene3d_draw.cpp
  LIBS sorvel_scene3d sorvel_wiz_platform)

# Loading a 100,000-vertex ZRX file, and collision queries per second against
# 1,000 and 100,000 triangles.
sorvel_add_bench(bench_scene3d_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene3d_files.cpp
  LIBS sorvel_scene3d sorvel_wiz_platform)
