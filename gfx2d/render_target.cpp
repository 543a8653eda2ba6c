// The back buffer: buffers, pixel operators, fills and lines drawn by the
// processor, and the operations that the platform's back end carries out.
#include "gfx2d/render_target.h"

#include "gfx2d/pixel_ops_internal.h"
#include "platform/platform.h"
#include "render/config.h"
#include "render/swr.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace gfx2d_detail;

// The one back buffer. op_translucent and op_additive read this object's alpha whatever pixel they
// write, since a PixelOperator gets only the destination and the source colour.
RenderTarget gfx_render_target;

// The pipeline's depth clear value is one byte repeated, so a byte fill sets it.
static constexpr int depth_clear_byte = swr::depth_clear_value & 0xFF;
// clear_depth fills the depth buffer with memset, which can only repeat one byte, so both bytes of
// the clear value must be equal; a value such as 0x1234 would stop the build here.
static_assert(swr::depth_clear_value == depth_clear_byte * 0x0101);

RenderTarget::RenderTarget()
    : pixel_operator(&RenderTarget::op_store)
    , width(0)
    , height(0)
    , origin_x(0)
    , origin_y(0)
    , viewport_width(0)
    , viewport_height(0)
    , depth_buffer(nullptr)
    , depth_dirty(0)
    , creation_tag(0)
    , swapped(1)
    , second_colour_buffer(nullptr)
    , colour_buffer(nullptr)
    , alpha(0)
    , pixel_count(0)
{
}

RenderTarget::~RenderTarget()
{
    platform_ops().display_destroy(*this);
}

void gfx_free_render_target()
{
    platform_ops().display_cleanup();
}

void RenderTarget::create(int32_t tag, int32_t w, int32_t h, uint8_t swapped_flag)
{
    platform_ops().screen_open(*this, tag, w, h, swapped_flag);
}

void RenderTarget::clear()
{
    platform_ops().clear(*this);
}

void RenderTarget::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    platform_ops().fill_rect(*this, x, y, w, h, colour);
}

// The buffers go back through buffer_delete while the platform's buffer memory is still set up,
// and only then is that memory released.
void RenderTarget::destroy_software()
{
    release();
    platform_ops().buffers_release();
}

void RenderTarget::create_software(int32_t tag, int32_t w, int32_t h, uint8_t swapped_flag)
{
    // buffers_set_up comes first so that buffer_new and buffer_delete work, and release then drops
    // the buffers of any earlier call.
    platform_ops().buffers_set_up(this);
    release();
    // Each buffer is w*h*2 bytes held in an int32. 40000 x 30000 would need 2400000000 bytes, past
    // INT32_MAX, so the target becomes 0 x 0 instead, as it does for negative sizes.
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h * 2 > INT32_MAX)
        w = h = 0;
    pixel_count = w * h;
    origin_x = origin_y = 0;
    creation_tag = tag;
    swapped = swapped_flag;
    viewport_width = w;
    viewport_height = h;
    width = w;
    height = h;
    int32_t const bytes = pixel_count * 2;
    colour_buffer = static_cast<uint16_t*>(platform_ops().buffer_new(bytes));
    depth_buffer = static_cast<int16_t*>(platform_ops().buffer_new(bytes));
    swr_init_target(colour_buffer, depth_buffer, width, height);
    // Marked dirty so that clear_depth, which returns early on a clean buffer, fills the new depth
    // buffer.
    depth_dirty = 1;
    clear_depth();
}

void RenderTarget::release()
{
    platform_ops().buffer_delete(colour_buffer);
    platform_ops().buffer_delete(depth_buffer);
    colour_buffer = nullptr;
    depth_buffer = nullptr;
    second_colour_buffer = nullptr;
}

void RenderTarget::set_alpha_mode(int32_t a)
{
    // The sign of the narrowed value picks the operator, and the clamp only limits its size. 300
    // gives alpha 255 with op_additive, 65535 narrows to -1 and gives op_translucent, and 65536
    // narrows to 0 and gives op_store.
    int32_t const v = static_cast<int16_t>(static_cast<uint16_t>(a));
    alpha = std::clamp(v, -255, 255);
    if (v == 0)
        pixel_operator = &RenderTarget::op_store;
    else if (v > 0)
        pixel_operator = &RenderTarget::op_additive;
    else
        pixel_operator = &RenderTarget::op_translucent;
}

void RenderTarget::op_store(uint16_t* destination, uint16_t colour)
{
    *destination = colour;
}

void RenderTarget::op_translucent(uint16_t* destination, uint16_t colour)
{
    *destination = blend_translucent(*destination, colour, gfx_render_target.alpha);
}

void RenderTarget::op_additive(uint16_t* destination, uint16_t colour)
{
    *destination = blend_additive(*destination, colour, gfx_render_target.alpha);
}

void RenderTarget::clear_software()
{
    if (colour_buffer)
        std::memset(colour_buffer, 0, static_cast<size_t>(pixel_count) * 2);
}

void RenderTarget::clear_depth()
{
    if (!depth_dirty)
        return;
    if (depth_buffer)
        std::memset(depth_buffer, depth_clear_byte, static_cast<size_t>(pixel_count) * 2);
    depth_dirty = 0;
}

