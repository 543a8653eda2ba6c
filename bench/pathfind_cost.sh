#!/usr/bin/env bash
# The planner's rows of the side-by-side table: path_find_on_grid on grids of
# 64, 256 and 1024 cells a side against the textbook heap A* (bench_pathfind_
# astar) and, when the build has it (configured with SORVEL_PEERS_DIR), against
# MicroPather (bench_pathfind_peers). Per row: the time ratio ours / theirs as
# min / median / max of 7 rounds of 32 queries, the two sides taking turns
# query by query in one process pinned to one core; instructions per call
# (callgrind, the first 8 queries on each side); page faults per call on each
# side. Then the heap bytes per cell each side holds while it searches.
#
#   bash bench/pathfind_cost.sh [build dir...] [core]   (default: build, 0)
#
# Several build dirs may be given; their rows then stand side by side.
set -euo pipefail

source "$(dirname "$0")/cost_args.sh"

count() {  # count <bench> <size> <function pattern>: instructions per call, over 8 queries
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no --toggle-collect="$3" \
    "$1" --benchmark_filter="BM_EightCalls/$2/" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  echo $(( $(awk '/^(summary|totals):/ { print $2; exit }' "$work/cg") / 8 ))
}

counter() {  # counter <benchmark output line> <name> <decimals>: the value, its k or M suffix applied
  grep -o " $2=[0-9.e+-]*[kM]*" <<<"$1" | head -1 | cut -d= -f2 |
    awk -v d="$3" '{ v = $1 + 0; if ($1 ~ /k$/) v *= 1e3; if ($1 ~ /M$/) v *= 1e6; printf "%.*f", d, v }'
}

millions() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }

declare -A our_count  # per build and size: the same 8 queries in either bench

# row <label> <build dir> <bench> <benchmark> <size> <their function pattern>
row() {
  local line theirs
  line=$(taskset -c "$core" "$3" --benchmark_filter="$4/$5/" 2>&1 | grep "^$4/$5/") \
    || { echo "$3: $4/$5 did not run" >&2; exit 1; }
  if grep -q ERROR <<<"$line"; then echo "$line" >&2; exit 1; fi
  [[ -n ${our_count[$2/$5]:-} ]] || our_count[$2/$5]=$(count "$3" "$5" 'path_find_on_grid*')
  theirs=$(count "$3" "$5" "$6")
  printf '%-40s %-10s %4s / %4s / %4s %8s / %-8s %9s / %-9s %7s / %-7s\n' "$1" "$(basename "$2")" \
    "$(counter "$line" "ratio min" 2)" "$(counter "$line" "ratio median" 2)" "$(counter "$line" "ratio max" 2)" \
    "$(counter "$line" "ours ms" 2)" "$(counter "$line" "theirs ms" 2)" \
    "$(millions "${our_count[$2/$5]}")" "$(millions "$theirs")" \
    "$(counter "$line" "ours faults" 1)" "$(counter "$line" "theirs faults" 1)"
}

printf '%-40s %-10s %18s %19s %21s %17s\n' job build "time min/med/max" "ms/path ours/peer" \
  "instructions ours/peer" "faults ours/peer"
for size in 64 256 1024; do
  for b in "${builds[@]}"; do
    row "path_find_on_grid ${size}² vs textbook A*" "$b" "$b/bench/bench_pathfind_astar" \
      BM_RoundsVsTextbook "$size" '*textbook_astar*'
  done
done
for size in 64 256 1024; do
  for b in "${builds[@]}"; do
    if [[ -x $b/bench/bench_pathfind_peers ]]; then
      row "path_find_on_grid ${size}² vs MicroPather" "$b" "$b/bench/bench_pathfind_peers" \
        BM_RoundsVsMicroPather "$size" '*micropather_route*'
    else
      echo "$(basename "$b"): no MicroPather rows (configure with -DSORVEL_PEERS_DIR=<the peers' folder>)"
    fi
  done
done
for b in "${builds[@]}"; do
  "$b/bench/bench_pathfind_astar" --benchmark_filter=BM_MemoryPerCell 2>/dev/null | grep '^BM_MemoryPerCell/' |
    while read -r line; do
      size=$(cut -d/ -f2 <<<"$line")
      printf 'heap bytes per cell while searching, %s, %s²: planner %s, textbook %s\n' "$(basename "$b")" "$size" \
        "$(counter "$line" "planner bytes/cell" 1)" "$(counter "$line" "textbook bytes/cell" 1)"
    done
done
