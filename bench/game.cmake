# Instructions per frame of a level frame, counted by callgrind on the real
# program flying level 1-1 (bench/game_frame_cost.sh). Valgrind is slow, so it
# is no CTest test and not part of the default build: run it by hand with
#   cmake --build <dir> --target bench_game_frame_cost
if(TARGET test_game_full AND TARGET sorvel_assets)
  add_custom_target(bench_game_frame_cost
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/game_frame_cost.sh ${CMAKE_BINARY_DIR}
    DEPENDS sorvel_wiz sorvel_assets test_game_full
    USES_TERMINAL
    VERBATIM)
endif()