// Works in drawing coordinates and adds the origin last. With origin 0 and a 320-wide viewport, x
// 10 and w -4 become x 6 and w 4; x -3 and w 5 become x 0 and w 2; x 310 and w 20 is cut to w 10.
// Because left and top clip at drawing 0, column and row are never below the origin.
bool RenderTarget::clip_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t& column, int32_t& row,
                                  int32_t& cw, int32_t& ch) const
{
    if (width == 0 || height == 0)
        return false;
    // 64-bit so that sizes near the int32 range clip instead of wrapping.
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
    int64_t const c = origin_x + fx;
    int64_t const r = origin_y + fy;
    if (c + fw > static_cast<int64_t>(origin_x) + viewport_width)
        fw = static_cast<int64_t>(origin_x) + viewport_width - c;
    if (r + fh > static_cast<int64_t>(origin_y) + viewport_height)
        fh = static_cast<int64_t>(origin_y) + viewport_height - r;
    if (fw <= 0 || fh <= 0)
        return false;
    column = static_cast<int32_t>(c);
    row = static_cast<int32_t>(r);
    cw = static_cast<int32_t>(fw);
    ch = static_cast<int32_t>(fh);
    return true;
}

void RenderTarget::fill_rect_software(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
{
    int32_t column = 0, row = 0, n = 0, rows = 0;
    if (!colour_buffer || !clip_fill_rect(x, y, w, h, column, row, n, rows))
        return;
    uint16_t* line = colour_buffer + static_cast<int64_t>(row) * width + column;
    // Rows are width pixels apart, so a run as wide as the buffer makes the rows one block: 240
    // rows of 320 become one run of 76800.
    if (n == width) {
        // Whole rows lie one after the other: one run.
        n *= rows;
        rows = 1;
    }
    for (int32_t r = 0; r < rows; ++r, line += width) {
        // At alpha 0 the colour is stored two pixels at a time without looking at pixel_operator.
        // Any other alpha goes through operate_fill, which still calls an operator that is not one
        // of the three built-in ones.
        if (alpha == 0)
            fill_pixels(line, n, colour);
        else
            operate_fill(*this, line, n, colour);
    }
}

// The line goes through pixel_operator, so the alpha mode applies, and each point is checked
// against the whole buffer after the origin is added. The 64-bit steps keep x2 - x1 from
// overflowing when the two ends lie far apart in the int32 range.
void RenderTarget::draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    if (!colour_buffer)
        return;
    auto plot = [&](int64_t x, int64_t y) {
        int64_t const column = origin_x + x;
        int64_t const row = origin_y + y;
        if (column >= 0 && column < width && row >= 0 && row < height)
            pixel_operator(colour_buffer + row * width + column, colour);
    };
    int64_t x = x1, y = y1;
    int64_t const dx = std::abs(static_cast<int64_t>(x2) - x1);
    int64_t const dy = std::abs(static_cast<int64_t>(y2) - y1);
    int64_t const sx = (x2 > x1) - (x2 < x1);
    int64_t const sy = (y2 > y1) - (y2 < y1);
    // When dx equals dy the line is stepped along y. From (0,0) to (3,1), e starts at -1 and the
    // points are (0,0), (1,0), (2,1) and (3,1). Equal ends plot their single point.
    if (dx > dy) {
        int64_t e = 2 * dy - dx;
        for (int64_t i = 0; i <= dx; ++i) {
            plot(x, y);
            x += sx;
            if (e > 0) {
                y += sy;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
        }
    } else {
        int64_t e = 2 * dx - dy;
        for (int64_t i = 0; i <= dy; ++i) {
            plot(x, y);
            y += sy;
            if (e > 0) {
                x += sx;
                e += 2 * dx - 2 * dy;
            } else {
                e += 2 * dx;
            }
        }
    }
}

uint16_t RenderTarget::read_pixel(int32_t x, int32_t y) const
{
    int64_t const column = static_cast<int64_t>(origin_x) + x;
    int64_t const row = static_cast<int64_t>(origin_y) + y;
    if (!colour_buffer || column < 0 || column >= width || row < 0 || row >= height)
        return 0;
    return colour_buffer[row * width + column];
}

void RenderTarget::present()
{
    platform_ops().present(*this);
    // The rendering layer is pointed at the buffers the target holds after the back end has
    // presented, and each frame starts again in alpha mode 0.
    swr_set_buffers(colour_buffer, depth_buffer);
    pixel_operator = &RenderTarget::op_store;
    alpha = 0;
}

void RenderTarget::size(int32_t& w, int32_t& h) const
{
    w = swapped ? height : width;
    h = swapped ? width : height;
}

void RenderTarget::rotate_copy(uint16_t* pixels) const
{
    if (!pixels || pixel_count <= 0)
        return;
    // Pixel (x, y) lands at row width-1-x, column y of a buffer that is height pixels wide. With
    // width 3 and height 2, pixel (0, 0) goes to index 4, which is the start of the last row. If
    // the copy cannot be allocated, the pixels stay as they were.
    auto* turned = new (std::nothrow) uint16_t[static_cast<size_t>(pixel_count)];
    if (!turned)
        return;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            turned[static_cast<size_t>(width - 1 - x) * height + y] = pixels[static_cast<size_t>(y) * width + x];
    std::memcpy(pixels, turned, static_cast<size_t>(pixel_count) * 2);
    delete[] turned;
}
