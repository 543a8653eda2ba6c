#!/usr/bin/env bash
# The planner against the textbook heap A* of bench_pathfind_astar, in one
# run per grid size: instructions per call (callgrind, the same 32 queries on
# each side), and the time ratio and page faults per call (Google Benchmark,
# pinned to one core, ours and the textbook's call interleaved), and the
# heap bytes per cell each holds while it searches.
#
#   bash bench/pathfind_cost.sh [build dir] [core]   (default: build, 0)
#
# Several build dirs may be given; their rows then stand side by side.
set -euo pipefail

source "$(dirname "$0")/cost_args.sh"

count() {  # count <bench> <size> <function pattern>: instructions per call, over 8 queries
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no --toggle-collect="$3" \
    "$1" --benchmark_filter="BM_EightCalls/$2/" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  echo $(( $(awk '/^(summary|totals):/ { print $2; exit }' "$work/cg") / 8 ))
}

printf '%-6s %-14s %14s %14s %10s %12s %12s\n' grid build "ours instr" "textbook" "time ratio" "ours faults" "tb faults"
for size in 64 256 1024; do
  for b in "${builds[@]}"; do
    bench=$b/bench/bench_pathfind_astar
    ours=$(count "$bench" "$size" 'path_find_on_grid*')
    theirs=$(count "$bench" "$size" '*textbook_astar*')
    line=$(taskset -c "$core" "$bench" --benchmark_filter="BM_PathFindVsTextbook/$size/" 2>/dev/null \
           | grep BM_PathFindVsTextbook)
    ratio=$(grep -o 'time ratio=[0-9.e+-]*' <<<"$line" | cut -d= -f2)
    f_ours=$(grep -o ' faults/call=[0-9.kM]*' <<<"$line" | head -1 | cut -d= -f2)
    f_tb=$(grep -o 'textbook faults/call=[0-9.kM]*' <<<"$line" | cut -d= -f2)
    printf '%-6s %-14s %14d %14d %10s %12s %12s\n' "$size²" "$(basename "$b")" "$ours" "$theirs" "${ratio:-?}" \
      "${f_ours:-?}" "${f_tb:-?}"
  done
done
for b in "${builds[@]}"; do
  echo "$(basename "$b"): $("$b/bench/bench_pathfind_astar" --benchmark_filter=BM_MemoryPerCell 2>/dev/null \
    | grep -o '[a-z ]*bytes/cell=[0-9.]*' | tr '\n' ' ')"
done
