// The BMP reader: 12- and 40-byte info headers, 1, 4, 8, 24 and 32 bits per
// pixel, bottom-up or top-down rows. Every field is read through a bounded
// cursor, so a truncated or lying file is refused before a pixel is written.
#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Little-endian reads that fail instead of running past the end.
struct ByteCursor {
    uint8_t const* data;
    size_t size;
    size_t pos = 0;

    bool skip(size_t n)
    {
        if (n > size - pos)
            return false;
        pos += n;
        return true;
    }
    bool u16(uint32_t& v)
    {
        if (size - pos < 2)
            return false;
        v = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (size - pos < 4)
            return false;
        v = data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) | (static_cast<uint32_t>(data[pos + 3]) << 24);
        pos += 4;
        return true;
    }
};

// No pixel depth indexes more than 256 palette entries.
constexpr uint32_t palette_room = 256;

int32_t decode(uint8_t const* data, size_t size, int32_t key, RgbaImage& out)
{
    ByteCursor in { data, size };
    uint32_t data_offset = 0, info_size = 0;
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return 0;
    if (!in.skip(2 + 4 + 2 + 2) || !in.u32(data_offset) || !in.u32(info_size))
        return 0;

    int64_t width = 0, height = 0;
    bool top_down = false;
    uint32_t bits = 0;
    if (info_size == 12) {
        uint32_t w = 0, h = 0, planes = 0;
        if (!in.u16(w) || !in.u16(h) || !in.u16(planes) || !in.u16(bits))
            return 0;
        width = w;
        height = h;
    } else if (info_size == 40) {
        uint32_t w = 0, h = 0, planes_bits = 0;
        if (!in.u32(w) || !in.u32(h) || !in.u32(planes_bits) || !in.skip(24))
            return 0;
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
        bits = planes_bits >> 16;
    } else {
        return 0;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return 0;
    if (width < 0)
        return 0;
    if (height < 0) {
        top_down = true;
        height = -height; // from int32, so exact in 64 bits
    }
    if (height > INT32_MAX)
        return 0;

    // The pixel rows start at the data offset, and the palette lies between
    // the headers and there. A 12-byte header's palette is 2^bits entries of
    // 3 bytes when there is room at all, so a 1-bit file (offset 32) keeps its
    // two colours. A 40-byte header's room holds 4-byte entries, at times more
    // than the depth can index (a 300-colour palette to a 24-bit picture) or
    // followed by a gap; only the entries an index can reach are kept.
    uint32_t const headers_end = 14 + info_size;
    if (data_offset > size)
        return 0;
    uint32_t const room = data_offset > headers_end ? data_offset - headers_end : 0;
    uint8_t palette[palette_room][3] = {};
    uint32_t entries = 0;
    uint32_t palette_end = headers_end;
    bool const indexed = bits <= 8;
    if (info_size == 12 && room > 0) {
        if (!indexed)
            return 0; // 2^24 or 2^32 entries: no room for such a palette
        entries = 1u << bits;
        palette_end += entries * 3;
        if (palette_end > size)
            return 0;
        for (uint32_t i = 0; i < entries; ++i)
            std::memcpy(palette[i], data + headers_end + i * 3, 3);
    } else if (info_size == 40 && indexed) {
        entries = std::min(room / 4, 1u << bits);
        for (uint32_t i = 0; i < entries; ++i)
            std::memcpy(palette[i], data + headers_end + i * 4, 3);
    }
    if (indexed && entries == 0)
        return 0; // indices with nothing to look them up in

    // An offset short of the headers and palette has always been read as if
    // it pointed right behind them; files written that way keep loading.
    uint32_t const pixels_at = std::max(data_offset, palette_end);
    int64_t const row_size = ((bits * width + 31) / 32) * 4;
    if (width * height > INT32_MAX / 4 || row_size * height > static_cast<int64_t>(size - pixels_at))
        return 0;
    uint8_t const* const pixel_data = data + pixels_at;
    if (!out.resize(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return 0;

    int32_t const w = static_cast<int32_t>(width);
    int32_t const h = static_cast<int32_t>(height);
    if (w == 0)
        return 1; // no pixels, however many empty rows the header claims
    for (int32_t y = 0; y < h; ++y) {
        uint8_t const* row = pixel_data + (top_down ? y : h - 1 - y) * row_size;
        uint8_t* p = out.data + static_cast<size_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x, p += 4) {
            uint8_t const* bgr;
            if (indexed) {
                uint32_t index;
                if (bits == 1)
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                else if (bits == 4)
                    index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                else
                    index = row[x];
                if (index >= entries)
                    return 0; // an index beyond the palette the file gave
                bgr = palette[index];
            } else {
                bgr = row + static_cast<size_t>(x) * (bits / 8);
            }
            p[0] = bgr[2];
            p[1] = bgr[1];
            p[2] = bgr[0];
            p[3] = 255;
            if (key != -1 && (p[0] | p[1] << 8 | p[2] << 16) == key)
                p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    return 1;
}

} // namespace

int32_t gfx_decode_bmp(uint8_t const* data, size_t size, int32_t key, RgbaImage& out)
{
    if (data && decode(data, size, key, out))
        return 1;
    out.reset();
    return 0;
}

int32_t RgbaImage::read_bmp(char const* name, int32_t key)
{
    PictureSource source;
    if (!source.open(name)) {
        reset();
        return 0;
    }
    return gfx_decode_bmp(source.data, source.size, key, *this);
}
