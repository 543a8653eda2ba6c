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

constexpr uint16_t display_clock_bit = 0x0400;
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
    for (uint32_t polls = 0; reg(mmsp2_reg::display_status) & mmsp2_reg::vsync_bit; ++polls) {
        if (wait_exhausted(polls, "vertical sync"))
            break;
    }
    for (uint32_t polls = 0; !(reg(mmsp2_reg::display_status) & mmsp2_reg::vsync_bit); ++polls) {
        if (wait_exhausted(polls, "vertical sync"))
            break;
    }
}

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
    return plat_upper_mem_base()
        && static_cast<uintptr_t>(reinterpret_cast<uint8_t const*>(image.pixels) - plat_upper_mem_base())
        < upper_bytes;
}

struct Rect {
    int32_t x, y, w, h;
};

// FIXME: the same clipping as RenderTarget::fill_rect and Image::blit,
// written twice until the platform seam hands both over.
bool clip_fill(RenderTarget const& t, int32_t x, int32_t y, int32_t w, int32_t h, Rect& out)
{
    int64_t fx = x, fy = y, fw = w, fh = h;
    if (fw < 0) {
        fx += fw;
        fw = -fw;
    }
    if (fh < 0) {
        fy += fh;
        fh = -fh;
    }
    if (fx < 0) {
        fw += fx;
        fx = 0;
    }
    if (fy < 0) {
        fh += fy;
        fy = 0;
    }
    int64_t const column = t.origin_x + fx;
    int64_t const row = t.origin_y + fy;
    fw = std::min<int64_t>(fw, int64_t {t.origin_x} + t.viewport_width - column);
    fh = std::min<int64_t>(fh, int64_t {t.origin_y} + t.viewport_height - row);
    if (fw <= 0 || fh <= 0)
        return false;
    out = { static_cast<int32_t>(column), static_cast<int32_t>(row), static_cast<int32_t>(fw),
            static_cast<int32_t>(fh) };
    return true;
}

bool clip_blit(Image const& image, RenderTarget const& t, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
               int32_t ex, int32_t ey, Rect& source, int32_t& x, int32_t& y)
{
    int64_t row_end = std::min<int64_t>(image.height, ey);
    int64_t column_end = std::min<int64_t>(ex, image.width);
    int64_t const ox = static_cast<int64_t>(dx) - sx;
    int64_t const oy = static_cast<int64_t>(dy) - sy;
    column_end = std::min<int64_t>(column_end, t.viewport_width - ox);
    row_end = std::min<int64_t>(row_end, t.viewport_height - oy);
    int64_t const first_column = std::max<int64_t>(dx < 0 ? int64_t {sx} - dx : sx, 0);
    int64_t const first_row = std::max<int64_t>(dy < 0 ? int64_t {sy} - dy : sy, 0);
    if (column_end - first_column <= 0 || row_end - first_row <= 0)
        return false;
    source = { static_cast<int32_t>(first_column), static_cast<int32_t>(first_row),
               static_cast<int32_t>(column_end - first_column), static_cast<int32_t>(row_end - first_row) };
    x = static_cast<int32_t>(t.origin_x + first_column + ox);
    y = static_cast<int32_t>(t.origin_y + first_row + oy);
    return true;
}

} // namespace

uint16_t plat_mmsp2_pll_value(uint32_t mhz)
{
    uint32_t const steps = (mhz * 3000000u) / 7372800u - 8;
    return static_cast<uint16_t>(((steps & 0xFF) << 8) | 4);
}

static_assert(pll_240_mhz == ((((240u * 3000000u) / 7372800u - 8) & 0xFF) << 8 | 4));
static_assert(pll_200_mhz == ((((200u * 3000000u) / 7372800u - 8) & 0xFF) << 8 | 4));

void plat_mmsp2_screen_open(RenderTarget& t, int32_t tag, int32_t width, int32_t height, uint8_t swapped)
{
    plat_upper_mem_init();
    if (t.depth_buffer)
        UpperFree(t.depth_buffer);
    // Drawing runs `width` pixels a row into frame buffers of 320 x 240: a
    // larger target would write past them.
    width = std::clamp<int32_t>(width, 0, frame_width);
    height = std::clamp<int32_t>(height, 0, frame_height);
    t.pixel_count = width * height;
    t.origin_x = t.origin_y = 0;
    t.creation_tag = tag;
    t.swapped = swapped;
    t.viewport_width = t.width = width;
    t.viewport_height = t.height = height;
    t.colour_buffer = nullptr;
    t.depth_buffer = nullptr;
    t.second_colour_buffer = nullptr;

    plat_display.regs = map_block<Mmsp2Regs>(mmsp2_regs_phys, mmsp2_regs_bytes);
    plat_display.blitter = map_block<BlitterRegs>(blitter_phys, blitter_bytes);
    std::printf("Got blitter at: %p\n", static_cast<void*>(plat_display.blitter));

    plat_display.saved_0904 = reg(mmsp2_reg::clock_enable_a);
    plat_display.saved_090A = reg(mmsp2_reg::clock_enable_b);
    plat_display.clocks_saved = true;
    set(mmsp2_reg::clock_enable_b, 0xFFFF);
    set(mmsp2_reg::clock_enable_a, plat_display.saved_0904 | display_clock_bit);

    t.second_colour_buffer = map_block<uint16_t>(frame_a_phys, frame_bytes);
    if (!plat_display.back_map)
        plat_display.back_map = map_block<uint16_t>(frame_b_phys, frame_bytes);

    set(mmsp2_reg::cpu_pll, pll_240_mhz);
    // Frame buffer A on display; each second half is what the first reads back.
    set(mmsp2_reg::display_addr_low, static_cast<uint16_t>(frame_a_phys));
    set(mmsp2_reg::display_addr2_low, reg(mmsp2_reg::display_addr_low));
    set(mmsp2_reg::display_addr_high, static_cast<uint16_t>(frame_a_phys >> 16));
    set(mmsp2_reg::display_addr2_high, reg(mmsp2_reg::display_addr_high));
    plat_display.back_phys = frame_b_phys;
    plat_display.front_phys = frame_a_phys;

    plat_blitter_initial_operation();
    t.colour_buffer = plat_display.back_map;
    plat_blitter_fill(0, 0, frame_width, frame_height, 0, blit_op_clear);

    t.depth_buffer = static_cast<int16_t*>(UpperMalloc(static_cast<uint32_t>(t.pixel_count) * 2));
    swr_init_target(t.colour_buffer, t.depth_buffer, t.width, t.height);
    t.depth_dirty = 1;
    t.clear_depth();
}

