// The F100/F200's screen: two fixed 320 x 240 RGB565 frame buffers in upper
// memory, one drawn while the display controller shows the other, exchanged
// on the vertical sync; fills and image copies by the blitter. These stand in
// for the render target's and the image's SDL and heap paths:
//   plat_mmsp2_screen_open      RenderTarget::create
//   plat_mmsp2_present          RenderTarget::present
//   plat_mmsp2_clear            RenderTarget::clear
//   plat_mmsp2_fill_rect        RenderTarget::fill_rect
//   plat_mmsp2_image_blit       Image::blit
//   plat_mmsp2_image_blit_full  Image::blit_full
//   plat_mmsp2_display_cleanup  gfx_free_render_target (the exit handler)
//   plat_mmsp2_display_dtor     RenderTarget::~RenderTarget
// The render target's colour buffer is the mapping of the frame buffer being
// drawn, its second colour buffer the one on display; its depth buffer and
// every image's pixels come from upper memory.
#pragma once

#include <cstdint>

struct RenderTarget;
struct Image;

// Sets up upper memory, maps the registers, the blitter and both frame
// buffers, turns the display clock on, sets the CPU clock to 240 MHz, shows
// frame buffer A and clears B to draw into; then the depth buffer. The size
// is kept within the frame buffers' 320 x 240.
void plat_mmsp2_screen_open(RenderTarget& target, int32_t tag, int32_t width, int32_t height, uint8_t swapped);
// Flips on the vertical sync, then hands the new buffers to the pipeline and
// starts the next frame in alpha mode 0.
void plat_mmsp2_present(RenderTarget& target);
// The frame buffer being drawn, all 320 x 240, to 0.
void plat_mmsp2_clear(RenderTarget& target);
void plat_mmsp2_clear_dup(RenderTarget& target);
// RenderTarget::fill_rect's clipping; a blitter fill at alpha mode 0.
void plat_mmsp2_fill_rect(RenderTarget& target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
// The blitter fill of the frame buffer being drawn, unclipped.
void plat_mmsp2_fill_rect_raw(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
// Blitter copies into the frame buffer being drawn; the keyed one leaves out
// source pixels equal to `key`.
void plat_mmsp2_blit(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy, int32_t w,
                     int32_t h);
void plat_mmsp2_blit_keyed(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                           int32_t w, int32_t h, uint16_t key);
// Image::blit's clipping and, at alpha modes other than 0, its pixel path;
// at alpha mode 0 a blitter copy, keyed when the image holds key pixels.
void plat_mmsp2_image_blit(Image const& image, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey);
// The image's top-left min(width, 320) x min(height, 240) pixels to the
// top-left of the frame buffer being drawn, whatever the alpha mode.
void plat_mmsp2_image_blit_full(Image const& image);
// Gives the depth buffer back, restores the clock registers and the CPU
// clock and releases upper memory; safe on a display that never opened.
void plat_mmsp2_display_cleanup(RenderTarget& target);
void plat_mmsp2_display_dtor(RenderTarget& target);
// The flip alone; the flip only while frame buffer B is on display.
void plat_mmsp2_flip(RenderTarget& target);
void plat_mmsp2_flip_to_primary(RenderTarget& target);
// Waits for the blitter to be idle, then runs the flush operation.
void plat_mmsp2_blitter_flush();
// The CPU clock to n MHz.
void plat_mmsp2_set_cpu_clock(uint32_t mhz);
// The CPU PLL value for n MHz: 0x5904 for 240, 0x4904 for 200.
uint16_t plat_mmsp2_pll_value(uint32_t mhz);
