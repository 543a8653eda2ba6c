// The pixel loop of the affine path: one row of a triangle with every value
// it needs held in locals, so nothing is reloaded after a pixel is stored.
// It applies the same per-pixel rules as shade_pixel (depth, texel and key,
// colour, store) in forms that cost fewer instructions for the same bits:
// - s and t are stepped as s << 16 and t << 16: only their fractions count,
//   and the top half of (size - 1) * (fraction << 16) is the texel column
//   or row, one multiply-high on the console, without masking;
// - the key is compared as a 32-bit value, 0x10000 when the key is off, so
//   a disabled key needs no second test;
// - a flat triangle (no texture, every varying the same at its corners) has
//   one colour, worked out once per triangle.
#pragma once

#include <cstdint>

#include "render/shaders/pixel_rules.h"
#include "render/shaders/triangle_setup.h"

namespace swr {

// What the pixels of one triangle read, set up once per triangle: the
// buffers, the texture and key, the flat colour and each value's step to
// the next pixel.
template<typename V, bool Flat>
struct SpanPixels {
    // z (depth-tested variants) then, unless the triangle is flat, the
    // varyings; s and t shifted left by 16.
    static constexpr int count = (V::depth_tested ? 1 : 0) + (Flat ? 0 : V::num_varyings);
    static constexpr int size = count > 0 ? count : 1;

    uint16_t* colour;
    int16_t* depth;
    // Texel (col, row up from the last stored row) is last_row[col - up * width].
    uint16_t const* texture_last_row;
    std::ptrdiff_t texture_width;
    uint64_t width_less_one;
    uint64_t height_less_one;
    uint32_t key; // the key colour, or 0x10000 (no texel) when the key is off
    uint16_t flat_colour;
    int32_t pitch;
    uint32_t d_dx[size];

    void set_target()
    {
        colour = g_swr.colour_buffer;
        depth = g_swr.depth_buffer;
        pitch = g_swr.pitch;
        texture_width = g_swr.texture_width;
        width_less_one = static_cast<uint32_t>(g_swr.texture_width - 1);
        height_less_one = static_cast<uint32_t>(g_swr.texture_height - 1);
        key = g_swr.key_enabled != 0 ? g_swr.texture_key : 0x10000u;
        texture_last_row = nullptr;
        if (V::textured && g_swr.texture != nullptr)
            texture_last_row = g_swr.texture + (g_swr.texture_height - 1) * texture_width;
    }

    // Shades the pixels at row_start + x for x from x_start to x_end - 1,
    // the values starting at `start` (in the order of d_dx). With OneRow, t
    // does not change along a row (its d_dx is 0), so every pixel of the
    // row samples the same texture row, found once.
    template<bool OneRow = false>
    [[gnu::always_inline]] void fill(std::ptrdiff_t row_start, int32_t x_start, int32_t x_end,
                                     uint32_t const* start) const
    {
        static_assert(!OneRow || V::textured, "only a texture has rows");
        constexpr int m = Flat ? 0 : V::num_varyings;
        constexpr int first = V::depth_tested ? 1 : 0;
        uint32_t z = 0, dz = 0;
        if constexpr (V::depth_tested) {
            z = start[0];
            dz = d_dx[0];
        }
        uint32_t v[m > 0 ? m : 1], dv[m > 0 ? m : 1];
        unrolled<m>([&](int i) {
            v[i] = start[first + i];
            dv[i] = d_dx[first + i];
        });
        // Counted up from -n to 0 over the ends of both rows: one index for
        // both buffers, and its own sign ends the loop.
        std::ptrdiff_t const end = row_start + x_end;
        uint16_t* const colour_end = colour + end;
        int16_t* const depth_end = depth + end;
        uint16_t const* last_row = texture_last_row;
        std::ptrdiff_t const width = texture_width;
        uint64_t const w1 = width_less_one;
        uint64_t const h1 = height_less_one;
        uint32_t const key_colour = key;
        uint16_t const flat = flat_colour;
        if constexpr (OneRow)
            last_row -= static_cast<std::ptrdiff_t>((h1 * v[1]) >> 32) * width;
        // One pixel: depth, texel and key, colour, store; then every value
        // steps, whatever the pixel did.
        auto const pixel = [&](std::ptrdiff_t i) {
            do {
                if constexpr (V::depth_tested) {
                    // z >> 16 of a 32-bit z always fits 16 bits.
                    int16_t const zd = static_cast<int16_t>(static_cast<int32_t>(z) >> 16);
                    if (depth_end[i] < zd)
                        break;
                    depth_end[i] = zd;
                }
                if constexpr (Flat) {
                    colour_end[i] = flat;
                } else {
                    uint16_t texel = 0;
                    if constexpr (V::textured) {
                        std::ptrdiff_t const col = static_cast<std::ptrdiff_t>((w1 * v[0]) >> 32);
                        if constexpr (OneRow) {
                            texel = last_row[col];
                        } else {
                            std::ptrdiff_t const up = static_cast<std::ptrdiff_t>((h1 * v[1]) >> 32);
                            texel = last_row[col - up * width];
                        }
                        if (texel == key_colour)
                            break;
                    }
                    colour_end[i] = colour_of<V>(texel, v);
                }
            } while (false);
            if constexpr (V::depth_tested)
                z += dz;
            if constexpr (!Flat)
                unrolled<m>([&](int k) {
                    if (!OneRow || k != 1)
                        v[k] += dv[k];
                });
        };
        // One pixel a turn, also for a flat triangle: spans are short, and
        // taking pixels in pairs needs a test for an odd one first, a
        // branch that misses half the time.
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(x_start) - x_end; i != 0; ++i)
            pixel(i);
    }
};

// The pixels and, for rows cut by the clip rectangle, each value as a
// plane: at column x of row y it is base + d_dx * x + d_dy * y, modulo 2^32.
template<typename V, bool Flat>
struct SpanSetup : SpanPixels<V, Flat> {
    using SpanPixels<V, Flat>::size;
    uint32_t base[size];
    uint32_t d_dy[size];
};

// GCC at -O3 would also make a copy of the pixel loop for a texture one texel
// wide, which costs the general loop a register it needs.
#if defined(__GNUC__) && !defined(__clang__)
#define SWR_ONE_PIXEL_LOOP __attribute__((optimize("no-version-loops-for-strides")))
#else
#define SWR_ONE_PIXEL_LOOP
#endif

// Fills columns x_start to x_end - 1 of row y.
template<typename V, bool Flat>
[[gnu::noinline]] SWR_ONE_PIXEL_LOOP void fill_affine_span(SpanSetup<V, Flat> const& s, int32_t y, int32_t x_start,
                                                           int32_t x_end)
{
    uint32_t const x = static_cast<uint32_t>(x_start);
    uint32_t const row = static_cast<uint32_t>(y);
    uint32_t start[SpanSetup<V, Flat>::size];
    unrolled<SpanSetup<V, Flat>::count>([&](int j) { start[j] = s.base[j] + s.d_dy[j] * row + s.d_dx[j] * x; });
    s.fill(static_cast<std::ptrdiff_t>(y) * s.pitch, x_start, x_end, start);
}

} // namespace swr
