// The per-pixel rules every primitive shares: depth test and write, texel
// and key, colour and light, store. Products are unsigned 32-bit and the
// colour shifts logical, so out-of-range colours wrap into the neighbouring
// field instead of being undefined.
#pragma once

#include <cstdint>

#include "render/swr_state.h"

namespace swr {

// What a primitive writes to and samples from, copied from the state when
// the primitive starts so the inner loops keep it in registers.
struct PixelTarget {
    uint16_t* colour;
    int16_t* depth;
    uint16_t const* texture;
    int32_t texture_width;
    int32_t texture_height;
    uint16_t key;
    bool key_enabled;
};

inline PixelTarget pixel_target()
{
    return { g_swr.colour_buffer,  g_swr.depth_buffer, g_swr.texture,         g_swr.texture_width,
             g_swr.texture_height, g_swr.texture_key,  g_swr.key_enabled != 0 };
}

// Smaller depth is nearer and equal depth passes. The depth is written
// before the texel is fetched, so a keyed texel still leaves its depth.
inline bool depth_passes_and_writes(int16_t* depth, int32_t offset, int32_t z)
{
    int32_t const zd = z >> 16;
    if (depth[offset] < zd)
        return false;
    depth[offset] = static_cast<int16_t>(static_cast<uint16_t>(zd));
    return true;
}

// Only the fractions of s and t count, so textures repeat every 1.0. The
// scale is size - 1: s = 0 is the first column, t = 0 the last stored row.
inline uint16_t texel_at(PixelTarget const& target, uint32_t s, uint32_t t)
{
    uint32_t const col = (static_cast<uint32_t>(target.texture_width - 1) * (s & 0xFFFF)) >> 16;
    uint32_t const row_up = (static_cast<uint32_t>(target.texture_height - 1) * (t & 0xFFFF)) >> 16;
    uint32_t const row = static_cast<uint32_t>(target.texture_height - 1) - row_up;
    return target.texture[row * static_cast<uint32_t>(target.texture_width) + col];
}

inline uint32_t grey_of(uint32_t intensity)
{
    int32_t const grey = static_cast<int32_t>(intensity) >> 16;
    return grey < 0 ? 0 : grey > 255 ? 255 : static_cast<uint32_t>(grey);
}

inline uint16_t pack_565(uint32_t r5, uint32_t g6, uint32_t b5)
{
    return static_cast<uint16_t>((r5 << 11) + (g6 << 5) + b5);
}

// The colour of a pixel from its texel (textured variants) and varyings
// (16.16, in vertex order).
template<typename V>
inline uint16_t colour_of(uint16_t texel, uint32_t const* v)
{
    if constexpr (!V::coloured && !V::lit && !V::textured) {
        return 0xFFFF;
    } else if constexpr (V::textured && !V::coloured) {
        // Lit or not: the light of a textured, uncoloured variant is walked
        // like any varying but never scales the texel.
        return texel;
    } else {
        uint32_t r8 = 255, g8 = 255, b8 = 255;
        if constexpr (V::textured) {
            r8 = static_cast<uint32_t>(texel >> 11) << 3;
            g8 = static_cast<uint32_t>((texel >> 5) & 63) << 2;
            b8 = static_cast<uint32_t>(texel & 31) << 3;
        }
        if constexpr (V::coloured && !V::lit) {
            uint32_t const* c = v + V::colour_varying;
            return pack_565((c[0] * r8) >> 19, (c[1] * g8) >> 18, (c[2] * b8) >> 19);
        } else {
            if constexpr (V::coloured) {
                uint32_t const* c = v + V::colour_varying;
                r8 = (c[0] * r8) >> 16;
                g8 = (c[1] * g8) >> 16;
                b8 = (c[2] * b8) >> 16;
            }
            uint32_t const grey = grey_of(v[V::light_varying]);
            return pack_565((grey * r8) >> 11, (grey * g8) >> 10, (grey * b8) >> 11);
        }
    }
}

// Depth, texel and key, colour, store, at element `offset` of both buffers.
// z and the varyings are the pixel's own 16.16 values.
template<typename V>
inline void shade_pixel(PixelTarget const& target, int32_t offset, uint32_t z, uint32_t const* v)
{
    if constexpr (V::depth_tested) {
        if (!depth_passes_and_writes(target.depth, offset, static_cast<int32_t>(z)))
            return;
    }
    uint16_t texel = 0;
    if constexpr (V::textured) {
        texel = texel_at(target, v[0], v[1]);
        if (target.key_enabled && texel == target.key)
            return;
    }
    target.colour[offset] = colour_of<V>(texel, v);
}

} // namespace swr
