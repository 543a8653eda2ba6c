// The shader variants: four flags fixed at compile time, so a pixel of a
// variant runs no test for a feature it lacks.
#pragma once

namespace swr {

template<int T, int C, int L, int Z>
struct ShaderVariant {
    static constexpr bool textured = T != 0;
    static constexpr bool coloured = C != 0;
    static constexpr bool lit = L != 0;
    static constexpr bool depth_tested = Z != 0;
    static constexpr int index = 8 * T + 4 * C + 2 * L + Z;
    // Varyings a vertex carries: s, t; r, g, b; I.
    static constexpr int num_varyings = 2 * T + 3 * C + L;
    static constexpr int colour_varying = 2 * T;        // r when coloured
    static constexpr int light_varying = 2 * T + 3 * C; // I when lit
};

template<int K>
using VariantOf = ShaderVariant<(K >> 3) & 1, (K >> 2) & 1, (K >> 1) & 1, K & 1>;

static_assert(VariantOf<5>::num_varyings == 3, "C, Z: r, g, b");
static_assert(VariantOf<14>::num_varyings == 6, "T, C, L: s, t, r, g, b, I");
static_assert(VariantOf<10>::num_varyings == 3, "T, L: s, t, I (I is walked, never read)");
static_assert(VariantOf<13>::index == 13, "");

} // namespace swr
