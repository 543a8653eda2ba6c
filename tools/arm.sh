#!/bin/bash
# The suite on the console's processor: cross-builds the libraries, the tests,
# sorvel_wiz (host back end) and the program shipped to the console,
# sorvel_wiz_console (console back end), for the Wiz class (ARMv5TE,
# ARM926EJ-S, soft float), and runs every test under qemu's ARM926 with the
# dummy SDL drivers, the emulated F100/F200 program's among them. The programs
# shipped to the consoles, sorvel_wiz_console and sorvel_gp2x_console, are
# only built: run, they would clear the terminal, kill processes, map
# physical memory and exec the menu program. sorvel_gp2x_console is built
# for its own class (ARMv4T) too; it could not run here anyway, because
# Debian's armel C and C++ runtime is ARMv5TE.
#
# The armel builds of SDL 1.2, SDL_mixer, libpng, zlib and LZO cannot sit
# next to the host's through multiarch, so they live in a private sysroot,
# extracted once from the machine's own Debian mirror and kept under build/.
#
# Environment: SORVEL_ARM_SYSROOT (default build/arm-sysroot),
# SORVEL_ARM_SANITIZE=1 (also run the suite under ASan+UBSan on ARM; slow).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
sysroot=${SORVEL_ARM_SYSROOT:-$root/build/arm-sysroot}
export SORVEL_ARM_SYSROOT=$sysroot

# The armel packages the engine links (with what they pull in) and the
# runtimes of GCC's libatomic and sanitizers, which the cross compiler only
# carries as link-time stubs.
sysroot_packages=libsdl1.2-dev,libsdl-mixer1.2-dev,libpng-dev,zlib1g-dev,liblzo2-dev,libatomic1,libasan8,libubsan1
# What a cached sysroot must have been made from (and how) to be reused.
sysroot_stamp="layout 2: $sysroot_packages"

stage_title="ARM step times"
source tools/stage_times.sh

bash tools/setup.sh g++-arm-linux-gnueabi qemu-user mmdebstrap googletest
stage_done "packages"

# The machine's own sources for the release and its updates (not security:
# it no longer carries armel). Whatever mirror apt uses here, mmdebstrap uses.
mirrors() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk -v a="$codename" -v b="$codename-updates" '($2 == a || $2 == b) && $3 == "main" {
          print "deb " $1 " " $2 " main" }' | sort -u
}

