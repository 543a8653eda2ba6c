// PNG reading and writing on libpng 1.6. The read state is one global, as the
// reader is used one picture at a time from the main thread.
#include "gfx2d/png_file.h"

#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PictureSource source;
    uint8_t const* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    int32_t height = 0;
    int32_t row_bytes = 0;
};

PngReadState read_state;

// Deflate cannot expand data more than 1032 times; a header claiming more
// raw rows than that could come out of the rest of the file is a truncated
// or lying file, and is refused before anything of its size is allocated.
constexpr uint64_t deflate_max_ratio = 1032;

bool plausible_size(png_structp png, png_infop info, size_t file_size)
{
    uint64_t const width = png_get_image_width(png, info);
    uint64_t const height = png_get_image_height(png, info);
    uint64_t const bits = static_cast<uint64_t>(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    uint64_t const raw = height * ((width * bits + 7) / 8 + 1);
    return raw <= deflate_max_ratio * file_size + 1024;
}

// After png_read_info: the conversions to 8-bit grey, RGB or RGBA and the
// checks of what came out. Runs under the caller's error return point.
int32_t read_header(char const* name, int32_t& width, int32_t& height, int32_t& row_bytes, int32_t& channels)
{
    png_structp const png = read_state.png;
    png_infop const info = read_state.info;
    if (!plausible_size(png, info, read_state.size))
        return 0;
    int const colour_type = png_get_color_type(png, info);
    int const depth = png_get_bit_depth(png, info);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    // Interlaced files are read whole by png_read_image; asked for here so
    // that the row count is the picture's from the start.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int const out_channels = png_get_channels(png, info);
    if (out_channels != 1 && out_channels != 3 && out_channels != 4)
        return 0;
    int const out_depth = png_get_bit_depth(png, info);
    if (out_depth != 8) {
        std::printf("File %s has bit depth %d.\n", name, out_depth);
        std::puts("Only bit depth of 8 is supported.");
        return 0;
    }
    int const out_type = png_get_color_type(png, info);
    if (out_type != PNG_COLOR_TYPE_GRAY && out_type != PNG_COLOR_TYPE_RGB && out_type != PNG_COLOR_TYPE_RGB_ALPHA) {
        std::printf("File %s has unsupported color type.\n", name);
        std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
        return 0;
    }
    png_uint_32 const w = png_get_image_width(png, info);
    png_uint_32 const h = png_get_image_height(png, info);
    size_t const rb = png_get_rowbytes(png, info);
    // Every picture becomes an RgbaImage, whose byte count is an int32: a
    // size beyond it (or a row buffer beyond it) is refused here, before
    // any row is allocated or decoded.
    if (h == 0 || uint64_t { w } * h * 4 > INT32_MAX || uint64_t { rb } * h > INT32_MAX)
        return 0;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    row_bytes = static_cast<int32_t>(rb);
    channels = out_channels;
    read_state.height = height;
    read_state.row_bytes = row_bytes;
    return 1;
}

// The header of the picture in read_state.data. Nothing with a destructor
// lives in this frame: libpng errors come back here by longjmp.
int32_t begin_read(char const* name, int32_t& width, int32_t& height, int32_t& row_bytes, int32_t& channels)
{
    read_state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!read_state.png)
        return 0;
    read_state.info = png_create_info_struct(read_state.png);
    if (!read_state.info)
        return 0;
    png_set_read_fn(read_state.png, &read_state, gfx_png_read_cb);
    if (setjmp(png_jmpbuf(read_state.png)))
        return 0;
    png_read_info(read_state.png, read_state.info);
    return read_header(name ? name : "", width, height, row_bytes, channels);
}

// Reads the open picture into out. The target is touched only once every row
// has been read.
int32_t finish_read(int32_t key, RgbaImage& out)
{
    int32_t const height = read_state.height;
    int32_t const row_bytes = read_state.row_bytes;
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(row_bytes) * height];
    auto** rows = new (std::nothrow) uint8_t*[static_cast<size_t>(height)];
    int32_t ok = buffer && rows && gfx_png_read_rows(buffer, rows);
    int32_t const channels = png_get_channels(read_state.png, read_state.info);
    int32_t const width = static_cast<int32_t>(png_get_image_width(read_state.png, read_state.info));
    if (ok && !out.resize(width, height))
        ok = 0;
    if (ok) {
        for (int32_t y = 0; y < height; ++y) {
            uint8_t const* in = rows[y];
            uint8_t* p = out.data + static_cast<size_t>(y) * width * 4;
            for (int32_t x = 0; x < width; ++x, p += 4, in += channels) {
                if (channels == 4) {
                    std::memcpy(p, in, 4);
                } else if (channels == 3) {
                    p[0] = in[0];
                    p[1] = in[1];
                    p[2] = in[2];
                    p[3] = 255;
                    if (key != -1 && (p[0] | p[1] << 8 | p[2] << 16) == key)
                        p[0] = p[1] = p[2] = p[3] = 0;
                } else {
                    p[0] = p[1] = p[2] = in[0];
                    p[3] = 255;
                }
            }
        }
    }
    delete[] rows;
    delete[] buffer;
    gfx_png_close();
    return ok;
}

} // namespace

