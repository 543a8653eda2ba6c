// Pixel-exact collision of two images placed on the screen. The game runs it
// many times a frame, so it visits every second column and row first and
// stops at the first pair of opaque pixels.
#include "gfx2d/image.h"

#include <algorithm>
#include <climits>

namespace {

// Clamps a 64-bit screen coordinate into the int32 range the test takes.
int32_t to_int32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// True when image `im`, drawn with its top-left at (ox, oy), has an opaque
// pixel under screen point (x, y). Points outside the picture (frame
// rectangles reaching past it) and pictures without pixels are transparent.
inline bool opaque_at(Image const& im, int64_t ox, int64_t oy, int64_t x, int64_t y)
{
    int64_t const px = x - ox;
    int64_t const py = y - oy;
    if (!im.pixels || px < 0 || py < 0 || px >= im.width || py >= im.height)
        return false;
    return im.pixels[py * im.width + px] != im.key_colour;
}

} // namespace

int32_t Image::overlap_pixels(int32_t ax, int32_t ay, Image const& b, int32_t bx, int32_t by, int32_t x0, int32_t x1,
                              int32_t y0, int32_t y1) const
{
    bool const a_keyed = has_key != 0;
    if (!a_keyed && !b.has_key)
        return 1;
    auto hit = [&](int64_t x, int64_t y) {
        if (a_keyed && !opaque_at(*this, ax, ay, x, y))
            return false;
        return opaque_at(b, bx, by, x, y);
    };
    // Even columns before odd ones, and within each the even rows first.
    for (int64_t column_phase = 0; column_phase < 2; ++column_phase)
        for (int64_t row_phase = 0; row_phase < 2; ++row_phase)
            for (int64_t x = static_cast<int64_t>(x0) + column_phase; x < x1; x += 2)
                for (int64_t y = static_cast<int64_t>(y0) + row_phase; y < y1; y += 2)
                    if (hit(x, y))
                        return 1;
    return 0;
}

int32_t Image::collides_at(int32_t ax, int32_t ay, Image const& b, int32_t bx, int32_t by) const
{
    int64_t const x1 = std::min<int64_t>(static_cast<int64_t>(bx) + b.width, static_cast<int64_t>(ax) + width);
    int64_t const x0 = std::max(ax, bx);
    if (x1 < x0)
        return 0;
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(by) + b.height, static_cast<int64_t>(ay) + height);
    int64_t const y0 = std::max(ay, by);
    if (y1 < y0)
        return 0;
    return overlap_pixels(ax, ay, b, bx, by, to_int32(x0), to_int32(x1), to_int32(y0), to_int32(y1));
}

int32_t Image::collides_rect(int32_t ax, int32_t ay, int32_t a_left, int32_t a_top, int32_t a_width, int32_t a_height,
                             Image const& b, int32_t bx, int32_t by, int32_t b_left, int32_t b_top, int32_t b_width,
                             int32_t b_height) const
{
    int64_t const x1 = std::min<int64_t>(static_cast<int64_t>(bx) + b_width, static_cast<int64_t>(ax) + a_width);
    int64_t const x0 = std::max(ax, bx);
    if (x1 < x0)
        return 0;
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(by) + b_height, static_cast<int64_t>(ay) + a_height);
    int64_t const y0 = std::max(ay, by);
    if (y1 < y0)
        return 0;
    return overlap_pixels(to_int32(static_cast<int64_t>(ax) - a_left), to_int32(static_cast<int64_t>(ay) - a_top), b,
                          to_int32(static_cast<int64_t>(bx) - b_left), to_int32(static_cast<int64_t>(by) - b_top),
                          to_int32(x0), to_int32(x1), to_int32(y0), to_int32(y1));
}
