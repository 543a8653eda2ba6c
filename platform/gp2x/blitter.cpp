// The blitter protocol: register values per operation, start, busy waits.
#include "platform/gp2x/blitter.h"

#include "platform/gp2x/mmsp2_regs.h"

using namespace gp2x;

// The single display state that every blitter function here reads; back_phys decides where fills
// and copies land.
DisplayHw plat_display;

namespace {

void set(uint32_t offset, uint32_t value)
{
    reg_write(plat_display.blitter, offset, value);
}

void start_and_wait()
{
    // Waiting before the start keeps a blit already running from being restarted; the second wait
    // means each caller returns with the blitter idle.
    plat_blitter_wait_idle();
    set(blit_reg::run, 1);
    plat_blitter_wait_idle();
}

// The control bits of a first pixel at byte address `address`; the address
// register takes the word it lies in. The odd-pixel bit follows the address
// itself, not the column: a source row of an odd-width image starts in the
// middle of a word on every other row.
uint32_t pixel_control(uint32_t base, uint32_t address)
{
    // Pixels are two bytes, so bit 1 of the address marks the second pixel of a four-byte word:
    // 0x1006 gets blit_odd_pixel, 0x1004 does not.
    return base | ((address & 2) ? blit_odd_pixel : 0);
}

uint32_t frame_address(int32_t x, int32_t y)
{
    // Byte address of (x, y) in the back buffer at two bytes a pixel: (3, 1) is back_phys +
    // frame_pitch_bytes + 6.
    return plat_display.back_phys + static_cast<uint32_t>(y) * frame_pitch_bytes + static_cast<uint32_t>(x) * 2;
}

uint32_t size_word(int32_t w, int32_t h)
{
    // Width in the low 16 bits and height in the high 16: 8 x 1 becomes 0x00010008.
    return static_cast<uint32_t>(w) + (static_cast<uint32_t>(h) << 16);
}

} // namespace

void plat_blitter_wait_idle()
{
    // Polls the run bit until it clears; once wait_exhausted reports the polls spent, the loop
    // returns even with the bit still set.
    for (uint32_t polls = 0; reg_read(plat_display.blitter, blit_reg::run) & 1; ++polls) {
        if (wait_exhausted(polls, "blitter"))
            return;
    }
}

void plat_blitter_fill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, uint32_t operation)
{
    uint32_t const dst = frame_address(x, y);
    set(blit_reg::dst_control, pixel_control(blit_16bpp, dst));
    set(blit_reg::dst_address, dst & ~3u);
    set(blit_reg::dst_stride, frame_pitch_bytes);
    if (operation != blit_op_clear)
        set(blit_reg::src_control, 0);
    set(blit_reg::pattern_control, 0x30);
    set(blit_reg::fore_colour, colour);
    set(blit_reg::back_colour, colour);
    set(blit_reg::size, size_word(w, h));
    set(blit_reg::operation, operation);
    start_and_wait();
    plat_blitter_flush_operation();
}

void plat_blitter_copy(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                       int32_t w, int32_t h, uint32_t operation)
{
    uint32_t const dst = frame_address(dx, dy);
    // The source pixel's byte address uses the caller's row stride in place of the frame pitch, so
    // the image may be narrower or wider than the frame.
    uint32_t const src = src_phys + static_cast<uint32_t>(sy) * src_stride + static_cast<uint32_t>(sx) * 2;
    set(blit_reg::dst_control, pixel_control(blit_16bpp, dst));
    set(blit_reg::dst_address, dst & ~3u);
    set(blit_reg::dst_stride, frame_pitch_bytes);
    set(blit_reg::src_control, pixel_control(0x1A0, src));
    set(blit_reg::src_address, src & ~3u);
    set(blit_reg::src_stride, src_stride);
    set(blit_reg::pattern_control, 0);
    set(blit_reg::size, size_word(w, h));
    set(blit_reg::operation, operation);
    start_and_wait();
    plat_blitter_flush_operation();
}

void plat_blitter_initial_operation()
{
    set(blit_reg::dst_control, 0x60);
    set(blit_reg::dst_address, frame_a_phys);
    set(blit_reg::src_control, 0x100);
    set(blit_reg::pattern_control, 0);
    set(blit_reg::size, size_word(8, 1));
    set(blit_reg::operation, 0x3AA);
    start_and_wait();
}

// Always works on frame A's address with a 32 x 1 size, whichever buffer is being drawn.
void plat_blitter_flush_operation()
{
    set(blit_reg::dst_control, 0x60);
    set(blit_reg::dst_address, frame_a_phys);
    set(blit_reg::dst_stride, 4);
    set(blit_reg::src_control, 0x120);
    set(blit_reg::pattern_control, 0x30);
    set(blit_reg::fore_colour, 0xFFFFFFFFu);
    set(blit_reg::back_colour, 0xFFFFFFFFu);
    set(blit_reg::size, size_word(32, 1));
    set(blit_reg::operation, 0x7AA);
    start_and_wait();
}
