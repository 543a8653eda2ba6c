#!/usr/bin/env bash
# Instructions of one frame that draws a 5,000-triangle object through the
# scene and of one that calls the same triangles' display list straight,
# counted by callgrind, and the scene's own share of the first.
#
#   bash bench/scene3d_draw_cost.sh [build dir]    (default: build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
exe=$build/bench/bench_scene3d_draw
[[ -x $exe ]] || { echo "missing $exe: build bench_scene3d_draw first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d /tmp/sorvel-bench-scene-XXXXXX)
trap 'rm -rf "$work"' EXIT

count() {  # count <function> <benchmark>
  valgrind --tool=callgrind --callgrind-out-file="$work/$2.out" --collect-atstart=no \
    --toggle-collect="*$1*" "$exe" --benchmark_filter="^$2" >/dev/null 2>&1
  callgrind_annotate "$work/$2.out" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}
scene=$(count draw_frame_scene BM_SceneOneFrame)
direct=$(count draw_frame_direct BM_DirectOneFrame)
echo "through the scene:   $scene instructions per frame"
echo "display list alone:  $direct instructions per frame"
awk -v s="$scene" -v d="$direct" 'BEGIN { printf "share of the scene:  %.3f%%\n", 100 * (s - d) / s }'
