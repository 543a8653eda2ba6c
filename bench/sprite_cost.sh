#!/usr/bin/env bash
# 64 keyed 32 x 32 sprites against SDL 1.2's display-format RLE surfaces
# (bench_gfx2d_vs_sdl): instructions of one call of each side (callgrind)
# and the time ratio ours / SDL (Google Benchmark, pinned to one core).
#
#   bash bench/sprite_cost.sh [build dir...] [core]   (default: build, 0)
set -euo pipefail

source "$(dirname "$0")/cost_args.sh"
export SDL_VIDEODRIVER=dummy

count() {  # count <bench> <job>
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no \
    --toggle-collect='*measured_sprites*' "$1" --benchmark_filter="one_call/$2/" >"$work/log" 2>&1 \
    || { cat "$work/log" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$work/cg"
}

printf '%-36s %-10s %12s %12s %10s\n' job build ours SDL "time ratio"
for job in keyed translucent; do
  for b in "${builds[@]}"; do
    bench=$b/bench/bench_gfx2d_vs_sdl
    if [[ $job == keyed ]]; then o=0 s=1 filter=keyed_sprite_blit; else o=2 s=3 filter=translucent_sprite; fi
    ratio=$(taskset -c "$core" "$bench" --benchmark_filter="$filter" 2>/dev/null | grep -o 'ours/sdl=[0-9.e+-]*' | cut -d= -f2)
    printf '%-36s %-10s %12d %12d %10s\n' "64 sprites, $job" "$(basename "$b")" "$(count "$bench" $o)" \
      "$(count "$bench" $s)" "$ratio"
  done
done
