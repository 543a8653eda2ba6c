#!/usr/bin/env bash
# Each job the engine is held against a peer for, side by side in one run:
# the time ratio ours / peer of 7 rounds pinned to one core, each round
# running both sides (min, median and max over the rounds; below 1 is
# faster), and callgrind's instructions per call on each side.
#
#   bash bench/peers.sh <peers dir> [core] [build dir...]
#
# <peers dir> is the folder of the opponents (tinygl/, micropather/); they
# are compiled from there into the build dirs, never into the tree. Without
# build dirs the script configures and builds build/peers from this tree;
# build dirs given are configured the same way from the sources each was
# made from (a build dir of an older tree puts its figures beside today's),
# and their rows stand side by side, the first build dir's first.
set -euo pipefail

usage="usage: bash bench/peers.sh <peers dir> [core] [build dir...]"
peers=${1:-}
if [[ -z $peers ]]; then
  echo "$usage" >&2
  echo "no peers' folder given: the opponents (tinygl/, micropather/) are compiled from it" >&2
  exit 2
fi
if [[ ! -d $peers/tinygl ]]; then
  echo "$usage" >&2
  echo "no peers' folder at $peers (it holds tinygl/ and micropather/): nothing to compare with" >&2
  exit 2
fi
peers=$(cd "$peers" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build/peers"
for a in "$@"; do [[ $a =~ ^[0-9]+$ ]] || mkdir -p "$a"; done
default_build=$root/build/peers
source "$root/bench/cost_args.sh"

targets=(bench_render_peer_frames bench_pathfind_astar bench_pathfind_peers bench_gfx2d_vs_sdl)
for b in "${builds[@]}"; do
  args=(-B "$b" -DCMAKE_BUILD_TYPE=Release -DSORVEL_BENCH=ON -DSORVEL_PEERS_DIR="$peers")
  if [[ -f $b/CMakeCache.txt ]]; then
    args+=(-S "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$b/CMakeCache.txt")")
  else
    args+=(-S "$root" -G Ninja)
  fi
  cmake "${args[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
  nice -n 5 cmake --build "$b" --target "${targets[@]}" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; exit 1; }
done

# instructions <bench> <filter> <function pattern> <calls>: callgrind's
# instructions inside the pattern's functions, per call.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no --toggle-collect="$3" \
    "$1" --benchmark_filter="$2" >"$work/cg.log" 2>&1 || { cat "$work/cg.log" >&2; exit 1; }
  awk -v calls="$4" '/^(summary|totals):/ { printf "%.2f M", $2 / calls / 1e6; exit }' "$work/cg"
}

# ratios <bench> <filter> <counter>: min / median / max of the counter over
# 7 repetitions pinned to the core. The counter "rounds" names a benchmark
# that runs its 7 interleaved rounds itself and reports their ratios. Google Benchmark's CSV puts the counters
# last, so they are found from the end of the line (labels hold commas).
ratios() {
  local repetitions=(--benchmark_repetitions=7)
  [[ $3 == rounds ]] && repetitions=()
  taskset -c "$core" "$1" --benchmark_filter="$2" "${repetitions[@]}" --benchmark_format=csv \
    2>"$work/bench.log" >"$work/bench.csv" || { cat "$work/bench.log" >&2; exit 1; }
  if grep -q ',true,' "$work/bench.csv"; then
    grep ',true,' "$work/bench.csv" >&2
    exit 1
  fi
  if [[ $3 == rounds ]]; then
    awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) back[$i] = NF - i; next }
      { printf "%.2f / %.2f / %.2f", $(NF - back["\"ratio min\""]), $(NF - back["\"ratio median\""]),
          $(NF - back["\"ratio max\""]) }' "$work/bench.csv"
    return
  fi
  awk -F, -v name="\"$3\"" '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i == name) back = NF - i; next }
    !/_(mean|median|stddev|cv)"/ { print $(NF - back) }' "$work/bench.csv" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "?" }'
}

