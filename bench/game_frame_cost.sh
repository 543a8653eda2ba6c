#!/usr/bin/env bash
# Instructions per frame of a typical level frame of the real program: level
# 1-1 flown by the solver's pad script, headless, on the virtual clock, counted
# by callgrind. Two runs that differ only in how many level frames they show;
# the difference of their totals over the difference of their frame counts
# leaves start-up and shutdown out.
#
#   bash bench/game_frame_cost.sh [build dir]    (default: build)
#
# Needs sorvel_wiz, its generated gfx/ and the test program test_game_full
# (it writes the solver's pad script) in the build dir, and valgrind.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
wiz=$build/sorvel_wiz
full=$build/tests/game/test_game_full
for f in "$wiz" "$full" "$build/gfx/back1.bmp"; do
  [[ -e $f ]] || { echo "missing $f: build sorvel_wiz, sorvel_assets and test_game_full first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/sorvel-bench-game-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The level starts with presented frame 14 (menu confirmed at 11) and the
# solver's flight takes about 150 frames; both runs end inside it.
short=40
long=140

SORVEL_GAME_PAD_SCRIPT_OUT=$work/pad "$full" --gtest_filter='FullGame.TheGamesOwnPictures*' >"$work/solver.log" \
  || { cat "$work/solver.log" >&2; exit 1; }

run() {  # run <frame limit> <name> [command prefix...]
  local limit=$1 name=$2
  shift 2
  env -i SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=none PATH=/usr/bin:/bin \
    SORVEL_CLOCK=virtual SORVEL_FRAME_LIMIT="$limit" SORVEL_PAD_SCRIPT="$work/pad" \
    SORVEL_SD_DIR="$work" SORVEL_GAME_TRACE="$work/$name.trace" \
    "$@" "$wiz" >"$work/$name.out" 2>&1
}

# Every frame after the short run's last, up to the long run's last, must be
# level 1-1 in flight: no crash, no other screen.
run "$long" check
bad=$(awk -v a="$short" -v b="$long" \
  '/^frame/ && $2 > a && $2 <= b && !($3 == "state=4" && $5 == "crashed=0") { print; exit }' "$work/check.trace")
[[ -z $bad ]] || { echo "frame not in level 1-1 flight: $bad" >&2; exit 1; }

total() {  # total <frame limit>
  run "$1" "cg$1" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$1" \
    || { cat "$work/cg$1.out" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.$1"
}

ir_short=$(total "$short")
ir_long=$(total "$long")
frames=$((long - short))
per_frame=$(( (ir_long - ir_short) / frames ))
echo "instructions, $short frames: $ir_short"
echo "instructions, $long frames: $ir_long"
echo "level 1-1 frames $((short + 1))-$long: $per_frame instructions per frame"
awk -v n="$per_frame" 'BEGIN { printf "console budget 3.33 million cycles per frame (200 MHz / 60): %.1f%% of it at one instruction per cycle\n", 100 * n / 3333333 }'
