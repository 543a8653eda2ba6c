#!/bin/bash
# Installs, builds and runs every test: the optimised build with the checks
# of the library graph and of the formatting, the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, the fuzz harnesses for a bounded time on top of their
# corpora, and the suite on 32-bit ARM.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

stage_title="stage times"
source tools/stage_times.sh
bash tools/setup.sh
stage_done "packages"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_suite() {  # build-dir, cmake options...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

echo "== optimised build"
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage_done "optimised build and tests"
echo "== library graph"
bash tools/check_libs.sh build/release
stage_done "library graph"
echo "== formatting"
bash tools/check_format.sh
stage_done "formatting"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DSORVEL_SANITIZE=ON -DSORVEL_BENCH=OFF
stage_done "sanitizer build and tests"

echo "== ThreadSanitizer build of the threaded tests (network and threads)"
# Only the layers that start threads of their own: their test programs alone
# are built. The one mutex test that unlocks a foreign mutex on purpose is
# left out: the sanitizer rightly reports exactly that.
threaded=(test_net_sockets test_net_http test_net_game test_net_two_process test_thread)
cmake -S "$root" -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVEL_TSAN=ON -DSORVEL_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target "${threaded[@]}"
# Without address randomisation: some kernels map memory where the
# ThreadSanitizer runtime cannot cope with it.
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" setarch "$(uname -m)" -R \
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 \
    -R '^(Socket|NetCommand|Http|NetProtocol|Game|ScriptedHost|TwoProcesses|Thread|Mutex)' \
    -E '^Mutex\.ErrorCheckingRefusesRelockAndForeignUnlock$'
stage_done "thread sanitizer build and tests"

if compgen -G "fuzz/*.cmake" >/dev/null; then
  echo "== fuzz harnesses"
  bash tools/fuzz.sh "${FUZZ_SECONDS:-30}"
  stage_done "fuzz harnesses"
fi
if [ -x tools/arm.sh ] && [ "${SORVEL_SKIP_ARM:-0}" != 1 ]; then
  echo "== 32-bit ARM suite"
  bash tools/arm.sh
  stage_done "32-bit ARM"
fi
echo "all test stages passed"
