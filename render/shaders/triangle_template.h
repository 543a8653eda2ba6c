// The triangle member shared by every variant: rejection, doubled area,
// sort by y, gradients, exact edge walk and the affine span. A pixel is
// covered when its sample point (16x, 16y in 28.4) lies at or right of the
// left edge, left of the right edge, at or below the top vertex and above
// the bottom one, so triangles sharing an edge never share a pixel.
#pragma once

#include <algorithm>

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/pixel_rules.h"
#include "render/shaders/span_template.h"
#include "render/shaders/triangle_setup.h"

namespace swr {

namespace triangle_detail {

// d(quantity)/d(pixel) from the 64-bit cross term and 2^32 / area: bits 28
// to 59 of the product taken modulo 2^64.
inline int32_t gradient(int64_t cross, int32_t inv_area)
{
    uint64_t const product = static_cast<uint64_t>(cross) * static_cast<uint64_t>(int64_t {inv_area});
    return low32(static_cast<int64_t>(product) >> 28);
}

// The quantities a vertex contributes to each used slot.
template<typename Layout>
inline void vertex_quantities(ClipVertex const& p, int32_t* q)
{
    int32_t inverse_w = 0;
    if constexpr (Layout::has_inverse_w) {
        inverse_w = swr_recip(p.w);
        q[0] = inverse_w;
    }
    if constexpr (Layout::uses(Layout::z_slot))
        q[Layout::z_slot] = p.z;
    for (int i = 0; i < Layout::varyings; ++i) {
        if constexpr (Layout::has_inverse_w)
            q[Layout::first_varying + i] = fx_mul(p.varying[i], inverse_w);
        else
            q[Layout::first_varying + i] = p.varying[i];
    }
}

// Sets up the walk of the edge from u down to l; false when it covers no
// row (it is then never read).
inline bool set_up_edge(TriangleEdge& e, ClipVertex const& u, ClipVertex const& l)
{
    // ceil(y / 16) as floor((y + 15) / 16): the first row whose sample
    // point is at or below the end.
    int32_t const row_u = wrap_add(u.y, 15) >> 4;
    int32_t const row_l = wrap_add(l.y, 15) >> 4;
    e.row = row_u;
    e.rows_left = wrap_sub(row_l, row_u);
    if (e.rows_left <= 0)
        return false;
    int32_t const dx = wrap_sub(l.x, u.x);
    int32_t const dy = wrap_sub(l.y, u.y);
    int32_t const d = wrap_mul(16, dy);
    // x = ceil of the edge's column at y = 16 * row_u, exactly:
    // floor((16 row_u dx - dx u.y + u.x dy + D - 1) / D).
    int32_t n = wrap_mul(wrap_mul(16, row_u), dx);
    n = wrap_sub(n, wrap_mul(dx, u.y));
    n = wrap_add(n, wrap_mul(u.x, dy));
    n = wrap_add(n, wrap_sub(d, 1));
    swr_udivmod(n, d, &e.x, &e.error);
    swr_udivmod(wrap_mul(16, dx), d, &e.x_step, &e.error_step);
    e.denominator = d;
    return true;
}

// The interpolants at the edge's first pixel (x, row), from their values
// q_u at its upper end u, and their change per row.
template<typename Layout>
inline void set_up_edge_values(TriangleEdge& e, ClipVertex const& u, int32_t const* q_u, PlaneGradients const& g)
{
    int32_t const to_x = wrap_sub(wrap_mul(16, e.x), u.x);
    int32_t const to_row = wrap_sub(wrap_mul(16, e.row), u.y);
    for_each_slot<Layout>([&](int s) {
        int32_t const along_x = wrap_mul(g.d_dx[s], to_x) >> 4;
        int32_t const along_y = wrap_mul(g.d_dy[s], to_row) >> 4;
        e.value[s] = wrap_add(q_u[s], wrap_add(along_x, along_y));
        e.value_step[s] = wrap_add(wrap_mul(g.d_dx[s], e.x_step), g.d_dy[s]);
    });
}

// One row down. The error stays in [0, denominator); on its carry the edge
// moves one more column and the values one more d_dx.
template<typename Layout, bool WithValues>
inline void step_edge(TriangleEdge& e)
{
    e.x = wrap_add(e.x, e.x_step);
    uint32_t error = static_cast<uint32_t>(e.error) + static_cast<uint32_t>(e.error_step);
    bool const carry = error >= static_cast<uint32_t>(e.denominator);
    if (carry) {
        error -= static_cast<uint32_t>(e.denominator);
        e.x = wrap_add(e.x, 1);
    }
    e.error = static_cast<int32_t>(error);
    e.row = wrap_add(e.row, 1);
    e.rows_left -= 1;
    if constexpr (WithValues) {
        for_each_slot<Layout>([&](int s) {
            e.value[s] = wrap_add(e.value[s], e.value_step[s]);
            if (carry)
                e.value[s] = wrap_add(e.value[s], e.gradients->d_dx[s]);
        });
    }
}

// k rows down at once, exactly as k single steps: the carries are
// floor((error + k * error_step) / denominator).
template<typename Layout, bool WithValues>
inline void skip_rows(TriangleEdge& e, int32_t k)
{
    int64_t const total = int64_t {e.error} + int64_t {k} * e.error_step;
    int64_t const carries = total / e.denominator;
    e.error = static_cast<int32_t>(total % e.denominator);
    uint32_t const uk = static_cast<uint32_t>(k);
    uint32_t const uc = static_cast<uint32_t>(carries);
    e.x = static_cast<int32_t>(static_cast<uint32_t>(e.x) + uk * static_cast<uint32_t>(e.x_step) + uc);
    e.row = wrap_add(e.row, k);
    e.rows_left -= k;
    if constexpr (WithValues) {
        for_each_slot<Layout>([&](int s) {
            e.value[s] = static_cast<int32_t>(static_cast<uint32_t>(e.value[s]) +
                                              uk * static_cast<uint32_t>(e.value_step[s]) +
                                              uc * static_cast<uint32_t>(e.gradients->d_dx[s]));
        });
    }
}

// The affine span of one row: the left edge's values, moved to the first
// visible column, stepped by d_dx after every pixel whatever it did.
template<typename V>
inline void affine_span(PixelTarget const& target, int32_t pitch, TriangleEdge const& left,
                        TriangleEdge const& right, int32_t clip_x0, int32_t clip_x1)
{
    using Layout = SlotLayout<V, false>;
    int32_t const x_start = std::max(left.x, clip_x0);
    int32_t const x_end = std::min(right.x, clip_x1);
    if (x_start >= x_end)
        return;
    uint32_t const skipped = static_cast<uint32_t>(x_start) - static_cast<uint32_t>(left.x);
    PlaneGradients const& g = *left.gradients;
    uint32_t z = 0, dz = 0;
    if constexpr (V::depth_tested) {
        z = static_cast<uint32_t>(left.value[0]) + static_cast<uint32_t>(g.d_dx[0]) * skipped;
        dz = static_cast<uint32_t>(g.d_dx[0]);
    }
    constexpr int n = Layout::varyings;
    uint32_t v[n > 0 ? n : 1] = {};
    uint32_t dv[n > 0 ? n : 1] = {};
    for (int i = 0; i < n; ++i) {
        int const s = Layout::first_varying + i;
        dv[i] = static_cast<uint32_t>(g.d_dx[s]);
        v[i] = static_cast<uint32_t>(left.value[s]) + dv[i] * skipped;
    }
    int32_t offset = left.row * pitch + x_start;
    for (int32_t x = x_start; x < x_end; ++x, ++offset) {
        shade_pixel<V>(target, offset, z, v);
        z += dz;
        unrolled<n>([&](int i) { v[i] += dv[i]; });
    }
}

template<typename V, bool Perspective>
void walk_triangle(RasterizerSubdivAffine const& r, ClipVertex const* const p[3], int32_t area)
{
    using Layout = SlotLayout<V, Perspective>;

    // Sort by y; middle_left is 1 for the orders that keep the call's cyclic
    // order, where the middle vertex lies left of the long edge.
    int32_t const y0 = p[0]->y, y1 = p[1]->y, y2 = p[2]->y;
    int top, mid, bottom;
    bool middle_left;
    if (y0 < y1) {
        if (y0 >= y2) {
            top = 2, mid = 0, bottom = 1, middle_left = true;
        } else if (y1 < y2) {
            top = 0, mid = 1, bottom = 2, middle_left = true;
        } else {
            top = 0, mid = 2, bottom = 1, middle_left = false;
        }
    } else {
        if (y1 >= y2) {
            top = 2, mid = 1, bottom = 0, middle_left = false;
        } else if (y0 < y2) {
            top = 1, mid = 0, bottom = 2, middle_left = false;
        } else {
            top = 1, mid = 2, bottom = 0, middle_left = true;
        }
    }
    // An edge taller than 2^27 units would overflow its 16 * dy
    // denominator: no such triangle fits any target, so it is dropped.
    if (int64_t {p[bottom]->y} - p[top]->y >= (int64_t {1} << 27))
        return;

    PlaneGradients g;
    int32_t q[3][kMaxSlots];
    if constexpr (Layout::any) {
        int32_t const inv_area = area_reciprocal(area);
        for (int i = 0; i < 3; ++i)
            vertex_quantities<Layout>(*p[i], q[i]);
        int32_t const y20 = wrap_sub(p[2]->y, p[0]->y), y01 = wrap_sub(p[0]->y, p[1]->y);
        int32_t const x01 = wrap_sub(p[0]->x, p[1]->x), x20 = wrap_sub(p[2]->x, p[0]->x);
        for_each_slot<Layout>([&](int s) {
            int32_t const d01 = wrap_sub(q[0][s], q[1][s]);
            int32_t const d20 = wrap_sub(q[2][s], q[0][s]);
            g.d_dx[s] = gradient(wide_diff(wide(d01, y20), wide(d20, y01)), inv_area);
            g.d_dy[s] = gradient(wide_diff(wide(d20, x01), wide(d01, x20)), inv_area);
        });
    }

    TriangleEdge upper, lower, long_edge;
    ClipVertex const &pt = *p[top], &pm = *p[mid], &pb = *p[bottom];
    if (!set_up_edge(long_edge, pt, pb))
        return;
    bool const has_upper = set_up_edge(upper, pt, pm);
    bool const has_lower = set_up_edge(lower, pm, pb);
    upper.gradients = lower.gradients = long_edge.gradients = &g;
    // Only the left side's values are ever read.
    if constexpr (Layout::any) {
        if (middle_left) {
            if (has_upper)
                set_up_edge_values<Layout>(upper, pt, q[top], g);
            if (has_lower)
                set_up_edge_values<Layout>(lower, pm, q[mid], g);
        } else {
            set_up_edge_values<Layout>(long_edge, pt, q[top], g);
        }
    }

    PixelTarget const target = pixel_target();
    int32_t const pitch = g_swr.pitch;
    int32_t const clip_x0 = r.clip_x0, clip_x1 = r.clip_x1;
    int32_t const clip_y0 = r.clip_y0, clip_y1 = r.clip_y1;
    int32_t const row_offset = r.row_offset, row_mask = r.row_mask;

    // Walks one half; false once the rows have passed the clip rectangle.
    auto const walk_half = [&](TriangleEdge& short_edge) {
        TriangleEdge& left = middle_left ? short_edge : long_edge;
        TriangleEdge& right = middle_left ? long_edge : short_edge;
        int32_t rows = short_edge.rows_left;
        if (left.row < clip_y0) {
            int32_t const k = static_cast<int32_t>(std::min<int64_t>(rows, int64_t {clip_y0} - left.row));
            skip_rows<Layout, true>(left, k);
            skip_rows<Layout, false>(right, k);
            rows -= k;
        }
        for (; rows > 0; --rows) {
            int32_t const row = left.row;
            if (row >= clip_y1)
                return false;
            if ((wrap_add(row, row_offset) & row_mask) == 0) {
                if constexpr (Perspective)
                    RasterizerSubdivAffine::span_template<V>(&left, &right, clip_x0, clip_x1);
                else
                    affine_span<V>(target, pitch, left, right, clip_x0, clip_x1);
            }
            step_edge<Layout, true>(left);
            step_edge<Layout, false>(right);
        }
        return true;
    };
    if (has_upper && !walk_half(upper))
        return;
    if (has_lower)
        walk_half(lower);
}

}  // namespace triangle_detail

template<typename V>
void RasterizerSubdivAffine::triangle_template(ClipVertex const* p0, ClipVertex const* p1, ClipVertex const* p2)
{
    // Rejection by bounding box, in whole pixels, before any arithmetic.
    int32_t const min_x = std::min({p0->x, p1->x, p2->x}) >> 4;
    int32_t const min_y = std::min({p0->y, p1->y, p2->y}) >> 4;
    int32_t const max_x = std::max({p0->x, p1->x, p2->x}) >> 4;
    int32_t const max_y = std::max({p0->y, p1->y, p2->y}) >> 4;
    if (min_x >= clip_x1 || min_y >= clip_y1 || max_x < clip_x0 || max_y < clip_y0)
        return;

    // Doubled area in 1/256 pixel^2. 15 or less drops degenerate and tiny
    // triangles and every one of the other winding.
    int32_t const area = wrap_sub(wrap_mul(wrap_sub(p0->x, p1->x), wrap_sub(p2->y, p0->y)),
                                  wrap_mul(wrap_sub(p0->y, p1->y), wrap_sub(p2->x, p0->x)));
    if (area <= 15)
        return;

    ClipVertex const* const p[3] = {p0, p1, p2};
    if (perspective != 0 && area >= min_perspective_area)
        triangle_detail::walk_triangle<V, true>(*this, p, area);
    else
        triangle_detail::walk_triangle<V, false>(*this, p, area);
}

}  // namespace swr