void plat_mmsp2_flip(RenderTarget& t)
{
    std::swap(plat_display.back_phys, plat_display.front_phys);
    std::swap(t.colour_buffer, t.second_colour_buffer);
    plat_blitter_wait_idle();
    wait_vsync_start();
    show(plat_display.front_phys);
}

void plat_mmsp2_flip_to_primary(RenderTarget& t)
{
    if (plat_display.front_phys != frame_a_phys)
        plat_mmsp2_flip(t);
}

void plat_mmsp2_present(RenderTarget& t)
{
    plat_mmsp2_flip(t);
    swr_set_buffers(t.colour_buffer, t.depth_buffer);
    t.pixel_operator = &RenderTarget::op_store;
    t.alpha = 0;
}

void plat_mmsp2_clear(RenderTarget&)
{
    plat_blitter_fill(0, 0, frame_width, frame_height, 0, blit_op_clear);
}

void plat_mmsp2_clear_dup(RenderTarget& t)
{
    plat_mmsp2_clear(t);
}

void plat_mmsp2_fill_rect(RenderTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    if (t.width == 0 || t.height == 0)
        return;
    if (t.alpha != 0) {
        t.fill_rect(x, y, w, h, colour);
        return;
    }
    Rect r;
    if (clip_fill(t, x, y, w, h, r))
        plat_blitter_fill(r.x, r.y, r.w, r.h, colour, blit_op_fill);
}

void plat_mmsp2_fill_rect_raw(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    plat_blitter_fill(x, y, w, h, colour, blit_op_fill);
}

void plat_mmsp2_blit(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                     int32_t w, int32_t h)
{
    plat_blitter_copy(src_phys, sx, sy, src_stride, dx, dy, w, h, blit_op_copy);
}

void plat_mmsp2_blit_keyed(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                           int32_t w, int32_t h, uint16_t key)
{
    plat_blitter_copy(src_phys, sx, sy, src_stride, dx, dy, w, h, blit_op_keyed_copy + (uint32_t {key} << 16));
}

void plat_mmsp2_image_blit(Image const& image, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex,
                           int32_t ey)
{
    RenderTarget const& t = gfx_render_target;
    if (!image.pixels || !t.colour_buffer)
        return;
    // Pixels the blitter cannot address (none in this program) and every
    // alpha mode but 0 take the processor's path.
    if (t.alpha != 0 || !blitter_reaches(image)) {
        image.blit(dx, dy, sx, sy, ex, ey);
        return;
    }
    Rect source;
    int32_t x = 0, y = 0;
    if (!clip_blit(image, t, dx, dy, sx, sy, ex, ey, source, x, y))
        return;
    uint32_t const phys = plat_upper_phys_addr(image.pixels);
    uint32_t const stride = static_cast<uint32_t>(image.width) * 2;
    if (image.has_key)
        plat_mmsp2_blit_keyed(phys, source.x, source.y, stride, x, y, source.w, source.h, image.key_colour);
    else
        plat_mmsp2_blit(phys, source.x, source.y, stride, x, y, source.w, source.h);
}

void plat_mmsp2_image_blit_full(Image const& image)
{
    if (!image.pixels)
        return;
    if (!blitter_reaches(image)) {
        image.blit_full();
        return;
    }
    plat_mmsp2_blit(plat_upper_phys_addr(image.pixels), 0, 0, static_cast<uint32_t>(image.width) * 2, 0, 0,
                    std::min<int32_t>(image.width, frame_width), std::min<int32_t>(image.height, frame_height));
}

void plat_mmsp2_display_cleanup(RenderTarget& t)
{
    // The colour buffers are mappings of the frame buffers, not blocks.
    if (t.depth_buffer)
        UpperFree(t.depth_buffer);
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
    if (plat_display.blitter)
        plat_blitter_wait_idle();
    if (plat_display.clocks_saved)
        set(mmsp2_reg::cpu_pll, pll_200_mhz);
    plat_upper_mem_release();
}

void plat_mmsp2_display_dtor(RenderTarget& t)
{
    plat_mmsp2_display_cleanup(t);
}

void plat_mmsp2_blitter_flush()
{
    plat_blitter_wait_idle();
    plat_blitter_flush_operation();
}

void plat_mmsp2_set_cpu_clock(uint32_t mhz)
{
    if (plat_display.regs)
        set(mmsp2_reg::cpu_pll, plat_mmsp2_pll_value(mhz));
}
