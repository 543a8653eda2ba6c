// The MMSP2 display: screen open, flip on the vertical sync, blitter fills
// and copies, clean-up.
#include "platform/gp2x/mmsp2_display.h"

#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "platform/gp2x/blitter.h"
#include "platform/gp2x/mmsp2_regs.h"
#include "platform/gp2x/upper_memory.h"
#include "render/swr.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace gp2x;

namespace {

// Bit ORed into the saved clock_enable_a value, so the display clock is switched on without
// clearing the other clocks.
constexpr uint16_t display_clock_bit = 0x0400;
// Both constants are checked against plat_mmsp2_pll_value's formula by the static_asserts below
// it.
constexpr uint16_t pll_240_mhz = 0x5904;
constexpr uint16_t pll_200_mhz = 0x4904;

uint16_t reg(uint32_t offset)
{
    return reg_read(plat_display.regs, offset);
}

void set(uint32_t offset, uint16_t value)
{
    reg_write(plat_display.regs, offset, value);
}

// Every mapping goes through upper memory's /dev/mem descriptor, so plat_upper_mem_init must run
// first. A failed map ends the program in device_failure, so callers never receive null.
template<typename Block>
Block* map_block(uint32_t phys, uint32_t bytes)
{
    void* p = map_physical(plat_upper_mem_fd(), phys, bytes);
    if (!p)
        device_failure("map /dev/mem at 0x%08X", phys);
    return static_cast<Block*>(p);
}

// The start of a vertical sync: the status bit going from 0 to 1.
void wait_vsync_start()
{
    // Waits out a sync that is already under way, so the second loop catches a fresh 0-to-1 edge;
    // without it a flip made during a sync would return at once. On the console the wait never
    // gives up; elsewhere wait_exhausted ends it.
    for (uint32_t polls = 0; reg(mmsp2_reg::display_status) & mmsp2_reg::vsync_bit; ++polls) {
        if (wait_exhausted(polls, "vertical sync"))
            break;
    }
    for (uint32_t polls = 0; !(reg(mmsp2_reg::display_status) & mmsp2_reg::vsync_bit); ++polls) {
        if (wait_exhausted(polls, "vertical sync"))
            break;
    }
}

// Each pair gets its low half, then its high half. The second pair's high half is written last
// because that write completes the change. For example, 0x03381000 writes 0x1000 and then 0x0338.
void show(uint32_t phys)
{
    set(mmsp2_reg::display_addr_low, static_cast<uint16_t>(phys));
    set(mmsp2_reg::display_addr_high, static_cast<uint16_t>(phys >> 16));
    set(mmsp2_reg::display_addr2_low, static_cast<uint16_t>(phys));
    set(mmsp2_reg::display_addr2_high, static_cast<uint16_t>(phys >> 16));
}

// An image the blitter can read: its pixels lie in upper memory.
bool blitter_reaches(Image const& image)
{
    // The subtraction is unsigned, so pixels below the base wrap to a huge value and fail the same
    // < upper_bytes test as pixels past the end. Without an upper-memory base, no image is
    // reachable.
    return plat_upper_mem_base()
        && static_cast<uintptr_t>(reinterpret_cast<uint8_t const*>(image.pixels) - plat_upper_mem_base()) < upper_bytes;
}

} // namespace

uint16_t plat_mmsp2_pll_value(uint32_t mhz)
{
    // For 240 MHz: 720000000 / 7372800 = 97, minus 8 is 89 (0x59), giving 0x5904. For 200: 81 - 8
    // = 73, giving 0x4904. The product stays within 32 bits up to 1431 MHz. Below 20 MHz the
    // subtraction wraps and only its low byte is kept.
    uint32_t const steps = (mhz * 3000000u) / 7372800u - 8;
    return static_cast<uint16_t>(((steps & 0xFF) << 8) | 4);
}

// Ties the named constants to the formula, so a change to either fails the build.
static_assert(pll_240_mhz == ((((240u * 3000000u) / 7372800u - 8) & 0xFF) << 8 | 4));
static_assert(pll_200_mhz == ((((200u * 3000000u) / 7372800u - 8) & 0xFF) << 8 | 4));

