// The bytes of a picture named by a file name or a memory name, read whole
// before decoding: pictures are small, and a decoder that sees the whole
// input can refuse a truncated file before it writes anything.
#pragma once

#include "files/file_stream.h"
#include "gfx2d/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct PictureSource {
    FileStream stream;                // kept open: it holds a memory block's reference
    std::unique_ptr<uint8_t[]> owned; // a file's bytes
    uint8_t const* data = nullptr;
    size_t size = 0;

    // False when the name does not open or the file cannot be read whole.
    bool open(char const* name);
    void close();
    ~PictureSource() { close(); }
};

// Decoders over bytes in memory; the same rules as read_bmp/read_png.
// 1 decoded into out, 0 refused (read_bmp's target is then emptied, the PNG
// decoder leaves it as it was).
int32_t gfx_decode_bmp(uint8_t const* data, size_t size, int32_t key, RgbaImage& out);
int32_t gfx_decode_png(uint8_t const* data, size_t size, char const* name, int32_t key, RgbaImage& out);
