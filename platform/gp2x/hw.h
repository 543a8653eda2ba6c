// The one door of the F100/F200 device part to its hardware: the MMSP2 and
// blitter registers and physical memory through /dev/mem. The console build
// (SORVEL_GP2X_CONSOLE) reaches them for real, registers as inline volatile
// accesses. Every other build answers them from the emulated MMSP2 of
// platform/gp2x/emulated/, which the program links, so a PC never opens
// /dev/mem, maps its own RAM or waits for hardware that is not there.
// Everything around the hardware (clock, device files, shell commands) is
// the program's console-or-PC part, reached through platform_ops().
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef SORVEL_GP2X_CONSOLE
#include <fcntl.h>
#include <sys/mman.h>
#endif

#if defined(SORVEL_GP2X_CONSOLE) && !defined(__arm__)
#error "The console back end maps physical memory: it is built for the F100/F200 (ARM) only"
#endif

namespace gp2x {

// What the back end uses of the F100/F200's physical map.
inline constexpr uint32_t mmsp2_regs_phys = 0xC0000000u; // 16-bit registers
inline constexpr uint32_t mmsp2_regs_bytes = 0x10000u;
inline constexpr uint32_t blitter_phys = 0xE0020000u; // 32-bit registers
inline constexpr uint32_t blitter_bytes = 0x100u;
inline constexpr uint32_t upper_phys = 0x02000000u; // the RAM above the kernel's
inline constexpr uint32_t upper_bytes = 0x02000000u;
inline constexpr uint32_t frame_a_phys = 0x03101000u;
inline constexpr uint32_t frame_b_phys = 0x03381000u;
inline constexpr uint32_t frame_width = 320;
inline constexpr uint32_t frame_height = 240;
inline constexpr uint32_t frame_pitch_bytes = frame_width * 2;
inline constexpr uint32_t frame_bytes = frame_pitch_bytes * frame_height;

// The mapped register blocks; never dereferenced but through the accessors.
struct Mmsp2Regs;
struct BlitterRegs;

#ifdef SORVEL_GP2X_CONSOLE

inline uint16_t reg_read(Mmsp2Regs* block, uint32_t offset)
{
    return *reinterpret_cast<uint16_t volatile*>(reinterpret_cast<char*>(block) + offset);
}
inline void reg_write(Mmsp2Regs* block, uint32_t offset, uint16_t value)
{
    *reinterpret_cast<uint16_t volatile*>(reinterpret_cast<char*>(block) + offset) = value;
}
inline uint32_t reg_read(BlitterRegs* block, uint32_t offset)
{
    return *reinterpret_cast<uint32_t volatile*>(reinterpret_cast<char*>(block) + offset);
}
inline void reg_write(BlitterRegs* block, uint32_t offset, uint32_t value)
{
    *reinterpret_cast<uint32_t volatile*>(reinterpret_cast<char*>(block) + offset) = value;
}

// The console's hardware always answers: its busy waits poll for as long as
// it takes.
inline constexpr bool wait_exhausted(uint32_t, char const*)
{
    return false;
}

inline int open_physical_memory()
{
    return ::open("/dev/mem", O_RDWR);
}
inline void* map_physical(int fd, uint32_t phys, uint32_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys));
    return p == MAP_FAILED ? nullptr : p;
}

#else

uint16_t reg_read(Mmsp2Regs* block, uint32_t offset);
void reg_write(Mmsp2Regs* block, uint32_t offset, uint16_t value);
uint32_t reg_read(BlitterRegs* block, uint32_t offset);
void reg_write(BlitterRegs* block, uint32_t offset, uint32_t value);

// The emulation ends every busy state within a few polls, so a wait that
// reaches this many has met a fault of ours: it is reported and abandoned
// instead of hanging the program.
inline constexpr uint32_t wait_poll_limit = 1000000;
bool wait_exhausted(uint32_t polls, char const* what);

// Like open("/dev/mem", O_RDWR): a descriptor, or -1 with errno set.
int open_physical_memory();
// Like mmap of `bytes` at physical address `phys`, read/write and shared;
// null when it cannot be made.
void* map_physical(int fd, uint32_t phys, uint32_t bytes);

#endif

// The program cannot go on without a device it has to map: says which and
// why (errno) on standard error and ends the program with end code 3.
[[noreturn, gnu::format(printf, 1, 2)]] void device_failure(char const* format, ...);

} // namespace gp2x