void plat_mmsp2_screen_open(RenderTarget& t, int32_t tag, int32_t width, int32_t height, uint8_t swapped)
{
    // Upper memory comes first: map_block maps through its descriptor, and the depth buffer below
    // comes from UpperMalloc.
    plat_upper_mem_init();
    // A depth buffer left by an earlier open is given back before the field is set to null below,
    // where it would otherwise be lost.
    if (t.depth_buffer)
        UpperFree(t.depth_buffer);
    // Drawing runs `width` pixels a row into frame buffers of 320 x 240: a
    // larger target would write past them.
    width = std::clamp<int32_t>(width, 0, frame_width);
    height = std::clamp<int32_t>(height, 0, frame_height);
    // Counted after the clamp, so a 400 x 300 request gives 320 x 240 = 76800 pixels.
    t.pixel_count = width * height;
    t.origin_x = t.origin_y = 0;
    t.creation_tag = tag;
    t.swapped = swapped;
    t.viewport_width = t.width = width;
    t.viewport_height = t.height = height;
    t.colour_buffer = nullptr;
    t.depth_buffer = nullptr;
    t.second_colour_buffer = nullptr;

    // FIXME: every screen open maps the register and blitter blocks and
    // frame buffer A again and nothing ever unmaps them: three mappings leak
    // per open. Harmless while start-up opens the screen once; a second open
    // would keep them.
    plat_display.regs = map_block<Mmsp2Regs>(mmsp2_regs_phys, mmsp2_regs_bytes);
    plat_display.blitter = map_block<BlitterRegs>(blitter_phys, blitter_bytes);
    std::printf("Got blitter at: %p\n", static_cast<void*>(plat_display.blitter));

    // The clock registers are saved before they change, so cleanup can restore them. clocks_saved
    // tells cleanup whether there is anything to restore.
    plat_display.saved_0904 = reg(mmsp2_reg::clock_enable_a);
    plat_display.saved_090A = reg(mmsp2_reg::clock_enable_b);
    plat_display.clocks_saved = true;
    set(mmsp2_reg::clock_enable_b, 0xFFFF);
    set(mmsp2_reg::clock_enable_a, plat_display.saved_0904 | display_clock_bit);

    // Frame A is mapped on every open as the buffer on display. Frame B is mapped only once and
    // then kept in back_map across opens.
    t.second_colour_buffer = map_block<uint16_t>(frame_a_phys, frame_bytes);
    if (!plat_display.back_map)
        plat_display.back_map = map_block<uint16_t>(frame_b_phys, frame_bytes);

    set(mmsp2_reg::cpu_pll, pll_240_mhz);
    // Frame buffer A on display; each second half is what the first reads back.
    set(mmsp2_reg::display_addr_low, static_cast<uint16_t>(frame_a_phys));
    set(mmsp2_reg::display_addr2_low, reg(mmsp2_reg::display_addr_low));
    set(mmsp2_reg::display_addr_high, static_cast<uint16_t>(frame_a_phys >> 16));
    set(mmsp2_reg::display_addr2_high, reg(mmsp2_reg::display_addr_high));
    // Drawing starts in B while A is shown; each flip swaps these two addresses.
    plat_display.back_phys = frame_b_phys;
    plat_display.front_phys = frame_a_phys;

    // The blitter's initial operation is run before the first blitter fill that follows.
    plat_blitter_initial_operation();
    t.colour_buffer = plat_display.back_map;
    plat_blitter_fill(0, 0, frame_width, frame_height, 0, blit_op_clear);

    // Two bytes per depth value, for example 320 * 240 * 2 = 153600 bytes.
    t.depth_buffer = static_cast<int16_t*>(UpperMalloc(static_cast<uint32_t>(t.pixel_count) * 2));
    swr_init_target(t.colour_buffer, t.depth_buffer, t.width, t.height);
    t.depth_dirty = 1;
    t.clear_depth();
}

void plat_mmsp2_flip(RenderTarget& t)
{
    // The physical addresses and the mapped buffers are swapped together, so colour_buffer stays
    // the mapping of the frame not shown. After the swap, front_phys is the frame just drawn.
    std::swap(plat_display.back_phys, plat_display.front_phys);
    std::swap(t.colour_buffer, t.second_colour_buffer);
    // The blitter must finish its work on the finished frame before it goes on display. The
    // address is then changed at the start of a sync.
    plat_blitter_wait_idle();
    wait_vsync_start();
    show(plat_display.front_phys);
}

void plat_mmsp2_flip_to_primary(RenderTarget& t)
{
    // A single flip puts A back on display, so repeated calls flip at most once.
    if (plat_display.front_phys != frame_a_phys)
        plat_mmsp2_flip(t);
}

void plat_mmsp2_present(RenderTarget& t)
{
    plat_mmsp2_flip(t);
    // The pipeline gets the buffers only after the swap, so it draws into the frame just taken off
    // display.
    swr_set_buffers(t.colour_buffer, t.depth_buffer);
    t.pixel_operator = &RenderTarget::op_store;
    t.alpha = 0;
}

void plat_mmsp2_clear(RenderTarget&)
{
    // The target's size is ignored; the whole 320 x 240 is always cleared.
    plat_blitter_fill(0, 0, frame_width, frame_height, 0, blit_op_clear);
}

void plat_mmsp2_clear_dup(RenderTarget& t)
{
    plat_mmsp2_clear(t);
}

void plat_mmsp2_fill_rect(RenderTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    // A zero-sized target draws nothing at all.
    if (t.width == 0 || t.height == 0)
        return;
    // Only alpha mode 0 goes to the blitter; every other mode takes the software fill.
    if (t.alpha != 0) {
        t.fill_rect_software(x, y, w, h, colour);
        return;
    }
    int32_t column = 0, row = 0, cw = 0, ch = 0;
    // A false result means nothing of the rectangle is left after clipping; otherwise the four
    // outputs hold the clipped rectangle.
    if (t.clip_fill_rect(x, y, w, h, column, row, cw, ch))
        plat_blitter_fill(column, row, cw, ch, colour, blit_op_fill);
}

