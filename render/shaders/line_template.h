// The line member shared by every variant: a walk in whole pixels along the
// major axis, the minor coordinate and every interpolant by floor division
// with a carried remainder, so after k of n steps each is its start plus
// floor(k * delta / n) and the last pixel gets exactly the far end's values.
// The first endpoint's pixel is never drawn, the second's always is (when
// it passes the pixel test), so a polyline draws each joint once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/pixel_rules.h"
#include "render/shaders/triangle_setup.h"

namespace swr {

namespace line_detail {

// One quantity of the walk, exact to the last step.
struct ExactStep {
    uint32_t value;    // wraps like the two's-complement sums it stands for
    uint32_t whole;    // floor(delta / n)
    int32_t remainder; // delta - whole * n, in [0, n)
    int32_t error;     // in [0, n)

    // The state after `done` of the n steps from `start` towards start + delta.
    void set_up(int32_t start, int32_t delta, int32_t n, int64_t done)
    {
        int32_t q = delta / n;
        int32_t r = delta - q * n;
        if (r < 0) { // floor, not truncation, for negative deltas
            q -= 1;
            r += n;
        }
        whole = static_cast<uint32_t>(q);
        remainder = r;
        // done and the remainder are below 2^29, so their product fits.
        int64_t const spread = done * r;
        error = static_cast<int32_t>(spread % n);
        value = static_cast<uint32_t>(start) + static_cast<uint32_t>(done) * whole + static_cast<uint32_t>(spread / n);
    }

    void step(int32_t n)
    {
        value += whole;
        error += remainder;
        if (error >= n) {
            error -= n;
            value += 1;
        }
    }
};

} // namespace line_detail

template<typename V>
void RasterizerTemplateShaderBase::line_template(ClipVertex const* p0, ClipVertex const* p1)
{
    using line_detail::ExactStep;
    constexpr int nv = V::num_varyings;

    // The pixels that contain the endpoints; 28.4 positions keep every
    // pixel delta within 29 bits.
    int32_t const x0 = p0->x >> 4, y0 = p0->y >> 4;
    int32_t const dx = (p1->x >> 4) - x0, dy = (p1->y >> 4) - y0;
    if (dx == 0 && dy == 0)
        return;

    // Diagonals walk along y.
    bool const x_major = std::abs(dx) > std::abs(dy);
    int32_t const major_delta = x_major ? dx : dy;
    int32_t const n = std::abs(major_delta);
    int32_t const direction = major_delta > 0 ? 1 : -1;
    int32_t const major_start = x_major ? x0 : y0;
    int32_t const minor_start = x_major ? y0 : x0;

    // Only the steps whose major coordinate lies inside the clip rectangle
    // can draw; the others are skipped in one go, with the state they would
    // have reached, so a line far longer than the screen costs no more than
    // its visible part.
    int64_t const lo = x_major ? clip_x0 : clip_y0;
    int64_t const hi = x_major ? clip_x1 : clip_y1; // exclusive
    int64_t first, last;
    if (direction > 0) {
        first = lo - major_start;
        last = hi - 1 - major_start;
    } else {
        first = major_start - hi + 1;
        last = major_start - lo;
    }
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, n);
    if (first > last)
        return;

    ExactStep minor;
    minor.set_up(minor_start, x_major ? dy : dx, n, first - 1);
    ExactStep z {};
    if constexpr (V::depth_tested)
        z.set_up(p0->z, wrap_sub(p1->z, p0->z), n, first - 1);
    ExactStep varying[nv > 0 ? nv : 1] {};
    for (int i = 0; i < nv; ++i)
        varying[i].set_up(p0->varying[i], wrap_sub(p1->varying[i], p0->varying[i]), n, first - 1);

    PixelTarget const target = pixel_target();
    int32_t const pitch = g_swr.pitch;
    int32_t const x_lo = clip_x0, x_hi = clip_x1, y_lo = clip_y0, y_hi = clip_y1;
    int32_t const offset = row_offset, mask = row_mask;
    int32_t major = static_cast<int32_t>(major_start + direction * (first - 1));
    uint32_t v[nv > 0 ? nv : 1] = {};
    for (int64_t k = first; k <= last; ++k) {
        major += direction;
        minor.step(n);
        if constexpr (V::depth_tested)
            z.step(n);
        unrolled<nv>([&](int i) {
            varying[i].step(n);
            v[i] = varying[i].value;
        });
        int32_t const x = x_major ? major : static_cast<int32_t>(minor.value);
        int32_t const y = x_major ? static_cast<int32_t>(minor.value) : major;
        if ((wrap_add(y, offset) & mask) != 0 || x < x_lo || x >= x_hi || y < y_lo || y >= y_hi)
            continue;
        shade_pixel<V>(target, y * pitch + x, z.value, v);
    }
}

} // namespace swr
