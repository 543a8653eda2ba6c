// Writing pictures: the save commands' writer (PNG by the name, else a 24-bit
// BMP) and the Image BMP writer. Files are written beside their target and
// take its place only when every byte went out.
#include "gfx2d/image.h"

#include "files/file_stream.h"
#include "gfx2d/png_file.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

bool ends_in_png(char const* path)
{
    size_t const n = std::strlen(path);
    if (n <= 4)
        return false;
    char const* ext = path + n - 4;
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'p'
        && std::tolower(static_cast<unsigned char>(ext[2])) == 'n'
        && std::tolower(static_cast<unsigned char>(ext[3])) == 'g';
}

void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The 14-byte file header and the 40-byte info header of a 24-bit picture.
void bmp_headers(uint8_t (&h)[54], int32_t width, int32_t height, uint32_t pixel_bytes)
{
    std::memset(h, 0, sizeof h);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, 54 + pixel_bytes);
    put32(h + 10, 54);
    put32(h + 14, 40);
    put32(h + 18, static_cast<uint32_t>(width));
    put32(h + 22, static_cast<uint32_t>(height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 38, 10000);
    put32(h + 42, 10000);
}

// Opens path for a whole-file write; the file layer prints "can't write to
// file" when it cannot.
bool open_for_writing(FileStream& out, char const* path)
{
    return file_open_write_case(out, path) != 0;
}

// Commits the file when every write went out and the buffered rest flushes.
int32_t finish_writing(FileStream& out, bool ok)
{
    if (ok && out.file && (std::fflush(out.file) != 0 || std::ferror(out.file)))
        ok = false;
    if (!ok) {
        file_stream_abort(out);
        return 0;
    }
    file_stream_close(out);
    return 1;
}

// Writes the header and height rows of width B, G, R pixels, each padded to a
// multiple of 4 bytes with zeros; pixel(row, x, bgr) fills one pixel of file
// row `row` (0 = bottom).
template<typename PixelFn>
int32_t write_bmp_file(char const* path, int32_t width, int32_t height, PixelFn pixel)
{
    if (width < 0 || height < 0)
        return 0;
    int64_t const row_size = (static_cast<int64_t>(width) * 3 + 3) & ~int64_t { 3 };
    if (row_size * height > INT32_MAX - 54)
        return 0;
    FileStream out;
    if (!open_for_writing(out, path))
        return 0;
    uint8_t header[54];
    bmp_headers(header, width, height, static_cast<uint32_t>(row_size * height));
    bool ok = file_stream_write(out, header, sizeof header);
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[static_cast<size_t>(row_size) + 1]);
    ok = ok && row;
    for (int32_t j = 0; ok && j < height; ++j) {
        std::memset(row.get(), 0, static_cast<size_t>(row_size));
        for (int32_t x = 0; x < width; ++x)
            pixel(j, x, row.get() + static_cast<size_t>(x) * 3);
        ok = file_stream_write(out, row.get(), static_cast<size_t>(row_size));
    }
    return finish_writing(out, ok);
}

} // namespace

int32_t gfx_write_image_file(char const* path, uint8_t const* pixels, int32_t width, int32_t height, int32_t row_length,
                             int32_t rows, uint8_t top_down, uint32_t quantised_key)
{
    // The buffer must hold every row and column asked for.
    if (!path || !pixels || width <= 0 || height <= 0 || row_length < width || rows < height)
        return 0;
    uint8_t const key_b = static_cast<uint8_t>(quantised_key >> 8);
    uint8_t const key_g = static_cast<uint8_t>(quantised_key >> 16);
    uint8_t const key_r = static_cast<uint8_t>(quantised_key >> 24);
    auto buffer_pixel
        = [&](int32_t row, int32_t x) { return pixels + (static_cast<size_t>(row) * row_length + x) * 3; };
    auto is_key = [&](uint8_t const* p) { return p[0] == key_b && p[1] == key_g && p[2] == key_r; };

    if (ends_in_png(path)) {
        if (static_cast<int64_t>(width) * height * 4 > INT32_MAX)
            return 0;
        std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]);
        if (!out)
            return 0;
        for (int32_t k = 0; k < height; ++k) {
            int32_t const row = top_down ? rows - height + k : height - 1 - k;
            for (int32_t x = 0; x < width; ++x) {
                uint8_t const* p = buffer_pixel(row, x);
                uint8_t* q = out.get() + (static_cast<size_t>(k) * width + x) * 4;
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                q[3] = is_key(p) ? 0 : 255;
            }
        }
        return gfx_png_save(path, out.get(), width, height);
    }
    if (file_is_mem_name(path))
        return 0;
    return write_bmp_file(path, width, height, [&](int32_t j, int32_t x, uint8_t* bgr) {
        uint8_t const* p = buffer_pixel(top_down ? height - 1 - j : j, x);
        if (is_key(p)) {
            bgr[0] = 128;
            bgr[1] = 0;
            bgr[2] = 255;
        } else {
            std::memcpy(bgr, p, 3);
        }
    });
}

int32_t Image::write_bmp(char const* path) const
{
    if (!path || file_is_mem_name(path))
        return 0;
    int32_t const w = pixels ? width : 0;
    int32_t const h = pixels ? height : 0;
    return write_bmp_file(path, w, h, [&](int32_t j, int32_t x, uint8_t* bgr) {
        Rgb8 const c = gfx_rgb565_to_rgb8(pixels[static_cast<size_t>(h - 1 - j) * w + x]);
        bgr[0] = c.b;
        bgr[1] = c.g;
        bgr[2] = c.r;
    });
}