void gfx_png_read_cb(png_structp png, png_bytep buffer, size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // A short read means a truncated file; libpng is told at once instead of
    // decoding whatever its buffer held before.
    if (length > state->size - state->pos)
        png_error(png, "read past the end of the file");
    std::memcpy(buffer, state->data + state->pos, length);
    state->pos += length;
}

int32_t gfx_png_open(char const* name, int32_t& width, int32_t& height, int32_t& row_bytes, int32_t& channels)
{
    gfx_png_close();
    if (!read_state.source.open(name))
        return 0;
    read_state.data = read_state.source.data;
    read_state.size = read_state.source.size;
    read_state.pos = 0;
    return begin_read(name, width, height, row_bytes, channels);
}

int32_t gfx_png_read_rows(uint8_t* buffer, uint8_t** rows)
{
    if (!read_state.png || !buffer || !rows)
        return 0;
    for (int32_t i = 0; i < read_state.height; ++i)
        rows[i] = buffer + static_cast<size_t>(i) * read_state.row_bytes;
    if (setjmp(png_jmpbuf(read_state.png)))
        return 0;
    png_read_image(read_state.png, rows);
    return 1;
}

void gfx_png_close()
{
    if (read_state.png)
        png_destroy_read_struct(&read_state.png, read_state.info ? &read_state.info : nullptr, nullptr);
    read_state.png = nullptr;
    read_state.info = nullptr;
    read_state.source.close();
    read_state.data = nullptr;
    read_state.size = 0;
    read_state.pos = 0;
    read_state.height = 0;
    read_state.row_bytes = 0;
}

int32_t RgbaImage::read_png(char const* name, int32_t key)
{
    int32_t width, height, row_bytes, channels;
    if (!gfx_png_open(name, width, height, row_bytes, channels)) {
        gfx_png_close(); // the file (or memory block) is not held until the next read
        return 0;
    }
    return finish_read(key, *this);
}

int32_t gfx_decode_png(uint8_t const* data, size_t size, char const* name, int32_t key, RgbaImage& out)
{
    gfx_png_close();
    if (!data)
        return 0;
    read_state.data = data;
    read_state.size = size;
    read_state.pos = 0;
    int32_t width, height, row_bytes, channels;
    if (!begin_read(name, width, height, row_bytes, channels)) {
        gfx_png_close();
        return 0;
    }
    return finish_read(key, out);
}

void gfx_png_write_cb(png_structp png, png_bytep buffer, size_t length)
{
    auto* stream = static_cast<FileStream*>(png_get_io_ptr(png));
    if (!file_stream_write(*stream, buffer, length))
        png_error(png, "write failed");
}

void gfx_png_flush_cb(png_structp) {}

namespace {

// The libpng part of the writer; errors come back here by longjmp, so the
// frame holds nothing with a destructor.
int32_t write_png(FileStream& out, png_bytep* rows, int32_t width, int32_t height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &out, gfx_png_write_cb, gfx_png_flush_cb);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No suggested palette: it would have nothing to say about an RGBA
    // picture, and every byte written is one the picture defines.
    png_color_16 background {};
    background.red = background.green = background.blue = 255;
    png_set_bKGD(png, info, &background);
    png_write_info(png, info);
    png_set_packing(png);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 1;
}

} // namespace

int32_t gfx_png_save(char const* path, uint8_t const* pixels, int32_t width, int32_t height)
{
    if (!path || file_is_mem_name(path) || !pixels || width <= 0 || height <= 0
        || static_cast<int64_t>(width) * height * 4 > INT32_MAX)
        return 0;
    FileStream out;
    if (!file_open_write_case(out, path))
        return 0; // the file layer has said "can't write to file"

    auto** rows = new (std::nothrow) png_bytep[static_cast<size_t>(height)];
    if (!rows) {
        file_stream_abort(out);
        return 0;
    }
    for (int32_t i = 0; i < height; ++i)
        rows[i] = const_cast<png_bytep>(pixels + static_cast<size_t>(i) * width * 4);
    int32_t ok = write_png(out, rows, width, height);
    delete[] rows;
    if (ok && out.file && (std::fflush(out.file) != 0 || std::ferror(out.file)))
        ok = 0;
    if (!ok) {
        file_stream_abort(out);
        return 0;
    }
    file_stream_close(out);
    return 1;
}