void plat_mmsp2_fill_rect_raw(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    // No clipping is done, so the caller must keep the rectangle inside the frame.
    plat_blitter_fill(x, y, w, h, colour, blit_op_fill);
}

void plat_mmsp2_blit(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy, int32_t w,
                     int32_t h)
{
    plat_blitter_copy(src_phys, sx, sy, src_stride, dx, dy, w, h, blit_op_copy);
}

void plat_mmsp2_blit_keyed(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                           int32_t w, int32_t h, uint16_t key)
{
    // The key sits in the operation word's high half; for example, key 0xF81F adds 0xF81F0000 to
    // blit_op_keyed_copy.
    plat_blitter_copy(src_phys, sx, sy, src_stride, dx, dy, w, h, blit_op_keyed_copy + (uint32_t { key } << 16));
}

void plat_mmsp2_image_blit(Image const& image, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey)
{
    // Draws to the global render target, not to one passed in.
    RenderTarget const& t = gfx_render_target;
    if (!image.pixels || !t.colour_buffer)
        return;
    // Pixels the blitter cannot address (none in this program) and every
    // alpha mode but 0 take the processor's path.
    if (t.alpha != 0 || !blitter_reaches(image)) {
        image.blit_software(dx, dy, sx, sy, ex, ey);
        return;
    }
    Image::BlitClip clip;
    if (!image.clip_blit(t, dx, dy, sx, sy, ex, ey, clip))
        return;
    uint32_t const phys = plat_upper_phys_addr(image.pixels);
    // RGB565 pixels take two bytes each, so an image 100 pixels wide has a 200-byte stride.
    uint32_t const stride = static_cast<uint32_t>(image.width) * 2;
    // The extents come from the clip; for example, first_column 10 and column_end 50 copy 40
    // pixels.
    int32_t const w = clip.column_end - clip.first_column;
    int32_t const h = clip.row_end - clip.first_row;
    if (image.has_key)
        plat_mmsp2_blit_keyed(phys, clip.first_column, clip.first_row, stride, clip.x, clip.y, w, h, image.key_colour);
    else
        plat_mmsp2_blit(phys, clip.first_column, clip.first_row, stride, clip.x, clip.y, w, h);
}

void plat_mmsp2_image_blit_full(Image const& image)
{
    if (!image.pixels)
        return;
    // Unlike plat_mmsp2_image_blit, this ignores the alpha mode; only an image the blitter cannot
    // reach goes to software.
    if (!blitter_reaches(image)) {
        image.blit_full_software();
        return;
    }
    // The size is capped at the frame, so a 400 x 300 image copies 320 x 240 from its top-left.
    plat_mmsp2_blit(plat_upper_phys_addr(image.pixels), 0, 0, static_cast<uint32_t>(image.width) * 2, 0, 0,
                    std::min<int32_t>(image.width, frame_width), std::min<int32_t>(image.height, frame_height));
}

void plat_mmsp2_display_cleanup(RenderTarget& t)
{
    // The colour buffers are mappings of the frame buffers, not blocks.
    if (t.depth_buffer)
        UpperFree(t.depth_buffer);
    // Nulling the fields lets a second cleanup run without freeing the depth buffer again.
    t.second_colour_buffer = nullptr;
    t.depth_buffer = nullptr;
    t.colour_buffer = nullptr;
    std::fputs("Cleaning up...", stdout);
    std::fflush(stdout);
    // A display that never opened, or not as far as its clocks, has nothing
    // to restore.
    if (plat_display.clocks_saved) {
        set(mmsp2_reg::clock_enable_a, plat_display.saved_0904);
        set(mmsp2_reg::clock_enable_b, plat_display.saved_090A);
    }
    // A blitter that was never mapped has nothing to wait for.
    if (plat_display.blitter)
        plat_blitter_wait_idle();
    // clocks_saved is set only after the registers were mapped, so the PLL is written only when
    // they exist.
    if (plat_display.clocks_saved)
        set(mmsp2_reg::cpu_pll, pll_200_mhz);
    // Upper memory is released last, after its depth block has been given back and the blitter is
    // idle.
    plat_upper_mem_release();
}

void plat_mmsp2_display_dtor(RenderTarget& t)
{
    plat_mmsp2_display_cleanup(t);
}

void plat_mmsp2_blitter_flush()
{
    plat_blitter_wait_idle();
    // The flush operation is started only once the previous blitter work has finished.
    plat_blitter_flush_operation();
}

void plat_mmsp2_set_cpu_clock(uint32_t mhz)
{
    // Before the screen opens, the registers are not mapped, so the request is ignored.
    if (plat_display.regs)
        set(mmsp2_reg::cpu_pll, plat_mmsp2_pll_value(mhz));
}
