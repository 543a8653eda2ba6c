// Colours of the 2D layer: commands speak 0x00BBGGRR (red in the low byte),
// images and the back buffer hold RGB565 (red in bits 15-11, green 10-5,
// blue 4-0).
#pragma once

#include "render/config.h"

#include <cstdint>

// RGB(255, 0, 128): the default transparent colour of sprite loads and grabs,
// in RGB565 the same key the pipeline's textures start with.
constexpr int32_t gfx_default_transparent_colour = 0x8000FF;
constexpr uint16_t gfx_default_key_rgb565 = swr::default_texture_key;
// What a producer that found no key pixel leaves as the key value.
constexpr uint16_t gfx_no_key_rgb565 = 0xFFFF;

// Command colour to RGB565: the top bits of each channel byte.
constexpr uint16_t gfx_colour_to_rgb565(uint32_t c)
{
    return static_cast<uint16_t>(((c & 0xF8u) << 8) | ((c >> 5) & 0x07E0u) | ((c >> 19) & 0x001Fu));
}

// RGB565 back to a command colour; the low bits of each channel come back 0,
// so white reads back as 0x00F8FCF8.
constexpr int32_t gfx_rgb565_to_colour(uint16_t p)
{
    uint32_t const v = p;
    return static_cast<int32_t>(((v >> 11) << 3) | (((v >> 5) & 0x3Fu) << 10) | ((v & 0x1Fu) << 19));
}

// RGB565 widened to 8 bits a channel for the picture writers: each
// channel's bits at the top of its byte, the low bits 0.
struct Rgb8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};
constexpr Rgb8 gfx_rgb565_to_rgb8(uint16_t p)
{
    return { static_cast<uint8_t>((p >> 11) << 3), static_cast<uint8_t>((p >> 3) & 0xFC),
             static_cast<uint8_t>((p & 0x1F) << 3) };
}

static_assert(gfx_colour_to_rgb565(gfx_default_transparent_colour) == gfx_default_key_rgb565);
static_assert(gfx_rgb565_to_colour(0xFFFF) == 0x00F8FCF8);
