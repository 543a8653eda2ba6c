#!/bin/bash
# Builds the libFuzzer harnesses with clang and runs each one: first over its
# committed corpus, then for a bounded time. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORVEL_FUZZ=ON -DSORVEL_SANITIZE=ON -DSORVEL_TESTS=OFF -DSORVEL_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1
for exe in "$dir"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  corpus=fuzz/corpus/$name
  work=$dir/corpus/$name
  mkdir -p "$work"
  echo "-- $name"
  dirs=("$work")
  [ -d "$corpus" ] && dirs+=("$corpus")
  log=$dir/$name.log
  if ! "$exe" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
       -artifact_prefix="$dir/" "${dirs[@]}" >"$log" 2>&1; then
    tail -60 "$log"
    echo "fuzz_$name found a fault" >&2
    exit 1
  fi
  tail -1 "$log"
done
