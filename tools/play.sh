#!/bin/bash
# Installs, builds and starts the game in a window: the Wiz program, or with
# "gp2x" as the first argument the F100/F200 program on its emulated console
# (the same keys; Esc or closing the window switches the console off).
#   bash tools/play.sh [wiz|gp2x] [program arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
program=sorvel_wiz
case "${1:-}" in
  wiz) shift ;;
  gp2x) program=sorvel_gp2x; shift ;;
esac
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != dummy ]; then
  echo "No display: the game opens a window and needs an X display (DISPLAY is not set)." >&2
  exit 1
fi
exec "build/release/$program" "$@"
