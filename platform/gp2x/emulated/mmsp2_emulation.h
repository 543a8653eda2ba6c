// The emulated F100/F200 hardware that the F100/F200 back end drives on a PC
// (the host side of platform/gp2x/hw.h):
//   - the upper 32 MB of RAM (physical 0x02000000-0x03FFFFFF) as one shared
//     memory file, so every mapping of a range aliases every other one and
//     the blitter's writes by physical address are the CPU's pixels;
//   - the MMSP2 register block and the blitter's registers, each write kept
//     in a log, each value read back as written, except where hardware
//     answers: the vertical-sync bit, the blitter's busy bit and the I2C
//     controller;
//   - a blitter that performs fill, copy, keyed copy and the no-op when it
//     is started, checking every row against the RAM, and then reads busy
//     for a set number of polls;
//   - an I2C controller with an EEPROM holding a test identity, with fault
//     modes that reach the identity read's failure paths.
// A program bug the console would turn into memory corruption or a hang (a
// blitter row outside the RAM, a start while busy, an unknown operation) is
// reported through the fault handler, which by default prints and aborts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mmsp2_emu {

enum class Block : uint8_t { mmsp2, blitter };

struct RegWrite {
    Block block;
    uint32_t offset;
    uint32_t value;

    bool operator==(RegWrite const& o) const { return block == o.block && offset == o.offset && value == o.value; }
};

// counter: the vertical-sync bit reads clear for `vsync_reads` reads, then set
// for as many, and so on (fast, and the same in every run); realtime: set
// during the blanking of a 60 Hz display on the monotonic clock.
enum class VsyncMode : uint8_t { counter, realtime };

// never_done: no I2C transfer ever completes; fail_after_bytes: the transfers
// up to `i2c_good_bytes` received bytes complete, the next never does.
enum class I2cFault : uint8_t { none, never_done, fail_after_bytes };

struct Config {
    VsyncMode vsync = VsyncMode::counter;
    uint32_t vsync_reads = 3;
    uint32_t blitter_busy_reads = 2; // polls of the busy bit after a start
    uint32_t i2c_latency_reads = 2;  // polls of the control register per transfer
    I2cFault i2c_fault = I2cFault::none;
    uint32_t i2c_good_bytes = 0;
    bool memory_opens = true; // false: "/dev/mem" cannot be opened
    bool memory_maps = true;  // false: no mapping of it can be made
};

// Reset values of the registers the back end saves and restores.
inline constexpr uint16_t clock_enable_0904_reset = 0x02C1;
inline constexpr uint16_t clock_enable_090A_reset = 0x0013;
inline constexpr uint16_t cpu_pll_reset = 0x4904; // 200 MHz

// The identity the EEPROM holds at word address 0x0020: 24 bytes.
inline constexpr char test_identity[] = "SORVEL-EMU-F200-00000042";
static_assert(sizeof test_identity == 25);

// Power-on: every register at its reset value, the RAM all zero, the log and
// the poll counts empty, the EEPROM holding the test identity, `config` in
// force. Mappings made earlier stay valid and see the zeroed RAM.
void reset(Config const& config = {});
Config& config();

std::vector<RegWrite> const& writes();
void clear_writes();

// A register as it stands, without the side effects of a read.
uint16_t mmsp2_register(uint32_t offset);
uint32_t blitter_register(uint32_t offset);
// Reads of one register since the reset (the polls of a busy wait).
uint64_t mmsp2_reads(uint32_t offset);
uint64_t blitter_reads(uint32_t offset);
// Blitter operations performed since the reset.
uint32_t blitter_operations();
// Busy waits abandoned at the poll limit since the reset.
uint32_t abandoned_waits();

// The emulated RAM from physical `phys` for `bytes`; null when not all inside.
uint8_t* physical(uint32_t phys, uint32_t bytes);

// The physical address the display shows (from its address registers) and
// its 320 x 240 pixels (row stride 320), null when not inside the RAM.
uint32_t displayed_address();
uint16_t const* displayed_frame();

// Called when a write completes the display address (the write of its last
// half), with the frame now shown; pixels is null when it is not in the RAM.
using DisplayObserver = void (*)(void* context, uint16_t const* pixels, uint32_t phys);
void set_display_observer(DisplayObserver observer, void* context);

// Receives each fault; null restores the default (print and abort).
using FaultHandler = void (*)(char const* message);
void set_fault_handler(FaultHandler handler);

std::array<uint8_t, 256>& eeprom();

} // namespace mmsp2_emu
