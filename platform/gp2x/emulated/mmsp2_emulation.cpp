// The emulated MMSP2: RAM, registers, blitter, vertical sync and the I2C
// identity EEPROM, and the hardware half of platform/gp2x/hw.h's host side
// that reaches them (platform/host/gp2x_system.cpp is the other half).
// Single-threaded, like the back end that drives it.
#include "platform/gp2x/emulated/mmsp2_emulation.h"

#include "platform/gp2x/hw.h"
#include "platform/gp2x/mmsp2_regs.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace gp2x;

namespace mmsp2_emu {
namespace {

// MMSP2 registers are 16 bits wide, so each slot of the register array holds two bytes of the
// block, and a byte offset maps to slot offset / 2.
constexpr uint32_t mmsp2_count = mmsp2_regs_bytes / 2;
// Blitter registers are 32 bits wide: a byte offset maps to slot offset / 4.
constexpr uint32_t blitter_count = blitter_bytes / 4;
// A pixel of the flush's destination control (0x60) is a 32-bit word.
constexpr uint32_t blit_wide_pixels = 0x40;

// I2C status bits: the mode (master transmit 0xC0, master receive 0x80)
// and the start/busy bit.
constexpr uint16_t i2c_mode_mask = 0xC0;
constexpr uint16_t i2c_master_transmit = 0xC0;
constexpr uint16_t i2c_master_receive = 0x80;
constexpr uint16_t i2c_start_bit = 0x20;
// The address byte, with its read bit masked off, must equal this for the EEPROM to answer. Any
// other address leaves the transfer undone.
constexpr uint8_t eeprom_device = 0xA0;
// The identity is copied here at each reset. A reader reaches it by transmitting the two
// word-address bytes, high byte first.
constexpr uint32_t identity_word_address = 0x0020;

// A 60 Hz display: 262 lines a field, 22 of them blanking.
constexpr int64_t field_ns = 1000000000LL / 60;
// 16666666 * 22 / 262 = 1399491 ns: the vertical-sync bit reads set for about the first 1.4 ms of
// each field.
constexpr int64_t blanking_ns = field_ns * 22 / 262;
// Reads of an unchanged sync bit after which a waiting poll sleeps to the edge.
constexpr uint32_t vsync_spin_reads = 64;

// The transfer waiting on the bus. It completes only when enough control-register polls have
// passed.
enum class Transfer : uint8_t { none, address, transmit, receive };

struct I2c {
    uint16_t control = 0; // as written, without the done bit
    uint16_t status = 0;
    uint8_t data = 0;
    bool done = false;
    bool start_armed = false; // a start written while done: sent once done is cleared
    bool stop_armed = false;
    Transfer transfer = Transfer::none;
    // Control-register polls left before the pending transfer completes.
    uint32_t reads_left = 0;
    bool addressed = false;     // the EEPROM answered its address
    uint32_t address_bytes = 0; // word-address bytes received since the start
    // The EEPROM's pointer. It is built from the first two transmitted bytes and advanced by each
    // data byte. Each access wraps it modulo the EEPROM's 256 bytes.
    uint32_t word_address = 0;
    // Bytes received since the last start. In the fail_after_bytes mode it is compared with
    // i2c_good_bytes.
    uint32_t received = 0;
};

// All emulated hardware lives in one object, so a reset can bring every part back at once.
struct State {
    Config config;
    uint16_t mmsp2[mmsp2_count] = {};
    uint32_t blitter[blitter_count] = {};
    uint64_t mmsp2_reads[mmsp2_count] = {};
    uint64_t blitter_reads[blitter_count] = {};
    std::vector<RegWrite> log;
    // Descriptor of the memory file sized upper_bytes. The blitter's view and every map_physical
    // mapping share it, so they all see the same bytes.
    int memory_fd = -1;
    uint8_t* memory = nullptr; // the blitter's own view of the RAM
    uint32_t vsync_reads = 0;
    // Consecutive realtime reads that returned the same level as vsync_last.
    uint32_t vsync_unchanged = 0;
    bool vsync_last = false;
    // Further reads of the run register that answer busy (1).
    uint32_t busy_reads_left = 0;
    uint32_t operations = 0;
    uint32_t abandoned = 0;
    I2c i2c;
    std::array<uint8_t, 256> eeprom {};
    DisplayObserver observer = nullptr;
    void* observer_context = nullptr;
    FaultHandler fault_handler = nullptr;
    // False in the constant-initialised object, so the first state() call performs the power-on
    // reset.
    bool powered = false;
};

// Constant-initialised: reached at every register access, so no guard.
State the_state;

State& state()
{
    State& s = the_state;
    // powered is set before reset() runs, because reset() calls state() again. Setting it
    // afterwards would recurse without end.
    if (!s.powered) {
        s.powered = true;
        reset();
    }
    return s;
}

// The message is cut at 255 characters. With a handler installed, fault returns to its caller, so
// every caller goes on and returns a neutral value.
[[gnu::format(printf, 1, 2)]] void fault(char const* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (FaultHandler handler = state().fault_handler) {
        handler(message);
        return;
    }
    std::fprintf(stderr, "mmsp2 emulation: %s\n", message);
    std::abort();
}

// Creates the RAM file and its blitter view once. A failure here aborts, whatever fault handler is
// set.
void ensure_memory()
{
    State& s = state();
    if (s.memory)
        return;
    s.memory_fd = memfd_create("sorvel-mmsp2-ram", MFD_CLOEXEC);
    if (s.memory_fd < 0 || ftruncate(s.memory_fd, upper_bytes) != 0) {
        std::fprintf(stderr, "mmsp2 emulation: no memory file for the RAM: %s\n", std::strerror(errno));
        std::abort();
    }
    void* view = mmap(nullptr, upper_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, s.memory_fd, 0);
    if (view == MAP_FAILED) {
        std::fprintf(stderr, "mmsp2 emulation: cannot map the RAM: %s\n", std::strerror(errno));
        std::abort();
    }
    s.memory = static_cast<uint8_t*>(view);
}

bool inside_ram(uint64_t phys, uint64_t bytes)
{
    // The sum is taken in 64 bits, so phys 0xFFFFFFF0 with 0x20 bytes cannot wrap around into
    // range. A range ending exactly at the top of the RAM is inside.
    return phys >= upper_phys && phys + bytes <= uint64_t { upper_phys } + upper_bytes;
}

// ---- Vertical sync ---------------------------------------------------------

bool vsync_level()
{
    State& s = state();
    // Counter mode: with n = 3, reads 0-2 are clear, reads 3-5 are set and reads 6-8 are clear
    // again. A configured 0 is treated as 1, so the division always has a nonzero divisor.
    if (s.config.vsync == VsyncMode::counter) {
        uint32_t const n = s.config.vsync_reads ? s.config.vsync_reads : 1;
        return (s.vsync_reads++ / n) & 1;
    }
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The phase is the position within the current 60 Hz field on the monotonic clock. Blanking is
    // the start of each field.
    int64_t const phase = (int64_t { now.tv_sec } * 1000000000LL + now.tv_nsec) % field_ns;
    bool const level = phase < blanking_ns;
    s.vsync_unchanged = level == s.vsync_last ? s.vsync_unchanged + 1 : 0;
    s.vsync_last = level;
    // A level that is set sleeps until blanking ends. A level that is clear sleeps to the next
    // field start. For example, phase 5000000 ns while clear gives a pause of 11666666 ns. The
    // pause is always under one second, so it fits in tv_nsec.
    if (s.vsync_unchanged >= vsync_spin_reads) {
        // Somebody is waiting for the edge: sleep to it instead of spinning.
        int64_t const to_edge = level ? blanking_ns - phase : field_ns - phase;
        timespec pause { 0, static_cast<long>(to_edge) };
        nanosleep(&pause, nullptr);
        s.vsync_unchanged = 0;
    }
    return level;
}

// ---- Blitter ---------------------------------------------------------------

uint32_t blit(uint32_t offset)
{
    return state().blitter[offset / 4];
}

// The byte address of the first pixel: the odd-pixel bit moves it into the
// upper half of the word the address names.
uint32_t first_pixel(uint32_t control, uint32_t address)
{
    // For example, address 0x02000006 gives 0x02000004 without the odd-pixel bit and 0x02000006
    // with it.
    return (address & ~3u) + ((control & blit_odd_pixel) ? 2 : 0);
}

bool rows_inside(char const* what, uint32_t first, uint32_t stride, uint32_t row_bytes, uint32_t rows)
{
    // Rows lie between the first and the last at an unsigned stride, so checking those two covers
    // them all. For example, first 0x02000000 with stride 640 and 240 rows puts the last row at
    // 0x02025580. rows is never 0 here, because run_blitter returns early on an empty size.
    uint64_t const last = first + uint64_t { stride } * (rows - 1);
    if (inside_ram(first, row_bytes) && inside_ram(last, row_bytes))
        return true;
    fault("blitter %s rows from 0x%08X (stride %u, %u bytes, %u rows) leave the RAM", what, first, stride, row_bytes,
          rows);
    return false;
}

// Precondition: phys is inside the RAM, as rows_inside has checked.
uint16_t* pixel_at(uint64_t phys)
{
    return reinterpret_cast<uint16_t*>(state().memory + (phys - upper_phys));
}

void run_blitter()
{
    State& s = state();
    // Every start is counted, including empty and faulting ones.
    ++s.operations;
    uint32_t const operation = blit(blit_reg::operation);
    // The size register holds the width in its low 16 bits and the height in its high 16 bits.
    uint32_t const width = blit(blit_reg::size) & 0xFFFF;
    uint32_t const height = blit(blit_reg::size) >> 16;
    uint32_t const dst_control = blit(blit_reg::dst_control);
    uint32_t const dst = first_pixel(dst_control, blit(blit_reg::dst_address));
    uint32_t const dst_stride = blit(blit_reg::dst_stride);
    uint32_t const pixel_bytes = (dst_control & blit_wide_pixels) ? 4 : 2;
    if (width == 0 || height == 0)
        return;
    // The destination is checked before the operation is chosen, so even the no-op faults on rows
    // outside the RAM.
    if (!rows_inside("destination", dst, dst_stride, width * pixel_bytes, height))
        return;

    switch (operation & blit_rop_mask) {
    case blit_rop_destination:
        return;
    case blit_rop_pattern: {
        // Only the no-op accepts 32-bit destination pixels.
        if (pixel_bytes != 2)
            return fault("blitter fill of 32-bit pixels");
        uint16_t const colour = static_cast<uint16_t>(blit(blit_reg::fore_colour));
        for (uint32_t r = 0; r < height; ++r) {
            uint16_t* row = pixel_at(dst + uint64_t { dst_stride } * r);
            for (uint32_t i = 0; i < width; ++i)
                row[i] = colour;
        }
        return;
    }
    case blit_rop_source: {
        if (pixel_bytes != 2)
            return fault("blitter copy of 32-bit pixels");
        uint32_t const src = first_pixel(blit(blit_reg::src_control), blit(blit_reg::src_address));
        uint32_t const src_stride = blit(blit_reg::src_stride);
        if (!rows_inside("source", src, src_stride, width * 2, height))
            return;
        bool const keyed = operation & blit_key_enable;
        // The colour key is the operation register's high 16 bits. Source pixels equal to it leave
        // the destination pixel as it was.
        uint16_t const key = static_cast<uint16_t>(operation >> 16);
        for (uint32_t r = 0; r < height; ++r) {
            uint16_t const* from = pixel_at(src + uint64_t { src_stride } * r);
            uint16_t* to = pixel_at(dst + uint64_t { dst_stride } * r);
            if (!keyed) {
                // memmove keeps a row correct when source and destination overlap.
                std::memmove(to, from, width * 2);
                continue;
            }
            for (uint32_t i = 0; i < width; ++i)
                if (from[i] != key)
                    to[i] = from[i];
        }
        return;
    }
    default:
        fault("blitter operation 0x%08X is not emulated", operation);
    }
}

void start_blitter()
{
    State& s = state();
    // A start while busy faults, but the operation still runs. The busy count is then restarted
    // from the configuration.
    if (s.busy_reads_left)
        fault("blitter started while busy");
    run_blitter();
    s.busy_reads_left = s.config.blitter_busy_reads;
}

// ---- I2C ---------------------------------------------------------------------

void i2c_begin(Transfer transfer)
{
    I2c& c = state().i2c;
    c.transfer = transfer;
    // With a latency of 2, the first poll counts down to 1 and the second completes. A latency of
    // 0 or 1 completes on the first poll.
    c.reads_left = state().config.i2c_latency_reads;
}

bool i2c_completes(Transfer transfer)
{
    Config const& config = state().config;
    I2c const& c = state().i2c;
    // A transfer for which this returns false stays pending: the done bit never appears, and the
    // program's wait has to give up.
    if (config.i2c_fault == I2cFault::never_done)
        return false;
    // Only the EEPROM is on the bus: after any other address nothing answers.
    if (transfer != Transfer::address && !c.addressed)
        return false;
    if (config.i2c_fault == I2cFault::fail_after_bytes && transfer == Transfer::receive)
        return c.received < config.i2c_good_bytes;
    return true;
}

void i2c_complete()
{
    State& s = state();
    I2c& c = s.i2c;
    switch (c.transfer) {
    case Transfer::address:
        // The controller sets the read bit itself in master-receive mode.
        c.addressed = (c.data & 0xFE) == eeprom_device;
        // An unanswered address clears the transfer without setting done.
        if (!c.addressed) {
            c.transfer = Transfer::none;
            return;
        }
        c.address_bytes = 0;
        break;
    case Transfer::transmit:
        if (c.address_bytes < 2) {
            // The first two bytes after an address form the word address, high byte first: 0x00
            // then 0x20 gives 0x0020.
            c.word_address = ((c.word_address << 8) | c.data) & 0xFFFF;
            ++c.address_bytes;
        } else {
            s.eeprom[c.word_address++ % s.eeprom.size()] = c.data;
        }
        break;
    case Transfer::receive:
        c.data = s.eeprom[c.word_address++ % s.eeprom.size()];
        ++c.received;
        break;
    case Transfer::none:
        return;
    }
    c.transfer = Transfer::none;
    c.done = true;
}

void i2c_stop()
{
    I2c& c = state().i2c;
    c.transfer = Transfer::none;
    c.addressed = false;
    // done and the EEPROM pointer are left as they are. A new start sets the pointer again only
    // through transmitted bytes.
    c.start_armed = c.stop_armed = false;
}

// The controller goes on after done is cleared: the armed start or stop, or
// the next byte in the direction of the mode.
void i2c_resume()
{
    I2c& c = state().i2c;
    // An armed start wins over an armed stop. Otherwise the mode bits stored in status choose the
    // next byte's direction.
    if (c.start_armed) {
        c.start_armed = false;
        i2c_begin(Transfer::address);
    } else if (c.stop_armed) {
        i2c_stop();
    } else if ((c.status & i2c_mode_mask) == i2c_master_transmit) {
        i2c_begin(Transfer::transmit);
    } else if ((c.status & i2c_mode_mask) == i2c_master_receive) {
        i2c_begin(Transfer::receive);
    }
}

void i2c_write_control(uint16_t value)
{
    I2c& c = state().i2c;
    // The stored control never holds the done bit: reads add it from the done flag. Writing the
    // done bit as 1 changes nothing; writing it as 0 acknowledges a pending done.
    c.control = value & ~mmsp2_reg::i2c_done_bit;
    if (!(value & mmsp2_reg::i2c_done_bit) && c.done) {
        c.done = false;
        i2c_resume();
    }
}

void i2c_write_status(uint16_t value)
{
    I2c& c = state().i2c;
    c.status = value;
    // The start bit begins the address byte at once, or arms it until the program clears done.
    // Either way it resets the receive count.
    if (value & i2c_start_bit) {
        c.received = 0;
        if (c.done)
            c.start_armed = true;
        else
            i2c_begin(Transfer::address);
    } else if (c.addressed || c.transfer != Transfer::none) {
        if (c.done)
            c.stop_armed = true;
        else
            i2c_stop();
    }
}

uint16_t i2c_read_control()
{
    I2c& c = state().i2c;
    // Each poll of the control register advances the pending transfer by one step.
    if (c.transfer != Transfer::none && i2c_completes(c.transfer)) {
        if (c.reads_left > 1)
            --c.reads_left;
        else
            i2c_complete();
    }
    return c.control | (c.done ? mmsp2_reg::i2c_done_bit : 0);
}

// ---- Register file -----------------------------------------------------------

bool valid_offset(Block block, uint32_t offset)
{
    // An offset must be inside the block and aligned to that block's register width.
    bool const ok = block == Block::mmsp2 ? offset < mmsp2_regs_bytes && offset % 2 == 0
                                          : offset < blitter_bytes && offset % 4 == 0;
    if (!ok)
        fault("%s register 0x%X does not exist", block == Block::mmsp2 ? "MMSP2" : "blitter", offset);
    return ok;
}

Mmsp2Regs* mmsp2_block()
{
    // The register arrays are the mapped blocks: map_physical hands them out, and
    // reg_read/reg_write check that pointer.
    return reinterpret_cast<Mmsp2Regs*>(state().mmsp2);
}

BlitterRegs* blitter_block()
{
    return reinterpret_cast<BlitterRegs*>(state().blitter);
}

void display_address_written()
{
    State& s = state();
    // The display address is checked only when its second high half is written, so the program
    // writes that half last. Both copies of the address must agree.
    uint32_t const second
        = uint32_t { s.mmsp2[mmsp2_reg::display_addr2_high / 2] } << 16 | s.mmsp2[mmsp2_reg::display_addr2_low / 2];
    if (second != displayed_address())
        fault("display address halves disagree: 0x%08X and 0x%08X", displayed_address(), second);
    if (s.observer)
        s.observer(s.observer_context, displayed_frame(), displayed_address());
}

} // namespace

void reset(Config const& c)
{
    // ensure_memory comes first, because the RAM clearing below needs memory_fd.
    ensure_memory();
    State& s = state();
    s.config = c;
    std::memset(s.mmsp2, 0, sizeof s.mmsp2);
    std::memset(s.blitter, 0, sizeof s.blitter);
    std::memset(s.mmsp2_reads, 0, sizeof s.mmsp2_reads);
    std::memset(s.blitter_reads, 0, sizeof s.blitter_reads);
    s.mmsp2[mmsp2_reg::clock_enable_a / 2] = clock_enable_0904_reset;
    s.mmsp2[mmsp2_reg::clock_enable_b / 2] = clock_enable_090A_reset;
    s.mmsp2[mmsp2_reg::cpu_pll / 2] = cpu_pll_reset;
    s.log.clear();
    s.vsync_reads = s.vsync_unchanged = 0;
    s.vsync_last = false;
    s.busy_reads_left = 0;
    s.operations = 0;
    s.abandoned = 0;
    s.i2c = I2c {};
    s.eeprom.fill(0xFF);
    // The identity is copied without its terminating NUL, filling 24 bytes from word address 0x20.
    // The rest of the EEPROM reads 0xFF.
    std::memcpy(s.eeprom.data() + identity_word_address, test_identity, sizeof test_identity - 1);
    // Cutting the file to nothing and back zeroes it without touching (and
    // so allocating) a page of it.
    if (ftruncate(s.memory_fd, 0) != 0 || ftruncate(s.memory_fd, upper_bytes) != 0) {
        std::fprintf(stderr, "mmsp2 emulation: cannot clear the RAM: %s\n", std::strerror(errno));
        std::abort();
    }
}

Config& config()
{
    return state().config;
}

std::vector<RegWrite> const& writes()
{
    return state().log;
}

void clear_writes()
{
    state().log.clear();
}

uint16_t mmsp2_register(uint32_t offset)
{
    // These readers skip the read counters and the vertical-sync, busy and I2C side effects. A bad
    // offset faults and reads 0.
    return valid_offset(Block::mmsp2, offset) ? state().mmsp2[offset / 2] : 0;
}

uint32_t blitter_register(uint32_t offset)
{
    return valid_offset(Block::blitter, offset) ? state().blitter[offset / 4] : 0;
}

uint64_t mmsp2_reads(uint32_t offset)
{
    return valid_offset(Block::mmsp2, offset) ? state().mmsp2_reads[offset / 2] : 0;
}

uint64_t blitter_reads(uint32_t offset)
{
    return valid_offset(Block::blitter, offset) ? state().blitter_reads[offset / 4] : 0;
}

uint32_t blitter_operations()
{
    return state().operations;
}

uint32_t abandoned_waits()
{
    return state().abandoned;
}

uint8_t* physical(uint32_t phys, uint32_t bytes)
{
    ensure_memory();
    // Null for any range not wholly inside the RAM.
    return inside_ram(phys, bytes) ? state().memory + (phys - upper_phys) : nullptr;
}

uint32_t displayed_address()
{
    State const& s = state();
    // The high register supplies the upper 16 bits: high 0x0210 and low 0x0000 give 0x02100000.
    return uint32_t { s.mmsp2[mmsp2_reg::display_addr_high / 2] } << 16 | s.mmsp2[mmsp2_reg::display_addr_low / 2];
}

uint16_t const* displayed_frame()
{
    return reinterpret_cast<uint16_t const*>(physical(displayed_address(), frame_bytes));
}

void set_display_observer(DisplayObserver observer, void* context)
{
    state().observer = observer;
    state().observer_context = context;
}

void set_fault_handler(FaultHandler handler)
{
    state().fault_handler = handler;
}

std::array<uint8_t, 256>& eeprom()
{
    return state().eeprom;
}

} // namespace mmsp2_emu

