// The vertex every rasterizer entry point receives.
#pragma once

#include <cstdint>

namespace swr {

// Before projection x, y, z, w are clip space (16.16). Projection turns x, y
// into the screen position (28.4, y downwards) and z into the depth (16.16,
// integer part 0..16383); w keeps the clip-space w. The varyings, as far as
// the variant has them: s, t (textured), r, g, b (coloured), I (lit), 16.16.
struct ClipVertex {
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t w;
    int32_t varying[8];
};

} // namespace swr
