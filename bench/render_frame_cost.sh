#!/usr/bin/env bash
# Instructions and time per frame of the rasterizer's four reference frames
# (BM_PeerFrame of bench_render_scenes): callgrind counts the instructions of
# one frame (the display list's draw, no clearing), Google Benchmark times
# the frame pinned to one core. The peer figures are a small software GL's
# instructions per frame for the same jobs, as the issue that set them
# measured them.
#
#   bash bench/render_frame_cost.sh [build dir] [core]   (default: build, 0)
#
# Several build dirs may be given (each with bench_render_scenes); their
# rows then stand side by side, the first build dir's first.
set -euo pipefail

source "$(dirname "$0")/cost_args.sh"

names=("2,000 small textured depth-tested triangles (k 9)"
       "10 full-screen textured depth-tested quads (k 9)"
       "2,000 small flat-coloured depth-tested triangles (k 5)"
       "2,000 small white depth-tested triangles (k 1)")
peer=(4870000 18600000 3480000 3480000)

printf '%-56s %-22s %12s %10s %10s\n' frame build instructions "vs peer" "time us"
for f in 0 1 2 3; do
  for b in "${builds[@]}"; do
    bench=$b/bench/bench_render_scenes
    [[ -x $bench ]] || { echo "missing $bench" >&2; exit 1; }
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no \
      --toggle-collect='*draw_frame*' "$bench" --benchmark_filter="BM_PeerFrame/one_frame:$f/" \
      >"$work/cg.log" 2>&1 || { cat "$work/cg.log" >&2; exit 1; }
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/cg")
    us=$(taskset -c "$core" "$bench" --benchmark_filter="BM_PeerFrame/frame:$f\$" --benchmark_repetitions=5 \
           --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
         | awk -F, '/_median"/ { printf "%.0f", $4; exit }')
    printf '%-56s %-22s %12d %10.2f %10s\n' "${names[$f]}" "$(basename "$b")" "$ir" \
      "$(awk -v a="$ir" -v b="${peer[$f]}" 'BEGIN { print a / b }')" "$us"
  done
done
