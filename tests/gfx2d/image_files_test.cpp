// Picture files: every BMP variant and PNG colour type the readers accept,
// written here by small writers of the test's own (and libpng), refusals of
// malformed files, from_rgba, and the writers read back.
#include "files/file_mem.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"
#include "gfx2d/png_file.h"
#include "gfx2d/render_target.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "tests/support/address_space_limit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;
using Rgba = std::array<uint8_t, 4>;

// Appends the low byte, then the high byte: BMP header fields are little-endian.
void le16(Bytes& b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// Two 16-bit halves, low half first, giving four bytes least significant first.
void le32(Bytes& b, uint32_t v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// A BMP of the test's own: picture rows top first, either indices into
// `palette` (bits 1, 4, 8) or colours (24, 32). A palette may come with
// direct colours too, and `gap` bytes of junk may follow it.
struct BmpSpec {
    // 12 writes the short header with 16-bit width and height and 3-byte palette entries; 40
    // writes 32-bit sizes and 4-byte entries.
    int info_size = 40; // 12 or 40
    int bits = 24;
    int width = 0;
    int height = 0;
    // Written as a negative height in the 40-byte header; the rows are then stored top row first.
    bool top_down = false;
    std::vector<Rgb> palette; // R, G, B
    // Bytes of 0xEE between the palette and the pixels. The data offset counts them, so rows read
    // from right after the palette would be junk.
    int gap = 0;
    // Palette indices, used only when bits is 8 or less; colour is used above that.
    std::vector<std::vector<int>> index;  // [row][x]
    std::vector<std::vector<Rgb>> colour; // [row][x]
};

// A row is bits times width rounded up to whole 32-bit words: 1 bit at 9 wide is 9 bits, one word,
// 4 bytes; 24 bits at 3 wide is 72 bits, three words, 12 bytes.
Bytes make_bmp(BmpSpec const& s)
{
    int const row_size = ((s.bits * s.width + 31) / 32) * 4;
    int const entry = s.info_size == 12 ? 3 : 4;
    // The data offset: 14 bytes of file header, the info header, every palette entry and the gap.
    uint32_t const offset = 14 + s.info_size + static_cast<uint32_t>(s.palette.size()) * entry + s.gap;
    Bytes b { 'B', 'M' };
    le32(b, offset + row_size * s.height);
    le32(b, 0);
    le32(b, offset);
    le32(b, s.info_size);
    if (s.info_size == 12) {
        le16(b, s.width);
        le16(b, s.height);
        le16(b, 1);
        le16(b, s.bits);
    } else {
        le32(b, s.width);
        le32(b, static_cast<uint32_t>(s.top_down ? -s.height : s.height));
        le16(b, 1);
        le16(b, s.bits);
        // The six fields after the bit count are all zero but the fifth, the number of palette
        // entries used, so a 300-entry palette is announced as 300.
        for (int i = 0; i < 6; ++i)
            le32(b, i == 4 ? static_cast<uint32_t>(s.palette.size()) : 0);
    }
    // Entries go out blue, green, red, with a zero fourth byte only in the 4-byte form.
    for (Rgb const& c : s.palette) {
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        if (entry == 4)
            b.push_back(0);
    }
    b.insert(b.end(), s.gap, 0xEE);
    for (int i = 0; i < s.height; ++i) {
        // Unless top_down, the first row in the file is the picture's bottom row.
        int const y = s.top_down ? i : s.height - 1 - i;
        Bytes row(row_size, 0);
        for (int x = 0; x < s.width; ++x) {
            if (s.bits <= 8) {
                int const v = s.index[y][x];
                // Indices fill each byte from its top bit: at 4 bits, x = 0 shifts by 4 into the
                // high nibble and x = 1 by 0 into the low one.
                int const bit = x * s.bits; // pixels fill bytes from the top bit down
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
            } else {
                Rgb const& c = s.colour[y][x];
                // Direct colours go blue, green, red at byte x * bits / 8, so 3 or 4 bytes a
                // pixel.
                int const at = x * s.bits / 8;
                row[at] = c[2];
                row[at + 1] = c[1];
                row[at + 2] = c[0];
                if (s.bits == 32)
                    row[at + 3] = 0x5A; // ignored by the reader
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// One RGBA entry per pixel, row by row, so whole pictures compare in one EXPECT_EQ and a mismatch
// prints the pixels.
std::vector<Rgba> pixels_of(RgbaImage const& im)
{
    std::vector<Rgba> out;
    for (int i = 0; i < im.width * im.height; ++i)
        out.push_back({ im.data[i * 4], im.data[i * 4 + 1], im.data[i * 4 + 2], im.data[i * 4 + 3] });
    return out;
}

// The expected decode of a spec: palette lookups or colours, alpha 255.
std::vector<Rgba> expected_of(BmpSpec const& s)
{
    std::vector<Rgba> out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Indexed pixels are looked up in the spec's own palette, so a decode matches only if
            // both the bit unpacking and the palette lookup are right.
            Rgb const c = s.bits <= 8 ? s.palette[s.index[y][x]] : s.colour[y][x];
            out.push_back({ c[0], c[1], c[2], 255 });
        }
    return out;
}

// A palette of all 2^bits entries, with indices (x * 5 + y * 3 + 1) mod 2^bits, so neighbours
// differ. At 8 bits, x = 2, y = 1 uses entry 14, which is (99, 241, 42).
BmpSpec indexed(int info_size, int bits, int width, int height)
{
    BmpSpec s;
    s.info_size = info_size;
    s.bits = bits;
    s.width = width;
    s.height = height;
    int const colours = 1 << bits;
    for (int i = 0; i < colours; ++i)
        s.palette.push_back(
            { static_cast<uint8_t>(i * 7 + 1), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3) });
    s.index.assign(height, std::vector<int>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.index[y][x] = (x * 5 + y * 3 + 1) % colours;
    return s;
}

// Colours change with both x and y: x = 1, y = 1 is (41, 52, 4).
BmpSpec direct(int info_size, int bits, int width, int height, bool top_down = false)
{
    BmpSpec s;
    s.info_size = info_size;
    s.bits = bits;
    s.width = width;
    s.height = height;
    s.top_down = top_down;
    s.colour.assign(height, std::vector<Rgb>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.colour[y][x] = { static_cast<uint8_t>(x * 40 + 1), static_cast<uint8_t>(y * 50 + 2),
                               static_cast<uint8_t>(x * y + 3) };
    return s;
}

// Each case overwrites the same file. Key -1 turns no pixel transparent, which is why expected_of
// gives alpha 255 throughout.
TEST(BmpReader, EveryAcceptedVariant)
{
    TempDir dir;
    struct Case {
        char const* name;
        BmpSpec spec;
    };
    Case const cases[] = {
        { "40-byte 1 bit, 9 wide (two bytes a row, padded to 4)", indexed(40, 1, 9, 3) },
        { "40-byte 4 bits, 4 wide (4-byte rows)", indexed(40, 4, 4, 2) },
        { "40-byte 4 bits, odd width", indexed(40, 4, 5, 3) },
        { "40-byte 8 bits", indexed(40, 8, 3, 2) },
        { "40-byte 24 bits, 3 wide (12-byte rows)", direct(40, 24, 3, 2) },
        { "40-byte 32 bits, 5 wide (20-byte rows)", direct(40, 32, 5, 2) },
        { "40-byte 24 bits top-down", direct(40, 24, 4, 3, true) },
        { "40-byte 32 bits top-down", direct(40, 32, 2, 3, true) },
        { "12-byte 1 bit", indexed(12, 1, 10, 2) },
        { "12-byte 4 bits", indexed(12, 4, 3, 3) },
        { "12-byte 8 bits", indexed(12, 8, 2, 2) },
        { "12-byte 24 bits", direct(12, 24, 3, 2) },
        { "12-byte 32 bits", direct(12, 32, 2, 2) },
    };
    for (Case const& c : cases) {
        std::string const path = dir.file("picture.bmp");
        write_file(path, make_bmp(c.spec));
        RgbaImage im;
        ASSERT_EQ(im.read_bmp(path.c_str(), -1), 1) << c.name;
        EXPECT_EQ(im.width, c.spec.width) << c.name;
        EXPECT_EQ(im.height, c.spec.height) << c.name;
        EXPECT_EQ(pixels_of(im), expected_of(c.spec)) << c.name;
    }
}

// Palette areas as writers leave them: more entries than the depth indexes,
// a palette to a direct-colour picture, junk between palette and pixels. The
// rows are read from the data offset; odd widths put padding on every row.
TEST(BmpReader, PixelsStartAtTheDataOffsetWhateverThePaletteAreaHolds)
{
    // Entry i is (i mod 256, 0x40 + i / 256, 0x99): entries past 255 differ.
    auto ramp = [](int entries) {
        // Entries 256 to 299 repeat the red of 0 to 43 but have green 0x41, so rows read from the
        // wrong place show.
        std::vector<Rgb> palette;
        for (int i = 0; i < entries; ++i)
            palette.push_back({ static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>(0x40 | i >> 8), 0x99 });
        return palette;
    };
    BmpSpec eight = indexed(40, 8, 3, 2);
    eight.index = { { 0, 255, 7 }, { 128, 1, 254 } };
    // Each pixel is the ramp entry of its index: index 255 gives (255, 0x40, 0x99), that is (255,
    // 64, 153).
    std::vector<Rgba> const eight_pixels = {
        { 0, 64, 153, 255 },   { 255, 64, 153, 255 }, { 7, 64, 153, 255 },
        { 128, 64, 153, 255 }, { 1, 64, 153, 255 },   { 254, 64, 153, 255 },
    };
    // 100 junk bytes after 256 entries: the pixels must come from the data offset, not from the
    // end of the palette.
    BmpSpec gap_after_palette = eight;
    gap_after_palette.palette = ramp(256);
    gap_after_palette.gap = 100;
    // 300 entries announced and written; the indices reach only 255, yet the rows start 44 entries
    // past where a 256-entry palette would end.
    BmpSpec oversized_palette = eight;
    oversized_palette.palette = ramp(300);

    // A palette in front of 24-bit data: the pixels are direct colours and must not be looked up
    // in it.
    BmpSpec unused_palette = direct(40, 24, 3, 2);
    unused_palette.palette = ramp(300);
    unused_palette.colour
        = { { { 1, 2, 3 }, { 250, 128, 0 }, { 9, 9, 9 } }, { { 0, 0, 0 }, { 255, 255, 255 }, { 17, 34, 51 } } };
    std::vector<Rgba> const direct_pixels = {
        { 1, 2, 3, 255 }, { 250, 128, 0, 255 },   { 9, 9, 9, 255 },
        { 0, 0, 0, 255 }, { 255, 255, 255, 255 }, { 17, 34, 51, 255 },
    };

    // 12-byte header, 1 bit, 5 wide: one byte of pixels a row padded to 4, with 3-byte entries and
    // 6 junk bytes before the rows.
    BmpSpec os2_gap = indexed(12, 1, 5, 2);
    os2_gap.palette = { { 10, 20, 30 }, { 200, 100, 50 } };
    os2_gap.index = { { 1, 0, 1, 1, 0 }, { 0, 1, 0, 0, 1 } };
    os2_gap.gap = 6;
    Rgba const o { 10, 20, 30, 255 }, l { 200, 100, 50, 255 };
    // Row 0's indices 1, 0, 1, 1, 0 give l, o, l, l, o; row 1's 0, 1, 0, 0, 1 give o, l, o, o, l.
    std::vector<Rgba> const os2_pixels = { l, o, l, l, o, o, l, o, o, l };

    struct Case {
        char const* name;
        BmpSpec spec;
        std::vector<Rgba> pixels;
    };
    Case const cases[] = {
        { "8 bits, 100 bytes between a 256-entry palette and the pixels", gap_after_palette, eight_pixels },
        { "8 bits, 300-entry palette", oversized_palette, eight_pixels },
        { "24 bits, unused 300-entry palette", unused_palette, direct_pixels },
        { "12-byte header, 1 bit, 6 bytes between palette and pixels", os2_gap, os2_pixels },
    };
    for (Case const& c : cases) {
        Bytes const bytes = make_bmp(c.spec);
        RgbaImage im;
        // Decoded straight from memory, with key -1.
        ASSERT_EQ(gfx_decode_bmp(bytes.data(), bytes.size(), -1, im), 1) << c.name;
        EXPECT_EQ(im.width, c.spec.width) << c.name;
        EXPECT_EQ(im.height, 2) << c.name;
        EXPECT_EQ(pixels_of(im), c.pixels) << c.name;
    }
}

// A BMP held in a memory block is published and read through the name file_mem_make_name writes
// for its size and handle, just as a file name is read.
TEST(BmpReader, MemoryNamesAndTheKeyColour)
{
    BmpSpec spec = direct(40, 24, 2, 1);
    spec.colour[0][1] = { 255, 0, 128 };
    Bytes bytes = make_bmp(spec);
    auto* block = new uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(bytes.size()));
    char name[32];
    file_mem_make_name(name, static_cast<int32_t>(bytes.size()), handle);
    RgbaImage im;
    ASSERT_EQ(im.read_bmp(name, 0x8000FF), 1);
    // Key 0x8000FF matches the (255, 0, 128) pixel, which comes back all zero; the other pixel is
    // direct's (1, 2, 3).
    std::vector<Rgba> const expected = { { 1, 2, 3, 255 }, { 0, 0, 0, 0 } };
    EXPECT_EQ(pixels_of(im), expected);
    // The handle is withdrawn once the read is done.
    file_mem_withdraw(handle);
}

// A data offset that points into the headers or the palette they announce
// has always been read as if it pointed right behind them: such files keep
// their pictures.
TEST(BmpReader, OffsetsShortOfThePaletteReadAsIfRightBehindIt)
{
    // Overwrites the 4-byte data offset at bytes 10 to 13, little-endian.
    auto with_offset = [](Bytes b, uint32_t offset) {
        for (int i = 0; i < 4; ++i)
            b[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        return b;
    };
    // 256 entries of (7, 8, 9) except entry 1, so indices 0 and 1 decode to a and b.
    BmpSpec os2_eight = indexed(12, 8, 2, 2);
    os2_eight.palette.assign(256, { 7, 8, 9 });
    os2_eight.palette[1] = { 40, 50, 60 };
    os2_eight.index = { { 0, 1 }, { 1, 0 } };
    Rgba const a { 7, 8, 9, 255 }, b { 40, 50, 60, 255 };

    BmpSpec direct24 = direct(40, 24, 2, 1);
    direct24.colour = { { { 1, 2, 3 }, { 4, 5, 6 } } };
    BmpSpec os2_direct = direct(12, 24, 2, 1);
    os2_direct.colour = direct24.colour;
    std::vector<Rgba> const direct_pixels = { { 1, 2, 3, 255 }, { 4, 5, 6, 255 } };

    // 40 lies inside the 54 header bytes of a file with a 40-byte header, and 20 inside the 26 of
    // a 12-byte one. 26 + 300 lies inside a 256-entry palette of 3-byte entries, which ends at 26
    // + 768. Each is read as if the rows followed what the headers announce.
    struct Case {
        char const* name;
        Bytes bytes;
        std::vector<Rgba> pixels;
    };
    Case const cases[] = {
        { "inside the 40-byte header", with_offset(make_bmp(direct24), 40), direct_pixels },
        { "inside the 12-byte header", with_offset(make_bmp(os2_direct), 20), direct_pixels },
        { "inside the 12-byte header's palette", with_offset(make_bmp(os2_eight), 26 + 300), { a, b, b, a } },
    };
    for (Case const& c : cases) {
        RgbaImage im;
        ASSERT_EQ(gfx_decode_bmp(c.bytes.data(), c.bytes.size(), -1, im), 1) << c.name;
        EXPECT_EQ(pixels_of(im), c.pixels) << c.name;
    }
}

TEST(BmpReader, RefusesMalformedFilesAndEmptiesTheTarget)
{
    // Copies patch over a copy of b from byte at on, leaving the rest as it was.
    auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> patch) {
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // good is 54 header bytes and two 12-byte rows, 78 in all; good8 adds 256 four-byte entries
    // and two 4-byte rows, 1086 in all.
    Bytes const good = make_bmp(direct(40, 24, 3, 2));
    Bytes const good8 = make_bmp(indexed(40, 8, 3, 2));
    Bytes truncated = good;
    truncated.pop_back();
    // Cut at byte 30, inside the 40-byte info header.
    Bytes header_only(good.begin(), good.begin() + 30);
    // Bytes 28 and 29 hold the bit count, and byte 14 starts the info header's size.
    Bytes sixteen = with(good, 28, { 16, 0 });
    Bytes big_header = with(good, 14, { 108, 0, 0, 0 });
    Bytes not_bm = with(good, 0, { 'B', 'A' });
    // Data offset claiming a 2000-byte palette in a file of 1086 bytes.
    Bytes long_palette = with(good8, 10, { 0x00, 0x08, 0, 0 });
    // good8's palette runs from byte 54 to 1078, so the 600-byte cut below ends inside it.
    Bytes offset_past_end = with(good, 10, { 79, 0, 0, 0 }); // the file has 78 bytes
    // The palette's room would reach past the end of a file cut short.
    Bytes palette_past_end(good8.begin(), good8.begin() + 600);
    // A 24-bit picture behind 300 palette entries and 8 junk bytes, one byte short at the end.
    BmpSpec padded = direct(40, 24, 3, 2);
    padded.palette.resize(300);
    padded.gap = 8;
    Bytes short_behind_palette = make_bmp(padded);
    short_behind_palette.pop_back();
    // Bytes 22 to 25 hold the height and 18 to 21 the width, little-endian. 0x7FFFFFFF is 2^31 -
    // 1, and 0x80000000 is -2^31, a top-down height with no positive counterpart.
    Bytes height_max = with(good, 22, { 0xFF, 0xFF, 0xFF, 0x7F });
    Bytes height_min = with(good, 22, { 0x00, 0x00, 0x00, 0x80 });
    Bytes width_negative = with(good, 18, { 0xFD, 0xFF, 0xFF, 0xFF });
    Bytes width_huge = with(good, 18, { 0xFF, 0xFF, 0xFF, 0x7F });
    // 8-bit data whose offset leaves no room for a palette.
    Bytes no_palette = with(good8, 10, { 54, 0, 0, 0 });
    // An index beyond the four palette entries the file gives.
    BmpSpec small = indexed(40, 8, 2, 1);
    // 2 x 1 at 8 bits: the row is index 0, index 1 and two padding bytes, so size - 3 is pixel 1.
    small.palette.resize(4);
    small.index[0][1] = 3;
    Bytes beyond = make_bmp(small);
    beyond.back() = 0;             // padding
    beyond[beyond.size() - 3] = 9; // pixel 1 -> entry 9
    // A 12-byte header over 24-bit pixels, with an offset of 100 that leaves room where a palette
    // would be.
    BmpSpec os2 = direct(12, 24, 2, 1);
    Bytes os2_palette = with(make_bmp(os2), 10, { 100, 0, 0, 0 }); // 12-byte header, 24 bits, "palette"

    struct Case {
        char const* name;
        Bytes bytes;
    };
    Case const cases[] = {
        { "truncated pixels", truncated },
        { "headers only", header_only },
        { "16 bits", sixteen },
        { "108-byte header", big_header },
        { "not BM", not_bm },
        { "palette larger than the file", long_palette },
        { "data offset past the end", offset_past_end },
        { "data offset past the end of a file cut inside its palette", palette_past_end },
        { "rows short behind a 300-entry palette and a gap", short_behind_palette },
        { "height 2^31-1", height_max },
        { "height -2^31", height_min },
        { "negative width", width_negative },
        { "width 2^31-1", width_huge },
        { "indices without palette", no_palette },
        { "index beyond palette", beyond },
        { "12-byte header with a 24-bit palette", os2_palette },
        { "empty", {} },
    };
    // The target starts at 2 x 2, so each refusal must be seen to empty it: no size, no data and
    // no capacity kept.
    for (Case const& c : cases) {
        RgbaImage im;
        ASSERT_TRUE(im.resize(2, 2));
        EXPECT_EQ(gfx_decode_bmp(c.bytes.data(), c.bytes.size(), -1, im), 0) << c.name;
        EXPECT_EQ(im.width, 0) << c.name;
        EXPECT_EQ(im.height, 0) << c.name;
        EXPECT_EQ(im.data, nullptr) << c.name;
        EXPECT_EQ(im.capacity, 0) << c.name;
    }
    RgbaImage missing;
    EXPECT_EQ(missing.read_bmp("/nonexistent/picture.bmp", -1), 0);
    // Zero width and a height of 2^31 - 1: no pixel data is needed, and the
    // empty rows are not walked one by one.
    Bytes const no_columns = with(with(good, 18, { 0, 0, 0, 0 }), 22, { 0xFF, 0xFF, 0xFF, 0x7F });
    // Zero width over 2^31 - 1 rows decodes, since a row of no pixels takes no bytes.
    RgbaImage empty;
    EXPECT_EQ(gfx_decode_bmp(no_columns.data(), no_columns.size(), -1, empty), 1);
    EXPECT_EQ(empty.width, 0);
}

// PNG files written with libpng: colour type, bit depth, rows of samples
// (already packed for depths below 8), optional palette and tRNS.
struct PngSpec {
    // Rows are given already packed at the spec's depth; palette, tRNS and interlacing are set
    // afterwards by field.
    PngSpec(int type, int bit_depth, int w, int h, std::vector<Bytes> sample_rows)
        : colour_type(type)
        , depth(bit_depth)
        , width(w)
        , height(h)
        , rows(std::move(sample_rows))
    {
    }
    int colour_type;
    int depth;
    int width;
    int height;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    // Alphas for palette entries from the first on; entries past the list stay opaque, as the
    // palette tRNS case shows.
    Bytes trns_alpha; // palette alphas
    // Together with trns_value, marks one grey or RGB value as transparent.
    bool trns_colour = false;
    png_color_16 trns_value {};
    bool interlaced = false;
};

// Writes through libpng into memory. A libpng error longjmps back to the setjmp, which frees the
// structs and returns no bytes, so callers check for an empty result.
Bytes make_png(PngSpec const& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Each write appends to out, reached through the io pointer; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colour_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are written only when the spec has them.
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns_alpha.empty())
        png_set_tRNS(png, info, s.trns_alpha.data(), static_cast<int>(s.trns_alpha.size()), nullptr);
    if (s.trns_colour)
        png_set_tRNS(png, info, nullptr, 0, &s.trns_value);
    png_write_info(png, info);
    // png_write_image takes non-const row pointers, hence the const_cast over the spec's rows.
    std::vector<png_bytep> rows;
    for (Bytes const& r : s.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// key is passed to read_png; expected is checked only when result is 1.
struct PngCase {
    char const* name;
    PngSpec spec;
    int32_t key;
    int32_t result;
    std::vector<Rgba> expected;
};

std::vector<PngCase> png_cases()
{
    std::vector<PngCase> cases;
    // Grey at 1, 2 and 4 bits is scaled to 8 bits: v * 255, v * 85, v * 17.
    cases.push_back({ "grey 1 bit",
                      { PNG_COLOR_TYPE_GRAY, 1, 3, 1, { { 0xA0 } } },
                      -1,
                      1,
                      { { 255, 255, 255, 255 }, { 0, 0, 0, 255 }, { 255, 255, 255, 255 } } });
    // 0x1B is 00 01 10 11: values 0, 1, 2, 3, times 85.
    cases.push_back({ "grey 2 bits",
                      { PNG_COLOR_TYPE_GRAY, 2, 4, 1, { { 0x1B } } },
                      -1,
                      1,
                      { { 0, 0, 0, 255 }, { 85, 85, 85, 255 }, { 170, 170, 170, 255 }, { 255, 255, 255, 255 } } });
    // 0x3C 0x90 holds 3, 12 and 9, then a padding nibble; times 17 they give 51, 204 and 153.
    cases.push_back({ "grey 4 bits",
                      { PNG_COLOR_TYPE_GRAY, 4, 3, 1, { { 0x3C, 0x90 } } },
                      -1,
                      1,
                      { { 51, 51, 51, 255 }, { 204, 204, 204, 255 }, { 153, 153, 153, 255 } } });
    // Key 0x000000 would match black, yet the black pixel stays opaque.
    cases.push_back({ "grey 8 bits ignores the key",
                      { PNG_COLOR_TYPE_GRAY, 8, 2, 2, { { 0, 128 }, { 255, 7 } } },
                      0x000000,
                      1,
                      { { 0, 0, 0, 255 }, { 128, 128, 128, 255 }, { 255, 255, 255, 255 }, { 7, 7, 7, 255 } } });
    // 0x12FF and 0xAB01 keep only 0x12 and 0xAB.
    cases.push_back({ "grey 16 bits keeps the high byte",
                      { PNG_COLOR_TYPE_GRAY, 16, 2, 1, { { 0x12, 0xFF, 0xAB, 0x01 } } },
                      -1,
                      1,
                      { { 0x12, 0x12, 0x12, 255 }, { 0xAB, 0xAB, 0xAB, 255 } } });
    cases.push_back(
        { "grey with alpha is refused", { PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, 1, { { 9, 200 } } }, -1, 0, {} });
    {
        // A grey tRNS value is refused just as an alpha channel is.
        PngSpec grey_trns { PNG_COLOR_TYPE_GRAY, 8, 1, 1, { { 5 } } };
        grey_trns.trns_colour = true;
        grey_trns.trns_value.gray = 5;
        cases.push_back({ "grey with tRNS becomes grey-alpha: refused", grey_trns, -1, 0, {} });
    }
    // 0x8000FF names (255, 0, 128), whose pixel comes back all zero; (1, 2, 3) is untouched.
    cases.push_back({ "RGB 8 bits with the key",
                      { PNG_COLOR_TYPE_RGB, 8, 2, 1, { { 255, 0, 128, 1, 2, 3 } } },
                      0x8000FF,
                      1,
                      { { 0, 0, 0, 0 }, { 1, 2, 3, 255 } } });
    cases.push_back({ "RGB 16 bits",
                      { PNG_COLOR_TYPE_RGB, 16, 1, 1, { { 0x10, 0xEE, 0x20, 0xEE, 0x30, 0xEE } } },
                      -1,
                      1,
                      { { 0x10, 0x20, 0x30, 255 } } });
    // With an alpha channel the key does not apply: (255, 0, 128) keeps alpha 255.
    cases.push_back({ "RGBA 8 bits ignores the key",
                      { PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, { { 255, 0, 128, 255, 4, 5, 6, 7 } } },
                      0x8000FF,
                      1,
                      { { 255, 0, 128, 255 }, { 4, 5, 6, 7 } } });
    cases.push_back({ "RGBA 16 bits",
                      { PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, { { 1, 0, 2, 0, 3, 0, 4, 0 } } },
                      -1,
                      1,
                      { { 1, 2, 3, 4 } } });
    {
        PngSpec pal { PNG_COLOR_TYPE_PALETTE, 2, 3, 1, { { 0x24 } } }; // indices 0, 2, 1
        pal.palette = { { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } };
        cases.push_back(
            { "palette 2 bits", pal, -1, 1, { { 10, 20, 30, 255 }, { 70, 80, 90, 255 }, { 40, 50, 60, 255 } } });
        // One byte per index at 8 bits: 2, 2, 0. Key 0x5A5046 has red 0x46, green 0x50 and blue
        // 0x5A, which is entry 2, (70, 80, 90), so both entry-2 pixels come back all zero.
        PngSpec pal8 = pal;
        pal8.depth = 8;
        pal8.rows = { { 2, 2, 0 } };
        cases.push_back({ "palette 8 bits with the key",
                          pal8,
                          0x5A5046,
                          1,
                          { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 10, 20, 30, 255 } } });
        // 0x40 is 0100 0000: indices 0 and 1.
        PngSpec pal1 { PNG_COLOR_TYPE_PALETTE, 1, 2, 1, { { 0x40 } } };
        pal1.palette = { { 1, 1, 1 }, { 2, 2, 2 } };
        cases.push_back({ "palette 1 bit", pal1, -1, 1, { { 1, 1, 1, 255 }, { 2, 2, 2, 255 } } });
        // 0x10 holds index 1 then index 0, so (8, 8, 8) comes first.
        PngSpec pal4 { PNG_COLOR_TYPE_PALETTE, 4, 2, 1, { { 0x10 } } };
        pal4.palette = { { 9, 9, 9 }, { 8, 8, 8 } };
        cases.push_back({ "palette 4 bits", pal4, -1, 1, { { 8, 8, 8, 255 }, { 9, 9, 9, 255 } } });
        // Alphas 0 and 128 cover entries 0 and 1 only. The two entry-2 pixels stay opaque, and
        // entry 0's pixel keeps its colour with alpha 0.
        PngSpec trns = pal8;
        trns.trns_alpha = { 0, 128 };
        cases.push_back({ "palette with tRNS becomes RGBA",
                          trns,
                          -1,
                          1,
                          { { 70, 80, 90, 255 }, { 70, 80, 90, 255 }, { 10, 20, 30, 0 } } });
    }
    {
        // The transparent value (4, 5, 6) matches the second pixel, which keeps its colour with
        // alpha 0.
        PngSpec rgb_trns { PNG_COLOR_TYPE_RGB, 8, 2, 1, { { 1, 2, 3, 4, 5, 6 } } };
        rgb_trns.trns_colour = true;
        rgb_trns.trns_value.red = 4;
        rgb_trns.trns_value.green = 5;
        rgb_trns.trns_value.blue = 6;
        cases.push_back({ "RGB with tRNS becomes RGBA", rgb_trns, -1, 1, { { 1, 2, 3, 255 }, { 4, 5, 6, 0 } } });
    }
    {
        // Every sample differs, so a pixel the interlace passes put in the wrong place would show.
        PngSpec inter { PNG_COLOR_TYPE_RGB, 8, 3, 3, {} };
        std::vector<Rgba> expected;
        for (int y = 0; y < 3; ++y) {
            Bytes row;
            for (int x = 0; x < 3; ++x) {
                uint8_t const v = static_cast<uint8_t>(y * 3 + x);
                row.insert(row.end(), { v, static_cast<uint8_t>(v + 100), static_cast<uint8_t>(v + 200) });
                expected.push_back({ v, static_cast<uint8_t>(v + 100), static_cast<uint8_t>(v + 200), 255 });
            }
            inter.rows.push_back(row);
        }
        inter.interlaced = true;
        cases.push_back({ "interlaced RGB", inter, -1, 1, expected });
    }
    return cases;
}

// Standard output is captured: a read must print nothing, whether it succeeds or is refused.
TEST(PngReader, EveryColourType)
{
    TempDir dir;
    for (PngCase const& c : png_cases()) {
        Bytes const bytes = make_png(c.spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        std::string const path = dir.file("picture.png");
        write_file(path, bytes);
        RgbaImage im;
        testing::internal::CaptureStdout();
        int32_t const result = im.read_png(path.c_str(), c.key);
        std::string const printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        if (c.result == 1) {
            EXPECT_EQ(pixels_of(im), c.expected) << c.name;
        } else {
            // A refused read leaves the target without data.
            EXPECT_EQ(im.data, nullptr) << c.name;
        }
    }
}

// Samples vary with position, so there is real pixel data to cut into.
TEST(PngReader, TruncatedFilesFailAndLeaveTheTargetAlone)
{
    PngSpec spec { PNG_COLOR_TYPE_RGB, 8, 40, 40, {} };
    for (int y = 0; y < 40; ++y) {
        Bytes row(120);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 31 + y * 17);
        spec.rows.push_back(row);
    }
    Bytes const full = make_png(spec);
    RgbaImage im;
    ASSERT_EQ(gfx_decode_png(full.data(), full.size(), "p", -1, im), 1);
    ASSERT_EQ(im.width, 40);
    // Cuts at 0 bytes; at 8, the signature alone; at 33, the signature and the 25-byte IHDR chunk;
    // at half; and 13 short of the end, the 12-byte IEND chunk and one byte more.
    for (size_t cut : { size_t { 0 }, size_t { 8 }, size_t { 33 }, full.size() / 2, full.size() - 13 }) {
        // Unlike the BMP decoder, a failed PNG decode leaves the target's size and first byte as
        // they were.
        RgbaImage kept;
        ASSERT_TRUE(kept.resize(1, 1));
        kept.data[0] = 42;
        EXPECT_EQ(gfx_decode_png(full.data(), cut, "p", -1, kept), 0) << cut;
        EXPECT_EQ(kept.width, 1);
        EXPECT_EQ(kept.data[0], 42);
    }
    // A header claiming 30000 x 30000 over a few hundred bytes is refused
    // before anything of that size is allocated.
    Bytes huge = full;
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x75;
    huge[19] = 0x30;
    huge[20] = 0;
    huge[21] = 0;
    huge[22] = 0x75;
    huge[23] = 0x30;
    // The CRC covers the chunk type and its 13 data bytes, bytes 12 to 28, and goes big-endian
    // into 29 to 32. The chunk stays sound and only the size is wrong.
    uLong crc = crc32(0, huge.data() + 12, 17);
    huge[29] = crc >> 24;
    huge[30] = crc >> 16;
    huge[31] = crc >> 8;
    huge[32] = crc;
    // im still holds the 40 x 40 picture decoded above.
    EXPECT_EQ(gfx_decode_png(huge.data(), huge.size(), "p", -1, im), 0);
    EXPECT_EQ(im.read_png("/nonexistent/x.png", -1), 0);
}

// A PNG whose header declares width x height of 8-bit grey pixels, followed
// by an IDAT chunk of `data` zero bytes: as much data as deflate needs to
// hold the rows, so only the size itself can refuse it.
Bytes grey_png_of_size(uint32_t width, uint32_t height, size_t data)
{
    // The 8-byte PNG signature.
    Bytes b { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // Each chunk: body length big-endian, the 4-byte type, the body, then the CRC of type and
    // body, also big-endian.
    auto chunk = [&b](char const* type, Bytes const& body) {
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        size_t const start = b.size();
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), body.begin(), body.end());
        uLong const crc = crc32(0, b.data() + start, static_cast<uInt>(b.size() - start));
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    };
    Bytes header;
    for (uint32_t v : { width, height })
        for (int i = 3; i >= 0; --i)
            header.push_back(static_cast<uint8_t>(v >> (8 * i)));
    // Depth 8, grey, and zeros for compression, filter and interlace.
    header.insert(header.end(), { 8, PNG_COLOR_TYPE_GRAY, 0, 0, 0 });
    chunk("IHDR", header);
    chunk("IDAT", Bytes(data, 0));
    chunk("IEND", {});
    return b;
}

TEST(PngReader, SizesNoPictureCanHoldAreRefusedRightAfterTheHeader)
{
    TempDir dir;
    // 23170 squared times 4 is 2,147,395,600, within 2^31 - 1; 23171 squared times 4 is
    // 2,147,580,964, past it.
    struct Case {
        char const* name;
        uint32_t width, height;
        int32_t opens;
    } const cases[] = {
        // 1.6 GB of grey rows, 6.4 GB as RGBA.
        { "40000 x 40000", 40000, 40000, 0 },
        // The largest square whose RGBA bytes fit an int32.
        { "23170 x 23170", 23170, 23170, 1 },
        { "23171 x 23171", 23171, 23171, 0 },
    };
    for (Case const& c : cases) {
        // Deflate expands at most 1032 times: data for every row.
        size_t const raw = size_t { c.height } * (size_t { c.width } + 1);
        std::string const path = dir.file("big.png");
        write_file(path, grey_png_of_size(c.width, c.height, raw / 1032 + 1));
        int32_t width = 0, height = 0, row_bytes = 0, channels = 0;
        // Open reports whether the header's size is accepted; close follows whether or not it
        // opened.
        EXPECT_EQ(gfx_png_open(path.c_str(), width, height, row_bytes, channels), c.opens) << c.name;
        gfx_png_close();

        // Under a 256 MB address space, reading the picture fails cleanly
        // whether or not its header passes.
        if (!address_space_can_be_limited)
            continue; // the sanitizers' shadow memory does not fit there
        // 256 << 20 bytes is 256 MB. The child returns 0 only if read_png refused and left no
        // data, so even 23170, whose header passes, must fail without crashing or printing.
        LimitedRun const run = run_with_address_space_limit(rlim_t { 256 } << 20, [&path] {
            RgbaImage im;
            return im.read_png(path.c_str(), -1) == 0 && im.data == nullptr ? 0 : 1;
        });
        if (!run.limited)
            continue; // not applied here (an emulator)
        EXPECT_TRUE(run.exited) << c.name << run.output;
        EXPECT_EQ(run.exit_code, 0) << c.name;
        EXPECT_EQ(run.output, "") << c.name;
    }
}

TEST(BmpReader, SizesBeyondTheFileAreRefusedBeforeAllocating)
{
    // 46000 x 46000 at 24 bits: 6.3 GB of rows promised by a few bytes.
    BmpSpec spec = direct(40, 24, 1, 1);
    Bytes bytes = make_bmp(spec);
    // Width at bytes 18 to 21 and height at 22 to 25 both become 46000: rows of 138000 bytes times
    // 46000, promised by a file of a few dozen bytes.
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = static_cast<uint8_t>(46000 >> (8 * i));
        bytes[22 + i] = static_cast<uint8_t>(46000 >> (8 * i));
    }
    RgbaImage im;
    EXPECT_EQ(gfx_decode_bmp(bytes.data(), bytes.size(), -1, im), 0);
    // Nothing was allocated: no data and no capacity.
    EXPECT_EQ(im.data, nullptr);
    EXPECT_EQ(im.capacity, 0);
}

// src row 0: white with alpha 5, black with alpha 4, (8, 4, 8) opaque. Row 1: blue, red, and (1,
// 2, 3) with alpha 0.
TEST(FromRgba, AlphaThresholdKeyAndRectangle)
{
    RgbaImage src;
    ASSERT_TRUE(src.resize(3, 2));
    uint8_t const px[] = {
        255, 255, 255, 5,   0,   0, 0, 4,   8, 4, 8, 255, //
        0,   0,   255, 255, 255, 0, 0, 255, 1, 2, 3, 0,   //
    };
    std::memcpy(src.data, px, sizeof px);
    Image im;
    // Alpha 5 keeps white, while alpha 4 and alpha 0 become the key 0xF810, the RGB565 of (255, 0,
    // 128). (8, 4, 8) packs to fields 1, 1, 1, which is 0x0821.
    im.from_rgba(src, 0x8000FF);
    ASSERT_EQ(im.width, 3);
    ASSERT_EQ(im.height, 2);
    std::vector<uint16_t> const expected = { 0xFFFF, 0xF810, 0x0821, 0x001F, 0xF800, 0xF810 };
    EXPECT_EQ(std::vector<uint16_t>(im.pixels, im.pixels + 6), expected);
    EXPECT_EQ(im.has_key, 1);
    // Both rows hold a key pixel, so both row flags are set.
    EXPECT_EQ(im.row_key_flags[0], 1);
    EXPECT_EQ(im.row_key_flags[1], 1);

    ImageRect const right_column { 2, 9, 0, 0 }; // right and bottom cut to the picture
    // The result is the single pixel at column 2, row 0, with no key pixel among it.
    im.from_rgba(src, 0x8000FF, &right_column);
    ASSERT_EQ(im.width, 1);
    ASSERT_EQ(im.height, 1);
    EXPECT_EQ(im.pixels[0], 0x0821);
    EXPECT_EQ(im.has_key, 0);
    EXPECT_EQ(im.key_colour, 0xFFFF); // no key pixel found

    ImageRect const before { -1, 0, 0, 0 }; // left of the picture reads its first pixel
    im.from_rgba(src, 0x8000FF, &before);
    // Two columns wide; the column left of the picture repeats pixel (0, 0), white.
    ASSERT_EQ(im.width, 2);
    EXPECT_EQ(im.pixels[0], 0xFFFF);
    EXPECT_EQ(im.pixels[1], 0xFFFF);
}

TEST(Placeholder, BlueSquareWithAWhiteMark)
{
    Image im;
    im.make_placeholder();
    ASSERT_EQ(im.width, 14);
    ASSERT_EQ(im.height, 14);
    // No key: has_key 0 and key_colour 0xFFFF, as when from_rgba finds none.
    EXPECT_EQ(im.has_key, 0);
    EXPECT_EQ(im.key_colour, 0xFFFF);
    int white = 0;
    for (int i = 0; i < 196; ++i)
        white += im.pixels[i] == 0xFFFF;
    EXPECT_EQ(white, 17); // three marks a row on rows 4..9, two of them meeting at (7, 7)
    EXPECT_EQ(im.pixels[4 * 14 + 4], 0xFFFF);
    EXPECT_EQ(im.pixels[4 * 14 + 10], 0xFFFF);
    EXPECT_EQ(im.pixels[4 * 14 + 11], 0xFFFF);
    EXPECT_EQ(im.pixels[0], 0x001F);
}

// double_size turns each pixel into a 2 x 2 block: 2 x 1 becomes 4 x 2, each row repeating each
// pixel twice.
TEST(RgbaImage, DoubleSizeAndBufferReuse)
{
    RgbaImage im;
    ASSERT_TRUE(im.resize(2, 1));
    uint8_t const px[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::memcpy(im.data, px, 8);
    im.double_size();
    ASSERT_EQ(im.width, 4);
    ASSERT_EQ(im.height, 2);
    std::vector<Rgba> const row = { { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 5, 6, 7, 8 } };
    std::vector<Rgba> all = row;
    all.insert(all.end(), row.begin(), row.end());
    EXPECT_EQ(pixels_of(im), all);
    uint8_t* buffer = im.data;
    // Shrinking keeps the buffer, and capacity stays at 32 bytes, the size of the 4 x 2 RGBA
    // picture.
    ASSERT_TRUE(im.resize(1, 1));
    EXPECT_EQ(im.data, buffer);
    EXPECT_EQ(im.capacity, 32);
    EXPECT_FALSE(im.resize(0x10000, 0x10000)); // 2^34 bytes
    // The failed resize leaves no buffer.
    EXPECT_EQ(im.data, nullptr);
}

// Each test gets a fresh context from new, freed in the destructor.
class WriterTest : public ::testing::Test {
protected:
    TempDir dir;
    OpenGLHalcyon* context = new OpenGLHalcyon;
    ~WriterTest() override { delete context; }

    // 3 x 2 B, G, R buffer: one key-coloured pixel (255, 0, 128 quantised).
    std::vector<uint8_t> buffer = {
        10, 20, 30, 128, 0,  248, 1,   2,   3, //
        40, 50, 60, 70,  80, 90,  255, 255, 255,
    };
};

TEST_F(WriterTest, BmpAndPngChosenByTheNameAndReadBack)
{
    // 0x8000FF quantised to RGB565 steps: red 255 becomes 248, green stays 0, blue stays 128.
    // Buffer pixel (1, 0), stored 128, 0, 248, is that colour.
    EXPECT_EQ(context->quantised_transparent_colour(), 0xF8008000u);
    struct Case {
        char const* name;
        bool png;
    };
    // The extension is matched whatever its case; d.png5 does not end in it and gets a BMP.
    Case const cases[]
        = { { "a.png", true }, { "b.PNG", true }, { "c.Png", true }, { "d.png5", false }, { "e.bmp", false } };
    for (Case const& c : cases) {
        std::string const path = dir.file(c.name);
        // The final 1 marks the buffer top-down; the next test passes 0 for bottom-up.
        ASSERT_EQ(context->write_image_file(path.c_str(), buffer.data(), 3, 2, 3, 2, 1), 1) << c.name;
        Bytes const bytes = read_bytes(path);
        ASSERT_GE(bytes.size(), 8u);
        // A PNG file starts 0x89, 'P'; anything else here is a BMP.
        EXPECT_EQ(bytes[0] == 0x89 && bytes[1] == 'P', c.png) << c.name;
        RgbaImage im;
        ASSERT_EQ(c.png ? im.read_png(path.c_str(), -1) : im.read_bmp(path.c_str(), -1), 1) << c.name;
        // Top-down buffer: buffer row 0 is the picture's top row.
        std::vector<Rgba> expected = {
            { 30, 20, 10, 255 }, { 248, 0, 128, 255 }, { 3, 2, 1, 255 },
            { 60, 50, 40, 255 }, { 90, 80, 70, 255 },  { 255, 255, 255, 255 },
        };
        // The key pixel: alpha 0 in a PNG, (255, 0, 128) in a BMP.
        expected[1] = c.png ? Rgba { 248, 0, 128, 0 } : Rgba { 255, 0, 128, 255 };
        EXPECT_EQ(pixels_of(im), expected) << c.name;
    }
    // BMP layout: 54 bytes of headers and two rows of 9 bytes padded to 12.
    Bytes const bmp = read_bytes(dir.file("e.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(bmp[10], 54);
    EXPECT_EQ(bmp[14], 40);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[2], 78);
    EXPECT_EQ(bmp[38], 0x10); // 10000 = 0x2710
    EXPECT_EQ(bmp[39], 0x27);
}

TEST_F(WriterTest, BottomUpBuffersAndRefusals)
{
    std::string const path = dir.file("up.bmp");
    // 0 reads the buffer bottom-up, so its second row becomes the picture's top.
    ASSERT_EQ(context->write_image_file(path.c_str(), buffer.data(), 3, 2, 3, 2, 0), 1);
    RgbaImage im;
    ASSERT_EQ(im.read_bmp(path.c_str(), -1), 1);
    EXPECT_EQ(pixels_of(im)[0], (Rgba { 60, 50, 40, 255 })); // buffer row 1 is now the top

    testing::internal::CaptureStdout();
    // Memory names are refused for writing, with or without .png, and no message is printed.
    EXPECT_EQ(context->write_image_file("mem://       4.       1", buffer.data(), 3, 2, 3, 2, 1), 0);
    EXPECT_EQ(context->write_image_file("mem://       4.       1.png", buffer.data(), 3, 2, 3, 2, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // A file that cannot be opened is refused with a message naming the path.
    std::string const nowhere = dir.file("no/such/dir/x.bmp");
    EXPECT_EQ(context->write_image_file(nowhere.c_str(), buffer.data(), 3, 2, 3, 2, 1), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("can't write to file: " + nowhere), std::string::npos);
    // A buffer too small for the picture asked for is not read past.
    EXPECT_EQ(context->write_image_file(path.c_str(), buffer.data(), 4, 2, 3, 2, 1), 0);
    // Like the 4 x 2 request above, 3 x 3 asks the 3 x 2 buffer for more than it holds, and
    // nothing is written.
    EXPECT_EQ(context->write_image_file(path.c_str(), buffer.data(), 3, 3, 3, 2, 1), 0);
}

// RGB565 expands by shifting left with zero low bits: 5-bit 31 gives 248 and 6-bit 63 gives 252,
// so white reads back as (248, 252, 248).
TEST_F(WriterTest, ImageBmpWriterExpandsRgb565)
{
    Image im;
    ASSERT_TRUE(im.allocate(2, 2));
    uint16_t const px[] = { 0xFFFF, 0xF810, 0x0821, 0x001F };
    std::memcpy(im.pixels, px, sizeof px);
    std::string const path = dir.file("image.bmp");
    ASSERT_EQ(im.write_bmp(path.c_str()), 1);
    RgbaImage back;
    ASSERT_EQ(back.read_bmp(path.c_str(), -1), 1);
    std::vector<Rgba> const expected = {
        { 248, 252, 248, 255 },
        { 248, 0, 128, 255 },
        { 8, 4, 8, 255 },
        { 0, 0, 248, 255 },
    };
    EXPECT_EQ(pixels_of(back), expected);
    // With no path, nothing is written and the result is 0.
    EXPECT_EQ(im.write_bmp(nullptr), 0);
}

TEST_F(WriterTest, PngSaveWritesOnlyWhatThePictureDefines)
{
    // Two saves of the same picture are byte-identical: no stray bytes.
    uint8_t const bgra[] = { 1, 2, 3, 255, 4, 5, 6, 0 };
    std::string const a = dir.file("one.png"), b = dir.file("two.png");
    // The input is blue, green, red, alpha. It reads back as (3, 2, 1, 255) and (6, 5, 4, 0), with
    // alpha kept.
    ASSERT_EQ(gfx_png_save(a.c_str(), bgra, 2, 1), 1);
    ASSERT_EQ(gfx_png_save(b.c_str(), bgra, 2, 1), 1);
    EXPECT_EQ(read_bytes(a), read_bytes(b));
    RgbaImage im;
    ASSERT_EQ(im.read_png(a.c_str(), -1), 1);
    EXPECT_EQ(pixels_of(im), (std::vector<Rgba> { { 3, 2, 1, 255 }, { 6, 5, 4, 0 } }));
    // Zero width is refused.
    EXPECT_EQ(gfx_png_save(a.c_str(), bgra, 0, 1), 0);
}

} // namespace

namespace {

TEST(LoadFile, TriesBmpThenPngAndConvertsWithTheKey)
{
    TempDir dir;
    PngSpec spec { PNG_COLOR_TYPE_RGB, 8, 3, 1, { { 255, 0, 128, 8, 4, 8, 0, 0, 255 } } };
    std::string const png = dir.file("sprite.png");
    write_file(png, make_png(spec));
    Image im;
    // load_file reads PNG as well: (255, 0, 128) with key 0x8000FF becomes 0xF810 and sets
    // has_key.
    im.load_file(png.c_str(), 0x8000FF);
    ASSERT_EQ(im.width, 3);
    EXPECT_EQ(std::vector<uint16_t>(im.pixels, im.pixels + 3), (std::vector<uint16_t> { 0xF810, 0x0821, 0x001F }));
    EXPECT_EQ(im.has_key, 1);
    ImageRect const last { 2, 2, 0, 0 };
    // The rectangle form from from_rgba: only column 2 is kept, blue 0x001F.
    im.load_file(png.c_str(), 0x8000FF, &last);
    ASSERT_EQ(im.width, 1);
    EXPECT_EQ(im.pixels[0], 0x001F);
    std::string const bmp = dir.file("sprite.bmp");
    write_file(bmp, make_bmp(direct(40, 24, 2, 2)));
    // A BMP loaded with key -1; pixel 3 is direct's colour at (1, 1).
    im.load_file(bmp.c_str(), -1);
    EXPECT_EQ(im.width, 2);
    EXPECT_EQ(im.pixels[3], 0x29A0); // (41, 52, 4): R 5, G 13, B 0
    // Whatever the failed load prints is captured and dropped; the image is left empty.
    testing::internal::CaptureStdout();
    im.load_file(dir.file("missing.png").c_str(), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(im.pixels, nullptr);
    EXPECT_EQ(im.width, 0);
}

TEST(GrabWholeTarget, CopiesTheBufferWithoutKey)
{
    // Resizes the global render target to 4 x 2; the fixtures recreate it whenever its size
    // differs from theirs.
    gfx_render_target.create(0, 4, 2, 0);
    for (int i = 0; i < 8; ++i)
        gfx_render_target.colour_buffer[i] = static_cast<uint16_t>(i == 3 ? 0xF810 : i);
    Image im;
    im.key_colour = 0x1234;
    // Pixel 3 holds 0xF810, yet has_key stays 0 and the key_colour set beforehand is kept:
    // grabbing the whole target does not look for a key.
    im.grab_whole_target();
    ASSERT_EQ(im.width, 4);
    ASSERT_EQ(im.height, 2);
    EXPECT_EQ(im.pixels[3], 0xF810);
    EXPECT_EQ(im.pixels[7], 7);
    EXPECT_EQ(im.has_key, 0);
    EXPECT_EQ(im.key_colour, 0x1234);
}

} // namespace
