// Image life cycle and the producers that fill an image from the back buffer
// or from another image.
#include "gfx2d/image.h"

#include "gfx2d/render_target.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The destructor frees both buffers through clear, so an image owns its pixels and row flags for
// its whole life.
Image::~Image()
{
    clear();
}

void Image::blit(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) const
{
    platform_ops().image_blit(*this, dx, dy, sx, sy, ex, ey);
}

void Image::blit_full() const
{
    platform_ops().image_blit_full(*this);
}

void Image::clear()
{
    // The blits' kept runs are dropped before the buffers are freed, so no run still points into
    // freed pixels.
    gfx2d_forget_blit_runs(this);
    platform_ops().buffer_delete(pixels);
    platform_ops().buffer_delete(row_key_flags);
    pixels = nullptr;
    row_key_flags = nullptr;
    width = 0;
    height = 0;
    has_key = 0;
}

bool Image::allocate(int32_t w, int32_t h)
{
    // Clearing first means a failed allocation leaves an empty image, never the old picture.
    clear();
    // Both buffers must be addressable with int32 byte counts.
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h * 2 > INT32_MAX)
        return false;
    // The check above keeps w * h * 2 within int32. For example, 32768 x 32768 needs 2^31 bytes,
    // one past INT32_MAX, so it is refused.
    pixels = static_cast<uint16_t*>(platform_ops().buffer_new(w * h * 2));
    // The flags start at zero, so every row counts as opaque until a producer marks it.
    row_key_flags = static_cast<uint8_t*>(platform_ops().buffer_new_zeroed(h));
    if (!pixels || !row_key_flags) {
        clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void Image::grab_from_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t key)
{
    RenderTarget const& target = gfx_render_target;
    clear();
    // Both sizes are 64-bit absolute differences, so the corners may come in either order. The
    // copy still starts at x0: x0 = 10, x1 = 4 grabs columns 10 to 15.
    int64_t const w = std::abs(static_cast<int64_t>(x0) - x1);
    int64_t const h = std::abs(static_cast<int64_t>(y0) - y1);
    if (w > INT32_MAX || h > INT32_MAX)
        return;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    if (x0 + w < 0 || x0 >= target.viewport_width || y0 + h < 0 || y0 >= target.viewport_height)
        return; // a size without pixels: draws nothing
    key_colour = gfx_colour_to_rgb565(static_cast<uint32_t>(key));
    if (!allocate(width, height)) {
        std::puts("Out of memory");
        return;
    }
    // When the rectangle sticks out, the image is first filled with key pixels and every row is
    // flagged, so the uncovered part turns transparent. The copy below then overwrites the visible
    // part.
    bool const sticks_out = x0 < 0 || y0 < 0 || x0 + w > target.viewport_width || y0 + h > target.viewport_height;
    if (sticks_out) {
        std::fill_n(pixels, static_cast<size_t>(width) * height, key_colour);
        std::fill_n(row_key_flags, height, uint8_t { 1 });
        has_key = 1;
    }
    int32_t const first_x = std::max(x0, 0);
    int32_t const first_y = std::max(y0, 0);
    int32_t const end_x = static_cast<int32_t>(std::min<int64_t>(x0 + w, target.viewport_width));
    int32_t const end_y = static_cast<int32_t>(std::min<int64_t>(y0 + h, target.viewport_height));
    if (target.colour_buffer) {
        for (int32_t y = first_y; y < end_y; ++y) {
            // Buffer rows and columns are offset by the target's origin. Destination pixels are
            // indexed relative to (x0, y0).
            uint16_t const* from
                = target.colour_buffer + static_cast<size_t>(target.origin_y + y) * target.width + target.origin_x;
            uint16_t* to = pixels + static_cast<size_t>(y - y0) * width;
            bool key_found = false;
            for (int32_t x = first_x; x < end_x; ++x) {
                to[x - x0] = from[x];
                key_found |= from[x] == key_colour;
            }
            if (key_found) {
                row_key_flags[y - y0] = 1;
                has_key = 1;
            }
        }
    }
    if (!has_key)
        key_colour = gfx_no_key_rgb565;
}

void Image::grab_whole_target()
{
    RenderTarget const& target = gfx_render_target;
    clear();
    // The whole buffer is grabbed, not the viewport, in one copy. The row flags stay zero, so the
    // result is drawn as opaque.
    if (!allocate(target.width, target.height)) {
        std::puts("Out of memory");
        return;
    }
    size_t const count = static_cast<size_t>(width) * height;
    if (target.colour_buffer)
        std::memcpy(pixels, target.colour_buffer, count * 2);
    else
        std::fill_n(pixels, count, uint16_t { 0 });
}

void Image::copy_from(Image const& source)
{
    // A self-copy must return here, because clear would otherwise free the source's pixels before
    // they are read.
    if (&source == this)
        return;
    clear();
    if (!source.pixels) {
        // A size without pixels stays one.
        width = source.width;
        height = source.height;
        return;
    }
    if (!allocate(source.width, source.height)) {
        std::puts("Out of memory");
        return;
    }
    std::memcpy(pixels, source.pixels, static_cast<size_t>(width) * height * 2);
    // Without source flags, the zeroed flags from allocate stay.
    if (source.row_key_flags)
        std::memcpy(row_key_flags, source.row_key_flags, static_cast<size_t>(height));
    has_key = source.has_key;
}

void Image::transpose()
{
    if (!pixels)
        return;
    int32_t const w = width;
    int32_t const h = height;
    uint16_t const key = key_colour;
    uint8_t const keyed = has_key;
    // The old pixels are detached so that clear frees only the old row flags. The pixel buffer is
    // deleted by hand after the copy.
    uint16_t* old = pixels;
    pixels = nullptr;
    Image turned;
    turned.key_colour = key;
    if (!turned.allocate(h, w)) {
        platform_ops().buffer_delete(old);
        clear();
        std::puts("Out of memory");
        return;
    }
    // Pixel (x, y) moves to row x, column y of an image h wide. With w = 3 and h = 2, old index 1
    // * 3 + 1 = 4 becomes 1 * 2 + 1 = 3.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            turned.pixels[static_cast<size_t>(x) * h + y] = old[static_cast<size_t>(y) * w + x];
    platform_ops().buffer_delete(old);
    clear();
    // The new rows are the old columns: each gets its flag from its own pixels.
    for (int32_t y = 0; y < w && keyed; ++y) {
        uint16_t const* row = turned.pixels + static_cast<size_t>(y) * h;
        if (std::find(row, row + h, key) != row + h)
            turned.row_key_flags[y] = 1;
    }
    // The buffers move out of turned. Nulling them keeps turned's destructor from freeing them.
    pixels = turned.pixels;
    row_key_flags = turned.row_key_flags;
    turned.pixels = nullptr;
    turned.row_key_flags = nullptr;
    width = h;
    height = w;
    has_key = keyed;
}
