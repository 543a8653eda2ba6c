// The 2D drawing commands of the dialect. Each is a thin wrapper over the one
// graphics context (gfx_context); without one they do nothing. Colours are
// 0x00BBGGRR, coordinates relative to the viewport origin.
#pragma once

#include <cstdint>

struct OffscreenSlot;

void gfx_set_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
void gfx_get_viewport(float& x, float& y, float& width, float& height);
void gfx_get_viewport_int(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void gfx_set_pixel(int32_t x, int32_t y, int32_t colour);
void gfx_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void gfx_fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
int32_t gfx_get_pixel(int32_t x, int32_t y);
// 0 plain, > 0 additive, < 0 translucent, weight |a| * 255; also the alpha
// factor of polygon vertices.
void gfx_set_alpha_mode(float a);
void gfx_set_transparent_colour(int32_t colour);
void gfx_drop_background();
void gfx_screen_to_background();
void gfx_poly_begin(int32_t sprite);
void gfx_poly_vertex(int32_t x, int32_t y, int32_t texture_x, int32_t texture_y, int32_t colour);
void gfx_poly_end();
void gfx_create_offscreen(int32_t slot, int32_t sprite, int32_t width, int32_t height);
void gfx_use_offscreen(int32_t slot);

// Settings accepted and ignored on this platform.
void gfx_ignored_switch(int32_t flag);
int32_t gfx_noop_command(int32_t value);
void gfx_offscreen_init();
void gfx_offscreen_slot_release(OffscreenSlot* slot);
