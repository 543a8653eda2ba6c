// The span member of the perspective path: one row cut into pieces of 16
// pixels. At both ends of a piece the true varyings are recovered from the
// interpolated v/w and 1/w with one reciprocal each; inside a piece they are
// stepped linearly. Depth is not divided by w and is stepped linearly.
#pragma once

#include <algorithm>

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/pixel_rules.h"
#include "render/shaders/triangle_setup.h"

namespace swr {

namespace span_detail {

// Division by 16 truncated toward zero.
inline int32_t div16(int32_t d)
{
    return d < 0 ? wrap_add(d, 15) >> 4 : d >> 4;
}

template<typename V>
inline void fill_piece(PixelTarget const& target, int32_t offset, int32_t count, uint32_t z, uint32_t dz, uint32_t* v,
                       uint32_t const* dv)
{
    constexpr int n = V::num_varyings;
    for (int32_t j = 0; j < count; ++j, ++offset) {
        shade_pixel<V>(target, offset, z, v);
        z += dz;
        unrolled<n>([&](int i) { v[i] += dv[i]; });
    }
}

} // namespace span_detail

template<typename V>
void RasterizerSubdivAffine::span_template(TriangleEdge const* left, TriangleEdge const* right, int32_t clip_x0,
                                           int32_t clip_x1)
{
    using Layout = SlotLayout<V, true>;
    using span_detail::div16;
    constexpr int n = Layout::varyings;
    constexpr int first = Layout::first_varying;

    int32_t const start = std::max(left->x, clip_x0);
    int32_t const end = std::min(right->x, clip_x1);
    PlaneGradients const& g = *left->gradients;

    // Running values at column x (slots 0, 1 and the varyings).
    int32_t const advance = left->x < clip_x0 ? wrap_sub(clip_x0, left->x) : 0;
    int32_t q = 0, dq = 0, z = 0, dz = 0;
    int32_t vw[n > 0 ? n : 1] = {}, dvw[n > 0 ? n : 1] = {};
    if constexpr (Layout::has_inverse_w) {
        dq = g.d_dx[0];
        q = wrap_add(left->value[0], wrap_mul(dq, advance));
    }
    if constexpr (V::depth_tested) {
        dz = g.d_dx[1];
        z = wrap_add(left->value[1], wrap_mul(dz, advance));
    }
    for (int i = 0; i < n; ++i) {
        dvw[i] = g.d_dx[first + i];
        vw[i] = wrap_add(left->value[first + i], wrap_mul(dvw[i], advance));
    }

    PixelTarget const target = pixel_target();
    int32_t const row_base = left->row * g_swr.pitch;
    uint32_t v[n > 0 ? n : 1] = {}, dv[n > 0 ? n : 1] = {};
    int32_t x = start;
    while (int64_t { end } - x >= 16) {
        if constexpr (n > 0) {
            int32_t const near_w = swr_recip(q);
            int32_t const far_w = swr_recip(wrap_add(q, wrap_mul(16, dq)));
            for (int i = 0; i < n; ++i) {
                int32_t const a = fx_mul(vw[i], near_w);
                int32_t const b = fx_mul(wrap_add(vw[i], wrap_mul(16, dvw[i])), far_w);
                v[i] = static_cast<uint32_t>(a);
                dv[i] = static_cast<uint32_t>(div16(wrap_sub(b, a)));
            }
        }
        uint32_t const piece_dz = static_cast<uint32_t>(div16(wrap_mul(16, dz)));
        span_detail::fill_piece<V>(target, row_base + x, 16, static_cast<uint32_t>(z), piece_dz, v, dv);
        q = wrap_add(q, wrap_mul(16, dq));
        z = wrap_add(z, wrap_mul(16, dz));
        for (int i = 0; i < n; ++i)
            vw[i] = wrap_add(vw[i], wrap_mul(16, dvw[i]));
        x += 16;
    }

    if (int64_t { end } - x <= 0)
        return;
    int32_t const rest = end - x; // below 16
    // 1/rest in 16.16; the plain white variant steps nothing and needs none.
    int32_t inv_rest = 0;
    if constexpr (n > 0 || V::depth_tested)
        inv_rest = swr_recip(rest << 16);
    uint32_t const rest_dz = static_cast<uint32_t>(fx_mul(wrap_mul(rest, dz), inv_rest));
    if constexpr (n > 0) {
        int32_t const near_w = swr_recip(q);
        int32_t const far_w = swr_recip(wrap_add(q, wrap_mul(rest, dq)));
        for (int i = 0; i < n; ++i) {
            int32_t const a = fx_mul(vw[i], near_w);
            int32_t const b = fx_mul(wrap_add(vw[i], wrap_mul(rest, dvw[i])), far_w);
            v[i] = static_cast<uint32_t>(a);
            dv[i] = static_cast<uint32_t>(fx_mul(wrap_sub(b, a), inv_rest));
        }
    }
    span_detail::fill_piece<V>(target, row_base + x, rest, static_cast<uint32_t>(z), rest_dz, v, dv);
}

} // namespace swr