build_sysroot() {
  local tmp=$sysroot.partial codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local sources=()
  mapfile -t sources < <(mirrors)
  if ((${#sources[@]} == 0)); then
    echo "arm.sh: no '$codename' main source in the apt configuration" >&2
    exit 1
  fi
  # A proxy that apt is configured with here applies to the sysroot too.
  local aptopts=() proxy
  for scheme in http https; do
    proxy=$(apt-config dump --format '%v' "Acquire::$scheme::Proxy" 2>/dev/null || true)
    [ -n "$proxy" ] && aptopts+=(--aptopt="Acquire::$scheme::Proxy \"$proxy\"")
  done
  rm -rf "$tmp"
  mkdir -p "$(dirname "$sysroot")"
  mmdebstrap --quiet --variant=extract --architectures=armel \
    --include="$sysroot_packages" "${aptopts[@]}" \
    "$codename" "$tmp" "${sources[@]}"
  # Absolute links point into the host once seen from outside the root
  # (libm.so -> /lib/...): the linker would then silently take libm.a.
  find "$tmp" -type l -lname '/*' ! -lname '/proc/*' ! -lname '/dev/*' -print0 |
    while IFS= read -r -d '' link; do
      ln -sfn --relative "$tmp$(readlink "$link")" "$link"
    done
  # qemu -L looks every absolute path up in the sysroot first: its /tmp,
  # /etc, /dev and ARM programs would hide the host's from the tests (opendir
  # of /tmp would list the sysroot's). Only the libraries and headers stay.
  find "$tmp" -mindepth 1 -maxdepth 1 ! -name lib ! -name usr -exec rm -rf {} +
  rm -rf "$tmp/usr/bin" "$tmp/usr/sbin" "$tmp/usr/libexec" "$tmp/usr/games"
  echo "$sysroot_stamp" >"$tmp/.sorvel-sysroot"
  rm -rf "$sysroot"
  mv "$tmp" "$sysroot"
}

if [ "$(cat "$sysroot/.sorvel-sysroot" 2>/dev/null)" != "$sysroot_stamp" ]; then
  echo "== armel sysroot: $sysroot"
  build_sysroot
  stage_done "sysroot"
else
  stage_done "sysroot (cached)"
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

configure() {  # build-dir, toolchain file, cmake options...
  local dir=$1 toolchain=$2 stamp; shift 2
  # A kept build directory must not keep the flags of an older toolchain file
  # or sysroot: then its cache goes (not its objects: ninja still rebuilds
  # only what changed; cmake --fresh would delete them).
  stamp="$sysroot $(cat "$root"/cmake/toolchain-*.cmake | sha256sum)"
  if [ "$(cat "$dir/.sorvel-toolchain" 2>/dev/null)" != "$stamp" ]; then
    rm -f "$dir/CMakeCache.txt"
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSORVEL_BENCH=OFF -DSORVEL_FUZZ=OFF "$@" >/dev/null
  echo "$stamp" >"$dir/.sorvel-toolchain"
}

arm_suite() {  # build-dir, cmake options...
  local dir=$1; shift
  configure "$dir" "$root/cmake/toolchain-armel.cmake" "$@"
  cmake --build "$dir" -j "$jobs"
  stage_done "build $(basename "$dir")"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900
  stage_done "test $(basename "$dir")"
}

# The host's optimised code generation (-O2), without its debug information:
# that would make the cross build half as slow again.
optimised=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
           -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG")

echo "== ARMv5TE soft float (Wiz): build and test under qemu-arm -cpu arm926"
arm_suite build/arm "${optimised[@]}"
# Built with everything above; named here so that a build that stopped
# building them fails.
cmake --build build/arm -j "$jobs" --target sorvel_wiz_console sorvel_gp2x_console
for program in sorvel_wiz_console sorvel_gp2x_console; do
  file_type=$(od -An -tx1 -j18 -N2 "build/arm/$program" | tr -d ' ')
  if [ "$file_type" != 2800 ]; then
    echo "arm.sh: build/arm/$program is not an ARM program" >&2
    exit 1
  fi
done
echo "sorvel_wiz_console, sorvel_gp2x_console: built for ARMv5TE with the console back ends (not run)"

if [ "${SORVEL_ARM_SANITIZE:-0}" = 1 ]; then
  echo "== ARMv5TE with AddressSanitizer + UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    arm_suite build/arm-asan -DCMAKE_BUILD_TYPE=Debug -DSORVEL_SANITIZE=ON
fi

# The F100/F200 program for its own processor: code generation only.
echo "== ARMv4T (F100/F200): sorvel_gp2x_console"
configure build/armv4t "$root/cmake/toolchain-armv4t.cmake" "${optimised[@]}" -DSORVEL_TESTS=OFF
cmake --build build/armv4t -j "$jobs" --target sorvel_gp2x_console
# Every object of ours is ARMv4T code; the program as a whole carries the
# ARMv5TE mark of Debian's runtime that it links.
cpu_arch=$(find build/armv4t -name '*.o' -print0 | xargs -0 arm-linux-gnueabi-readelf -A |
  sed -n 's/^ *Tag_CPU_arch: //p' | sort -u | tr '\n' ' ')
if [ "$cpu_arch" != "v4T " ]; then
  echo "arm.sh: the objects of build/armv4t are built for ${cpu_arch:-nothing}, not ARMv4T alone" >&2
  exit 1
fi
echo "sorvel_gp2x_console: built for ARMv4T with the console back end (not run)"
stage_done "build armv4t"
