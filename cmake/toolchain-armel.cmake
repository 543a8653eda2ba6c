# Cross-build for the Wiz class of console: ARMv5TE (ARM926EJ-S), no FPU,
# soft-float calling convention. Debian's arm-linux-gnueabi compilers against
# a private armel sysroot that holds SDL 1.2, SDL_mixer, libpng, zlib and LZO
# (tools/arm.sh builds it); the programs run through qemu's user mode, so
# CTest and test discovery work as on the host.
#
#   cmake -S . -B build/arm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake
#
# SORVEL_ARM_SYSROOT names the sysroot (default: build/arm-sysroot);
# SORVEL_ARM_FLAGS the code-generation flags (toolchain-armv4t.cmake sets them
# for the F100/F200 class).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

if(NOT SORVEL_ARM_SYSROOT)
  if(DEFINED ENV{SORVEL_ARM_SYSROOT})
    set(SORVEL_ARM_SYSROOT "$ENV{SORVEL_ARM_SYSROOT}")
  else()
    get_filename_component(SORVEL_ARM_SYSROOT
      "${CMAKE_CURRENT_LIST_DIR}/../build/arm-sysroot" ABSOLUTE)
  endif()
endif()
if(NOT SORVEL_ARM_FLAGS)
  set(SORVEL_ARM_FLAGS "-mcpu=arm926ej-s -mfloat-abi=soft")
endif()
if(NOT EXISTS "${SORVEL_ARM_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No armel sysroot at ${SORVEL_ARM_SYSROOT}: run tools/arm.sh "
                      "or pass -DSORVEL_ARM_SYSROOT=<dir>")
endif()
# try_compile projects read this file again; they must see the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SORVEL_ARM_SYSROOT SORVEL_ARM_FLAGS)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_SYSROOT "${SORVEL_ARM_SYSROOT}")
# 64-bit file offsets and inode numbers, as on the host: without them,
# readdir and stat fail with EOVERFLOW on any file system whose inode numbers
# or directory cookies pass 32 bits (ext4 under qemu does).
set(CMAKE_C_FLAGS_INIT "${SORVEL_ARM_FLAGS} -D_FILE_OFFSET_BITS=64")
# Everything links against one C++ runtime built by this compiler, so GCC's
# notes that argument passing changed in GCC 7.1 tell us nothing.
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -Wno-psabi")
# ARMv5 has no 64-bit (nor any) exclusive load/store: 64-bit atomics, and the
# sanitizer runtimes, call into libatomic. Linked only where something uses it.
set(CMAKE_C_STANDARD_LIBRARIES "-Wl,--push-state,--as-needed -latomic -Wl,--pop-state")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}")

# Programs from the host, libraries and headers only from the sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SORVEL_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${SORVEL_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${SORVEL_ARM_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${SORVEL_ARM_SYSROOT}" -cpu arm926)
if(SORVEL_SANITIZE)
  # LeakSanitizer cannot stop the world under qemu's user mode and ends every
  # program with a fatal error. Set here, the option reaches the programs that
  # tests start with an environment of their own too. Not through qemu's -E:
  # the sanitizer reads /proc/self/environ, which is qemu's own environment.
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR env ASAN_OPTIONS=detect_leaks=0)
endif()
