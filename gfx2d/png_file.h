// PNG through libpng: one read state at a time (open, read the rows, close)
// and a whole-file writer of 8-bit RGBA pictures.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

// Opens the name (file or memory name) and reads the header, asking libpng
// for 8-bit grey, RGB or RGBA. 1 with the picture's figures, 0 when it cannot
// be read in one of those forms.
int32_t gfx_png_open(char const* name, int32_t& width, int32_t& height, int32_t& row_bytes, int32_t& channels);
// Reads every row of the open picture into buffer (height x row bytes),
// rows[i] pointing at row i. 1 read, 0 when libpng reported an error.
int32_t gfx_png_read_rows(uint8_t* buffer, uint8_t** rows);
// Frees the read state; harmless when none is open.
void gfx_png_close();

// libpng I/O callbacks of the reader and writer.
void gfx_png_read_cb(png_structp png, png_bytep buffer, size_t length);
void gfx_png_write_cb(png_structp png, png_bytep buffer, size_t length);
void gfx_png_flush_cb(png_structp png);

// Writes width x height pixels of B, G, R, A bytes as an 8-bit RGBA PNG.
// 1 written, 0 not (a memory name, a file that cannot be made, any failed
// write; the old file then stays as it was).
int32_t gfx_png_save(char const* path, uint8_t const* pixels, int32_t width, int32_t height);
