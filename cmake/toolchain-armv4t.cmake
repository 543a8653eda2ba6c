# Cross-build for the F100/F200 class of console: ARMv4T (ARM920T), no FPU.
# Same compilers and sysroot as the Wiz build; only code generation differs.
# Debian's armel C and C++ runtime is ARMv5TE, so what this links cannot run
# on an emulated ARMv4T here: the build proves that the code compiles for it.
if(NOT SORVEL_ARM_FLAGS)
  set(SORVEL_ARM_FLAGS "-march=armv4t -mtune=arm920t -mfloat-abi=soft")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-armel.cmake")
