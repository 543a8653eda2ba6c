// The back buffer: an RGB565 colour buffer and a 16-bit depth buffer of the
// screen's size, the viewport the 2D drawing clips to, and the pixel operator
// of the current alpha mode. There is one instance, gfx_render_target; the 2D
// commands, images, text and the software pipeline all draw into its buffers.
#pragma once

#include "gfx2d/colour.h"

#include <cstdint>

// Writes one RGB565 pixel. The operators take the alpha from the one global
// back buffer, so a blit can hand them the source pixel alone.
using PixelOperator = void (*)(uint16_t* destination, uint16_t colour);

struct RenderTarget {
    // op_store at alpha 0, op_additive above, op_translucent below.
    PixelOperator pixel_operator;
    int32_t width; // both buffers hold width pixels per row
    int32_t height;
    // Drawing coordinate (0, 0) lies at buffer (origin_x, origin_y); 2D drawing
    // clips to viewport_width x viewport_height from there.
    int32_t origin_x;
    int32_t origin_y;
    int32_t viewport_width;
    int32_t viewport_height;
    int16_t* depth_buffer;          // owned
    int32_t depth_dirty;            // set by the 3D drawing; clear_depth runs only then
    int32_t creation_tag;           // stored, not read
    uint8_t swapped;                // read only by size()
    uint16_t* second_colour_buffer; // the displayed frame buffer of the F100/F200; null here
    uint16_t* colour_buffer;        // owned
    int32_t alpha;                  // -255..255; 0 = plain stores
    int32_t pixel_count;

    RenderTarget();
    ~RenderTarget();
    RenderTarget(RenderTarget const&) = delete;
    RenderTarget& operator=(RenderTarget const&) = delete;

    // The operations the platform's back end may carry out in its own way
    // (platform/platform.h): each calls the program's back end once.

    // New width x height buffers, whole-buffer viewport, depth all 0x7F7F;
    // the rendering layer is pointed at the same buffers.
    void create(int32_t tag, int32_t width, int32_t height, uint8_t swapped);
    // Frees both buffers; the sizes stay.
    void release();

    // Narrows a to int16, clamps to -255..255 and picks the operator by its sign.
    void set_alpha_mode(int32_t a);

    static void op_store(uint16_t* destination, uint16_t colour);
    static void op_translucent(uint16_t* destination, uint16_t colour);
    static void op_additive(uint16_t* destination, uint16_t colour);

    void clear();
    // Negative sizes reach left/up from (x, y) exclusive of x/y; clipped to the viewport.
    void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
    // Shows the colour buffer, hands the buffers to the rendering layer and
    // starts the next frame in alpha mode 0.
    void present();

    // The same operations on buffers from the platform's buffer memory,
    // drawn by the processor: what the Wiz back ends use, and what a back
    // end with its own hardware falls back to (a fill at alpha other than 0).
    void create_software(int32_t tag, int32_t width, int32_t height, uint8_t swapped);
    void clear_software();
    void fill_rect_software(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
    // fill_rect's normalisation and clipping: the buffer rectangle (column,
    // row, w, h) it covers; false when nothing of it is visible.
    bool clip_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t& column, int32_t& row, int32_t& cw,
                        int32_t& ch) const;
    // Frees the buffers, then releases the buffer memory (buffers_release).
    void destroy_software();

    void clear_depth();
    // Both ends drawn; clipped to the whole buffer, not the viewport.
    void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    // The pixel at origin + (x, y), 0 outside the buffer.
    uint16_t read_pixel(int32_t x, int32_t y) const;
    void size(int32_t& w, int32_t& h) const;
    // Turns a buffer of this target's size a quarter turn counter-clockwise in place.
    void rotate_copy(uint16_t* pixels) const;
};

// The back buffer of the program.
extern RenderTarget gfx_render_target;

// Exit handler of the back buffer: its buffers go, then the buffer memory.
void gfx_free_render_target();
