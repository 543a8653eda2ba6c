/*
 * Turns a Canvas into PNG or BMP files and 16-bit samples into a WAV file. The BMP and WAV writers
 * build the whole file in memory with the little-endian put16/put32 helpers, then hand it to
 * write_all. The PNG writer fills a packed RGB buffer and lets libpng encode it into an open file.
 * Each writer returns false when opening, writing or closing fails.
 */
#include "tools/gen_assets/writers.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace gen {

static int to565(Rgb c)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue. For the key (45, 139, 89) that is 5,
    // 34 and 11, giving 11339, so any colour with r 40–47, g 136–139 and b 88–95 matches it.
    return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
}

bool quantises_to_key(Rgb c)
{
    return to565(c) == to565(sprite_key);
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Low byte first; put32 writes its low half first, giving the little-endian order that BMP and WAV
// headers use.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool write_all(std::string const& path, std::vector<uint8_t> const& bytes)
{
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    // The file is closed even when fwrite came up short. release() stops the unique_ptr from
    // closing it a second time, and fclose's result is checked because flushing buffered data can
    // still fail.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    return std::fclose(f.release()) == 0 && ok;
}

} // namespace

bool write_png(std::string const& path, Canvas const& c)
{
    std::vector<uint8_t> rows(size_t(c.w) * c.h * 3);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgb p = sprite_key;
            if (c.is_opaque(x, y)) {
                p = c.get(x, y);
                // Adding 4 to green moves it exactly one 6-bit step, for example 138 (step 34)
                // becomes 142 (step 35).
                if (quantises_to_key(p))
                    p.g += 4;
            }
            uint8_t* o = &rows[(size_t(y) * c.w + x) * 3];
            o[0] = uint8_t(p.r);
            o[1] = uint8_t(p.g);
            o[2] = uint8_t(p.b);
        }

    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // These pointers point into rows, which must stay alive until png_write_png returns.
    std::vector<png_bytep> row_pointers(c.h);
    for (int y = 0; y < c.h; ++y)
        row_pointers[y] = &rows[size_t(y) * c.w * 3];
    // libpng reports errors by longjmp back to this point. The FILE is still owned by f, so
    // returning closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    // Fixed filter and compression settings: the same picture always gives
    // the same bytes, whatever libpng's defaults are.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, uint32_t(c.w), uint32_t(c.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, row_pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f.release()) == 0;
}

bool write_bmp(std::string const& path, Canvas const& c)
{
    // Rounds each row up to a multiple of 4 bytes. A width of 5 gives 15 bytes, rounded to 16, so
    // one zero pad byte.
    uint32_t const row_bytes = (uint32_t(c.w) * 3 + 3) & ~3u;
    uint32_t const data_bytes = row_bytes * uint32_t(c.h);
    std::vector<uint8_t> out;
    out.reserve(54 + data_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + data_bytes);
    put32(out, 0);  // two reserved words
    put32(out, 54); // pixels right after the headers: no palette
    put32(out, 40);
    put32(out, uint32_t(c.w));
    put32(out, uint32_t(c.h)); // positive: bottom row first
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // no compression
    put32(out, data_bytes);
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Walks from the last canvas row because the positive height in the header means bottom-up
    // storage.
    for (int y = c.h - 1; y >= 0; --y) {
        for (int x = 0; x < c.w; ++x) {
            Rgb p = c.get(x, y);
            out.push_back(uint8_t(p.b));
            out.push_back(uint8_t(p.g));
            out.push_back(uint8_t(p.r));
        }
        for (uint32_t pad = uint32_t(c.w) * 3; pad < row_bytes; ++pad)
            out.push_back(0);
    }
    return write_all(path, out);
}

bool write_wav(std::string const& path, std::vector<int16_t> const& samples, int rate)
{
    uint32_t const data_bytes = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    for (char ch : std::string("RIFF"))
        out.push_back(uint8_t(ch));
    // The RIFF size excludes the 8-byte RIFF tag and size field, leaving 36 header bytes plus the
    // data.
    put32(out, 36 + data_bytes);
    for (char ch : std::string("WAVEfmt "))
        out.push_back(uint8_t(ch));
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, uint32_t(rate));
    // Byte rate and block align assume 2 bytes per frame: one channel at 16 bits.
    put32(out, uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    for (char ch : std::string("data"))
        out.push_back(uint8_t(ch));
    put32(out, data_bytes);
    for (int16_t s : samples)
        put16(out, uint16_t(s));
    return write_all(path, out);
}

} // namespace gen
