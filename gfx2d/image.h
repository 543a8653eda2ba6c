// Pictures of the 2D layer. Image is the engine's one picture type: RGB565
// pixels with a key colour marking transparent pixels and a flag per row that
// says whether the row holds any, so opaque rows are copied whole. RgbaImage is
// the decoded 8-bit RGBA form every picture file passes through on its way in.
#pragma once

#include "gfx2d/colour.h"

#include <cstdint>

struct RenderTarget;

// A decoded picture: width x height pixels of R, G, B, A bytes, top row first.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* data = nullptr; // owned
    int32_t capacity = 0;    // bytes allocated for data

    RgbaImage() = default;
    ~RgbaImage();
    RgbaImage(RgbaImage const&) = delete;
    RgbaImage& operator=(RgbaImage const&) = delete;

    // Sizes the picture to w x h and zero-fills it, reusing the buffer when it is
    // large enough. False (and an empty picture) when the size overflows or no
    // memory can be had.
    bool resize(int32_t w, int32_t h);
    // Frees the buffer; sizes and capacity 0.
    void reset();

    // Readers of a file or a "mem://" name. A pixel whose R | G << 8 | B << 16
    // equals key (0x00BBGGRR, -1 none) becomes 0, 0, 0, 0. 1 read, 0 failure;
    // a failed BMP read empties the picture, a failed PNG read leaves it as it was.
    int32_t read_bmp(char const* name, int32_t key);
    int32_t read_png(char const* name, int32_t key);
    // Every pixel becomes a 2 x 2 block.
    void double_size();
};

// Inclusive rectangle of a picture.
struct ImageRect {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t key_colour = gfx_default_key_rgb565;
    uint8_t has_key = 0;              // 1 when some pixel equals the key colour
    uint16_t* pixels = nullptr;       // owned; row stride = width
    uint8_t* row_key_flags = nullptr; // owned; 1 per row that may hold key pixels

    Image() = default;
    ~Image();
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    // Frees the buffers; size 0, has-key 0; the key value stays.
    void clear();

    // Draws the source rectangle [sx, ex) x [sy, ey) with its top-left at
    // (dx, dy) of the viewport, clipped to it, under the current alpha mode.
    // Carried out by the platform's back end (platform/platform.h).
    void blit(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) const;
    // The whole image scaled (nearest neighbour) into [x0, x1) x [y0, y1).
    void blit_stretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // The background path: one block copy when the image has the buffer's
    // size. Carried out by the platform's back end.
    void blit_full() const;
    // The same two drawn by the processor: the Wiz back ends' blits, and what
    // a back end with a blitter falls back to at alpha modes other than 0.
    void blit_software(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) const;
    void blit_full_software() const;
    // blit's clipping against the target's viewport: the visible source
    // columns [first_column, column_end) and rows [first_row, row_end), the
    // first of them landing at buffer column x, row y. False when nothing of
    // the rectangle is visible.
    struct BlitClip {
        int32_t first_column, first_row, column_end, row_end, x, y;
    };
    bool clip_blit(RenderTarget const& target, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                   BlitClip& clip) const;

    // Pixel-exact collision of this image at (ax, ay) with b at (bx, by) over the
    // screen rectangle [x0, x1) x [y0, y1). 1 hit, 0 none.
    int32_t overlap_pixels(int32_t ax, int32_t ay, Image const& b, int32_t bx, int32_t by, int32_t x0, int32_t x1,
                           int32_t y0, int32_t y1) const;
    int32_t collides_at(int32_t ax, int32_t ay, Image const& b, int32_t bx, int32_t by) const;
    // Sub-rectangles (animation frames) whose top-left corners are drawn at
    // (ax, ay) and (bx, by).
    int32_t collides_rect(int32_t ax, int32_t ay, int32_t a_left, int32_t a_top, int32_t a_width, int32_t a_height,
                          Image const& b, int32_t bx, int32_t by, int32_t b_left, int32_t b_top, int32_t b_width,
                          int32_t b_height) const;

    // Fills target with this image turned by angle degrees (counter-clockwise on
    // the screen) about its centre, in a square of side max(w, h) * 1.42.
    void rotate_into(float angle, Image& target) const;

    // This image := the back-buffer rectangle at (x0, y0) of size |x1 - x0| x
    // |y1 - y0|; parts outside the viewport become key pixels.
    void grab_from_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t key);
    void grab_whole_target();
    // Copies pixels, row flags and has-key flag; the key value stays this image's.
    void copy_from(Image const& source);
    void transpose();

    // This image := source (or its rectangle) in RGB565; pixels with alpha <= 4
    // become the key colour (key, 0x00BBGGRR).
    Image& from_rgba(RgbaImage const& source, uint32_t key, ImageRect const* rect = nullptr);
    // Cleared, then filled from the BMP or else the PNG picture of that name.
    void load_file(char const* name, int32_t key, ImageRect const* rect = nullptr);
    // The 14 x 14 marker shown in place of a missing picture.
    void make_placeholder();
    // A 24-bit BMP of the pixels. 1 written, 0 not.
    int32_t write_bmp(char const* path) const;

    // Sets the buffers for a width x height picture (row flags 0, has-key 0).
    // False, with the image cleared, when the size overflows or memory is short.
    bool allocate(int32_t w, int32_t h);
};

// Drops what the blits keep of a picture's pixels (the opaque runs of a
// keyed picture); Image::clear calls it before the buffers go.
void gfx2d_forget_blit_runs(Image const* image);

// Image writers shared by the save commands (PNG when the path ends ".png" in
// any case, else 24-bit BMP). pixels: 3 bytes B, G, R per pixel.
int32_t gfx_write_image_file(char const* path, uint8_t const* pixels, int32_t width, int32_t height, int32_t row_length,
                             int32_t rows, uint8_t top_down, uint32_t quantised_key);
