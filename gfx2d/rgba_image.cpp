// RgbaImage buffers and the conversion of decoded pictures to Image.
#include "gfx2d/image.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

RgbaImage::~RgbaImage()
{
    reset();
}

void RgbaImage::reset()
{
    delete[] data;
    data = nullptr;
    width = 0;
    height = 0;
    capacity = 0;
}

// A buffer at least as large is kept and zeroed, so shrinking frees nothing: going from 100x100 to
// 50x50 keeps the 40000-byte block. 23171 x 23171 needs more than INT32_MAX bytes and is refused.
// On any failure the image is left empty and the old pixels are gone.
bool RgbaImage::resize(int32_t w, int32_t h)
{
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h * 4 > INT32_MAX) {
        reset();
        return false;
    }
    int32_t const bytes = w * h * 4;
    if (bytes > capacity) {
        delete[] data;
        data = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
        capacity = data ? bytes : 0;
        if (!data) {
            reset();
            return false;
        }
    }
    width = w;
    height = h;
    if (bytes > 0)
        std::memset(data, 0, static_cast<size_t>(bytes));
    return true;
}

void RgbaImage::double_size()
{
    if (!data || width == 0 || height == 0)
        return;
    int32_t const w = width;
    int32_t const h = height;
    if (static_cast<int64_t>(w) * h * 16 > INT32_MAX)
        return;
    // The old pixels are copied aside because resize zeroes the buffer it keeps. Each new pixel
    // then reads old pixel (x/2, y/2), so new (3, 5) takes old (1, 2). If resize fails, the image
    // is left empty.
    auto* old = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h * 4];
    if (!old)
        return;
    std::memcpy(old, data, static_cast<size_t>(w) * h * 4);
    if (!resize(w * 2, h * 2)) {
        delete[] old;
        return;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(data + (static_cast<size_t>(y) * width + x) * 4,
                        old + (static_cast<size_t>(y / 2) * w + x / 2) * 4, 4);
    delete[] old;
}

Image& Image::from_rgba(RgbaImage const& source, uint32_t key, ImageRect const* rect)
{
    key_colour = gfx_colour_to_rgb565(key);
    clear();
    ImageRect r { 0, source.width - 1, 0, source.height - 1 };
    if (rect) {
        r = *rect;
        // Only right and bottom are clamped to the picture; a left or top outside it is handled
        // pixel by pixel below.
        r.right = std::min(r.right, source.width - 1);
        r.bottom = std::min(r.bottom, source.height - 1);
    }
    int64_t const w = static_cast<int64_t>(r.right) - r.left + 1;
    int64_t const h = static_cast<int64_t>(r.bottom) - r.top + 1;
    if (w <= 0 || h <= 0 || !source.data) {
        // Nothing to convert: an empty image, without the key.
        key_colour = gfx_no_key_rgb565;
        return *this;
    }
    if (w > INT32_MAX || h > INT32_MAX || !allocate(static_cast<int32_t>(w), static_cast<int32_t>(h))) {
        std::puts("Out of memory");
        clear();
        return *this;
    }
    // A rectangle reaching outside the picture reads its first pixel there.
    int64_t const source_bytes = static_cast<int64_t>(source.width) * source.height * 4;
    uint16_t* out = pixels;
    for (int64_t y = r.top; y <= r.bottom; ++y) {
        bool key_in_row = false;
        for (int64_t x = r.left; x <= r.right; ++x) {
            int64_t offset = 4 * (x + static_cast<int64_t>(source.width) * y);
            // For example, left -2 in row 0 gives offset -8, which is read as offset 0.
            if (offset < 0 || offset + 4 > source_bytes)
                offset = 0;
            uint8_t const* p = source.data + offset;
            // Alpha 0 to 4 counts as transparent. Bytes 0, 1 and 2 give red, green and blue from
            // their top bits, so 255, 128, 0 becomes 0xFC00.
            if (p[3] > 4) {
                *out++ = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            } else {
                *out++ = key_colour;
                key_in_row = true;
            }
        }
        if (key_in_row) {
            row_key_flags[y - r.top] = 1;
            has_key = 1;
        }
    }
    // A picture with no transparent pixel ends with no key colour, whatever key was asked for.
    if (!has_key)
        key_colour = gfx_no_key_rgb565;
    return *this;
}

void Image::load_file(char const* name, int32_t key, ImageRect const* rect)
{
    clear();
    RgbaImage picture;
    // BMP is tried first, then PNG. If neither reads, the image stays as clear() left it.
    if (picture.read_bmp(name, key) || picture.read_png(name, key))
        from_rgba(picture, static_cast<uint32_t>(key), rect);
}

void Image::make_placeholder()
{
    RgbaImage marker;
    if (!marker.resize(14, 14))
        return;
    // Bytes 0, 0, 255 become pure blue, 0x001F, through from_rgba. Every pixel is opaque, so the
    // image ends with no key.
    for (int32_t i = 0; i < 14 * 14; ++i) {
        uint8_t* p = marker.data + i * 4;
        p[0] = 0;
        p[1] = 0;
        p[2] = 255;
        p[3] = 255;
    }
    auto white = [&](int32_t x, int32_t y) {
        if (x >= 0 && x < 14 && y >= 0 && y < 14)
            std::memset(marker.data + (y * 14 + x) * 4, 255, 4);
    };
    // From row 4 to row 9, one diagonal is drawn one pixel wide and the other two pixels wide.
    for (int32_t i = 4; i <= 9; ++i) {
        white(i, i);
        white(14 - i, i);
        white(15 - i, i);
    }
    from_rgba(marker, static_cast<uint32_t>(-1));
}
