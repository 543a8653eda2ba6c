// Shared by the 2D tests: a small back buffer in a known state, and direct
// access to its pixels, so expectations can be written as coordinates.
#pragma once

#include "gfx2d/image.h"
#include "gfx2d/render_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The global back buffer at width x height, all pixels `background`, whole
// viewport, alpha 0.
inline void reset_back_buffer(int32_t width, int32_t height, uint16_t background = 0)
{
    RenderTarget& t = gfx_render_target;
    if (t.width != width || t.height != height || !t.colour_buffer)
        t.create(0, width, height, 0);
    t.set_alpha_mode(0);
    t.origin_x = t.origin_y = 0;
    t.viewport_width = width;
    t.viewport_height = height;
    for (int32_t i = 0; i < width * height; ++i)
        t.colour_buffer[i] = background;
}

inline uint16_t& pixel_at(int32_t column, int32_t row)
{
    return gfx_render_target.colour_buffer[row * gfx_render_target.width + column];
}

// The back buffer as a picture of rows, for whole-buffer comparisons.
inline std::vector<uint16_t> back_buffer_pixels()
{
    RenderTarget const& t = gfx_render_target;
    return std::vector<uint16_t>(t.colour_buffer, t.colour_buffer + t.width * t.height);
}

// An image of the given rows (top row first); the key flags and has-key
// flag are set from the pixels equal to key.
inline void make_image(Image& image, int32_t width, std::initializer_list<uint16_t> rows, uint16_t key = 0xF810)
{
    int32_t const height = static_cast<int32_t>(rows.size()) / width;
    ASSERT_TRUE(image.allocate(width, height));
    image.key_colour = key;
    int32_t i = 0;
    for (uint16_t p : rows) {
        image.pixels[i] = p;
        if (p == key) {
            image.row_key_flags[i / width] = 1;
            image.has_key = 1;
        }
        ++i;
    }
}
