// The gfx_ drawing commands: thin wrappers over the one graphics context.
#include "gfx2d/context/draw_commands.h"

#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"

#include <algorithm>
#include <cmath>

void gfx_set_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The arguments are passed on as given, with no range checks here.
    if (gfx_context)
        gfx_context->set_viewport(x, y, width, height);
}

void gfx_get_viewport(float& x, float& y, float& width, float& height)
{
    int32_t ix, iy, iw, ih;
    // The float form reads through the integer form, so both report the same values, and both
    // report zeros when there is no context.
    gfx_get_viewport_int(ix, iy, iw, ih);
    x = static_cast<float>(ix);
    y = static_cast<float>(iy);
    width = static_cast<float>(iw);
    height = static_cast<float>(ih);
}

void gfx_get_viewport_int(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // All four outputs are zeroed first, so a missing context yields an empty viewport rather than
    // leaving the caller's variables unset.
    x = y = width = height = 0;
    if (!gfx_context)
        return;
    ScreenInfo const& screen = gfx_context->screen;
    x = screen.viewport_x;
    y = screen.viewport_y;
    width = screen.viewport_width;
    height = screen.viewport_height;
}

void gfx_set_pixel(int32_t x, int32_t y, int32_t colour)
{
    if (gfx_context)
        gfx_context->set_pixel(x, y, colour);
}

void gfx_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    if (gfx_context)
        gfx_context->draw_line(x1, y1, x2, y2, colour);
}

void gfx_fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    if (gfx_context)
        gfx_context->fill_rect(x, y, width, height, colour);
}

int32_t gfx_get_pixel(int32_t x, int32_t y)
{
    // Without a context the result is 0, the same value as black.
    return gfx_context ? gfx_context->read_pixel(x, y) : 0;
}

void gfx_set_alpha_mode(float a)
{
    // A NaN leaves both the mode and the factor as they were.
    if (!gfx_context || std::isnan(a))
        return;
    // Only an exact 0 selects plain mode, and the polygon factor becomes full strength.
    if (a == 0.0f) {
        gfx_render_target.set_alpha_mode(0);
        gfx_context->alpha_factor = 1.0f;
        return;
    }
    // a * 255 truncated to int32 (saturating, where a plain conversion would
    // be undefined), then narrowed to int16: |a| beyond 128 wraps, as the
    // narrowing has always done.
    double const scaled = std::trunc(static_cast<double>(a) * 255.0);
    // For example, a = 0.5 gives 127.5, truncated to 127, so the mode is additive 127 and the
    // factor is 0.5; a = 200 gives 51000, which wraps to -14536 and is then raised to 1.
    int32_t const v32 = scaled >= 2147483647.0 ? INT32_MAX
        : scaled <= -2147483648.0              ? INT32_MIN
                                               : static_cast<int32_t>(scaled);
    // Going through uint16_t makes the narrowing a plain wrap modulo 65536.
    int32_t const v = static_cast<int16_t>(static_cast<uint16_t>(v32));
    // The mode value is pushed away from 0 toward the sign of a, so a = -0.002 (scaled to 0) still
    // selects translucent mode with -1 and never falls into plain mode.
    gfx_render_target.set_alpha_mode(a < 0.0f ? std::min(v, -1) : std::max(v, 1));
    // The polygon factor is the magnitude of a, capped at 1, whatever the sign.
    gfx_context->alpha_factor = std::min(std::fabs(a), 1.0f);
}

void gfx_set_transparent_colour(int32_t colour)
{
    if (gfx_context)
        gfx_context->set_transparent_colour(colour);
}

void gfx_drop_background()
{
    // Extra image 0 serves as the background: gfx_screen_to_background grabs into it. The render
    // target is cleared even without a context.
    if (gfx_context)
        gfx_context->free_extra_image(0);
    gfx_render_target.clear();
}

void gfx_screen_to_background()
{
    if (gfx_context)
        gfx_context->grab_screen(0);
}

void gfx_poly_begin(int32_t sprite)
{
    if (gfx_context)
        gfx_context->begin_textured_polygon(sprite);
}

void gfx_poly_vertex(int32_t x, int32_t y, int32_t texture_x, int32_t texture_y, int32_t colour)
{
    // Texture coordinates arrive as whole numbers and are widened to float for the vertex.
    if (gfx_context)
        gfx_context->add_polygon_vertex(x, y, static_cast<float>(texture_x), static_cast<float>(texture_y), colour);
}

void gfx_poly_end()
{
    if (gfx_context)
        gfx_context->draw_polygon();
}

void gfx_create_offscreen(int32_t slot, int32_t sprite, int32_t width, int32_t height)
{
    if (gfx_context)
        gfx_context->create_offscreen(slot, sprite, width, height);
}

void gfx_use_offscreen(int32_t slot)
{
    if (!gfx_context)
        return;
    // Any negative slot ends off-screen drawing; other slot numbers are passed on without a range
    // check here.
    if (slot < 0)
        gfx_context->end_offscreen();
    else
        gfx_context->begin_offscreen(slot);
}

void gfx_ignored_switch(int32_t) {}

int32_t gfx_noop_command(int32_t value)
{
    // The argument comes back unchanged.
    return value;
}

void gfx_offscreen_init() {}

void gfx_offscreen_slot_release(OffscreenSlot*) {}
