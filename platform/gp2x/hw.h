// The one door of the F100/F200 back end to its hardware and system: the
// MMSP2 and blitter registers, physical memory through /dev/mem, the fixed
// device files and the console's shell commands. The console build
// (SORVEL_GP2X_CONSOLE) does each of them for real, registers as inline
// volatile accesses. Every other build answers them from the emulated MMSP2
// of platform/host/, so a PC never opens /dev/mem, maps its own RAM, runs
// "modprobe" or waits for hardware that is not there.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mix_Chunk;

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

#endif

// Like open("/dev/mem", O_RDWR): a descriptor, or -1 with errno set.
int open_physical_memory();
// Like mmap of `bytes` at physical address `phys`, read/write and shared;
// null when it cannot be made.
void* map_physical(int fd, uint32_t phys, uint32_t bytes);

// The program cannot go on without a device it has to map: says which and
// why (errno) on standard error and ends the program with end code 3.
[[noreturn, gnu::format(printf, 1, 2)]] void device_failure(char const* format, ...);

// ---- The system around the hardware ------------------------------------------
// On the console these are the F100/F200's own; on a PC the host stand-ins
// (platform/host/console.h, instruments.h) with their test instruments.

// The screen's set-up before the display opens: nothing on the console; on a
// PC the emulated display's window and its vertical-sync source. 1.
int32_t video_open(int32_t width, int32_t height);
// The present observer (a PC's frame dump and limit, the window's power
// switch); the console observes nothing.
bool frame_presented(uint16_t const* shown, int32_t width, int32_t height);

// The time of day in milliseconds, seconds * 1000 + microseconds / 1000.0,
// in float64 so that it does not wrap; on a PC the virtual clock when a test
// chose it.
double time_of_day_ms();
void sleep_ms(uint32_t ms);
void spin(double remaining_ms);
bool wait_for_frame(double due_ms, double& now);

// The mixer's channels, as the platform seam's sample slots: the mixer's own
// on the console; on a PC kept on the virtual clock when a test chose it.
int32_t sample_play(Mix_Chunk* chunk);
bool channel_playing(int32_t channel);
void channels_halt();

// The button device "/dev/GPIO", as the platform seam's gpio slots.
int gpio_open();
long gpio_read(int handle, void* buffer, size_t n);
void gpio_close(int handle);

// The file that stands for a fixed console path ("/dev/touchscreen/wm97xx",
// "/etc/pointercal"): the path itself on the console, the file under the
// test device root on a PC. False when there is no such file to try. The
// back end's table hands it to the seam, through which sys_open_console_path
// opens those paths.
bool device_path(char const* console_path, char* out, size_t capacity);
// One of the console's own shell commands ("/sbin/modprobe mmuhack"): run
// on the console, journaled on a PC.
void console_command(char const* command);
int exec_menu(char const* path, char const* argv0);
char const* sd_card_dir();
char const* program_path();
int32_t debug_option(int32_t built_in);

} // namespace gp2x