// ---- The host side of platform/gp2x/hw.h --------------------------------------

namespace gp2x {

using namespace mmsp2_emu;

uint16_t reg_read(Mmsp2Regs* block, uint32_t offset)
{
    State& s = state();
    // Only the pointer that map_physical returned reaches the registers.
    if (block != mmsp2_block()) {
        fault("MMSP2 register read through %p, not the mapped block", static_cast<void*>(block));
        return 0;
    }
    if (!valid_offset(Block::mmsp2, offset))
        return 0;
    // The read is counted before it is answered, so busy waits show up as polls.
    ++s.mmsp2_reads[offset / 2];
    switch (offset) {
    case mmsp2_reg::display_status:
        // The stored status is returned with its vertical-sync bit replaced by the live level.
        return static_cast<uint16_t>((s.mmsp2[offset / 2] & ~mmsp2_reg::vsync_bit)
                                     | (vsync_level() ? mmsp2_reg::vsync_bit : 0));
    case mmsp2_reg::i2c_control:
        return i2c_read_control();
    case mmsp2_reg::i2c_data:
        // The data register reads the controller's byte: a received EEPROM byte, or the last one
        // written.
        return s.i2c.data;
    default:
        return s.mmsp2[offset / 2];
    }
}

void reg_write(Mmsp2Regs* block, uint32_t offset, uint16_t value)
{
    State& s = state();
    if (block != mmsp2_block()) {
        fault("MMSP2 register write through %p, not the mapped block", static_cast<void*>(block));
        return;
    }
    if (!valid_offset(Block::mmsp2, offset))
        return;
    // Every valid write is logged and stored first, and its side effects follow.
    s.log.push_back({ Block::mmsp2, offset, value });
    s.mmsp2[offset / 2] = value;
    switch (offset) {
    case mmsp2_reg::display_addr2_high:
        display_address_written();
        break;
    case mmsp2_reg::i2c_control:
        i2c_write_control(value);
        break;
    case mmsp2_reg::i2c_status:
        i2c_write_status(value);
        break;
    case mmsp2_reg::i2c_data:
        s.i2c.data = static_cast<uint8_t>(value);
        break;
    default:
        break;
    }
}

uint32_t reg_read(BlitterRegs* block, uint32_t offset)
{
    State& s = state();
    if (block != blitter_block()) {
        fault("blitter register read through %p, not the mapped block", static_cast<void*>(block));
        return 0;
    }
    if (!valid_offset(Block::blitter, offset))
        return 0;
    ++s.blitter_reads[offset / 4];
    // Registers other than run read back as written. The run register instead reports busy.
    if (offset != blit_reg::run)
        return s.blitter[offset / 4];
    // With blitter_busy_reads 2, successive reads give 1, 1, then 0.
    if (!s.busy_reads_left)
        return 0;
    --s.busy_reads_left;
    return 1;
}

void reg_write(BlitterRegs* block, uint32_t offset, uint32_t value)
{
    State& s = state();
    if (block != blitter_block()) {
        fault("blitter register write through %p, not the mapped block", static_cast<void*>(block));
        return;
    }
    if (!valid_offset(Block::blitter, offset))
        return;
    s.log.push_back({ Block::blitter, offset, value });
    s.blitter[offset / 4] = value;
    // Only a write with bit 0 set starts the blitter. The value is stored either way.
    if (offset == blit_reg::run && (value & 1))
        start_blitter();
}

bool wait_exhausted(uint32_t polls, char const* what)
{
    // At the poll limit the wait is counted and reported on standard error, without a fault.
    if (polls < wait_poll_limit)
        return false;
    ++state().abandoned;
    std::fprintf(stderr, "mmsp2 emulation: %s still busy after %u polls; wait abandoned\n", what, polls);
    return true;
}

int open_physical_memory()
{
    ensure_memory();
    // memory_opens false imitates a missing "/dev/mem" with ENOENT.
    if (!state().config.memory_opens) {
        errno = ENOENT;
        return -1;
    }
    // The caller gets its own duplicate of the descriptor, so closing it leaves the emulator's RAM
    // file open.
    return fcntl(state().memory_fd, F_DUPFD_CLOEXEC, 0);
}

void* map_physical(int fd, uint32_t phys, uint32_t bytes)
{
    if (fd < 0 || !state().config.memory_maps)
        return nullptr;
    // Register blocks are handed out as the emulator's arrays, not as file mappings.
    if (phys == mmsp2_regs_phys && bytes <= mmsp2_regs_bytes)
        return state().mmsp2;
    if (phys == blitter_phys && bytes <= blitter_bytes)
        return state().blitter;
    if (!inside_ram(phys, bytes))
        return nullptr;
    // RAM ranges map the shared file at offset phys - upper_phys, so they alias the blitter's view
    // and each other.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys - upper_phys));
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace gp2x