# One row a job:
#   job | program | timed filter | ratio counter |
#   our counted filter | our functions | peer's counted filter | peer's functions | calls counted
rows=(
  "2,000 small textured depth-tested triangles, display list|bench_render_peer_frames|BM_SideBySide/job:0/|ours/peer|BM_OneFrame/side:0/job:0/|*counted_frame*|BM_OneFrame/side:1/job:0/|*counted_frame*|1"
  "the same, vertex array vs TinyGL's immediate mode|bench_render_peer_frames|BM_SideBySide/job:1/|ours/peer|BM_OneFrame/side:0/job:1/|*counted_frame*|BM_OneFrame/side:1/job:1/|*counted_frame*|1"
  "10 full-screen textured quads|bench_render_peer_frames|BM_SideBySide/job:2/|ours/peer|BM_OneFrame/side:0/job:2/|*counted_frame*|BM_OneFrame/side:1/job:2/|*counted_frame*|1"
  "2,000 small flat (white) triangles|bench_render_peer_frames|BM_SideBySide/job:3/|ours/peer|BM_OneFrame/side:0/job:3/|*counted_frame*|BM_OneFrame/side:1/job:3/|*counted_frame*|1"
  "path_find_on_grid 64² vs the textbook heap A*|bench_pathfind_astar|BM_RoundsVsTextbook/64/|rounds|BM_EightCalls/64/|path_find_on_grid*|BM_EightCalls/64/|*textbook_astar*|8"
  "path_find_on_grid 256² vs the textbook heap A*|bench_pathfind_astar|BM_RoundsVsTextbook/256/|rounds|BM_EightCalls/256/|path_find_on_grid*|BM_EightCalls/256/|*textbook_astar*|8"
  "path_find_on_grid 1024² vs the textbook heap A*|bench_pathfind_astar|BM_RoundsVsTextbook/1024/|rounds|BM_EightCalls/1024/|path_find_on_grid*|BM_EightCalls/1024/|*textbook_astar*|8"
  "path_find_on_grid 64² vs MicroPather|bench_pathfind_peers|BM_RoundsVsMicroPather/64/|rounds|BM_EightCalls/64/|path_find_on_grid*|BM_EightCalls/64/|*micropather_route*|8"
  "path_find_on_grid 256² vs MicroPather|bench_pathfind_peers|BM_RoundsVsMicroPather/256/|rounds|BM_EightCalls/256/|path_find_on_grid*|BM_EightCalls/256/|*micropather_route*|8"
  "path_find_on_grid 1024² vs MicroPather|bench_pathfind_peers|BM_RoundsVsMicroPather/1024/|rounds|BM_EightCalls/1024/|path_find_on_grid*|BM_EightCalls/1024/|*micropather_route*|8"
  "64 keyed sprites vs SDL 1.2 with RLE|bench_gfx2d_vs_sdl|keyed_sprite_blit|ours/sdl|one_call/0/|*measured_sprites*|one_call/1/|*measured_sprites*|1"
  "64 sprites at alpha 128 vs SDL 1.2 with RLE|bench_gfx2d_vs_sdl|translucent_sprite|ours/sdl|one_call/2/|*measured_sprites*|one_call/3/|*measured_sprites*|1"
)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "time: ours / peer, min / median / max of 7 rounds on core $core; instructions per call, ours / peer"
printf '| %s | %s | %s | %s |\n' job build "time min / median / max" "instructions ours / peer"
printf '|---|---|---|---|\n'
for row in "${rows[@]}"; do
  IFS='|' read -r job program timed counter ours_filter ours_fn peer_filter peer_fn calls <<<"$row"
  for b in "${builds[@]}"; do
    bench=$b/bench/$program
    [[ -x $bench ]] || { echo "$bench was not built" >&2; exit 1; }
    time=$(ratios "$bench" "$timed" "$counter")
    ours=$(instructions "$bench" "$ours_filter" "$ours_fn" "$calls")
    peer=$(instructions "$bench" "$peer_filter" "$peer_fn" "$calls")
    printf '| %s | %s | %s | %s / %s |\n' "$job" "$(basename "$b")" "$time" "$ours" "$peer"
  done
done
