// The triangle member shared by every variant: rejection, doubled area,
// sort by y, gradients, exact edge walk and the affine span. A pixel is
// covered when its sample point (16x, 16y in 28.4) lies at or right of the
// left edge, left of the right edge, at or below the top vertex and above
// the bottom one, so triangles sharing an edge never share a pixel.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/affine_span.h"
#include "render/shaders/pixel_rules.h"
#include "render/shaders/shader_variant.h"
#include "render/shaders/span_template.h"
#include "render/shaders/triangle_setup.h"

namespace swr {

namespace triangle_detail {

// d(quantity)/d(pixel) from the 64-bit cross term and 2^32 / area: bits 28
// to 59 of the product taken modulo 2^64.
inline int32_t gradient(int64_t cross, int32_t inv_area)
{
    uint64_t const product = static_cast<uint64_t>(cross) * static_cast<uint64_t>(int64_t { inv_area });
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
[[gnu::always_inline]] inline bool set_up_edge(EdgeStep& e, ClipVertex const& u, ClipVertex const& l)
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
    FloorQuotient const first = floor_divide(n, d);
    FloorQuotient const step = floor_divide(wrap_mul(16, dx), d);
    e.x = first.q;
    e.error = first.r;
    e.x_step = step.q;
    e.error_step = step.r;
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

// k rows down at once for the edge's column and error, exactly as k single
// steps: the carries are floor((error + k * error_step) / denominator).
// Returns the carries.
inline uint32_t skip_edge_rows(EdgeStep& e, int32_t k)
{
    int64_t const total = int64_t { e.error } + int64_t { k } * e.error_step;
    uint32_t const carries = static_cast<uint32_t>(total / e.denominator);
    e.error = static_cast<int32_t>(total % e.denominator);
    e.x = static_cast<int32_t>(static_cast<uint32_t>(e.x) + static_cast<uint32_t>(k) * static_cast<uint32_t>(e.x_step)
                               + carries);
    return carries;
}

// The same for the whole edge record: its row and, with values, the
// interpolants, which take one more d_dx on every carry.
template<typename Layout, bool WithValues>
inline void skip_rows(TriangleEdge& e, int32_t k)
{
    uint32_t const uc = skip_edge_rows(e, k);
    uint32_t const uk = static_cast<uint32_t>(k);
    e.row = wrap_add(e.row, k);
    e.rows_left -= k;
    if constexpr (WithValues) {
        for_each_slot<Layout>([&](int s) {
            e.value[s]
                = static_cast<int32_t>(static_cast<uint32_t>(e.value[s]) + uk * static_cast<uint32_t>(e.value_step[s])
                                       + uc * static_cast<uint32_t>(e.gradients->d_dx[s]));
        });
    }
}

// The vertices in the order (top, middle, bottom); middle_left is 1 for the
// orders that keep the call's cyclic order, where the middle vertex lies
// left of the long edge.
struct SortedByY {
    uint8_t top, mid, bottom;
    bool middle_left;
};

[[gnu::always_inline]] inline SortedByY sort_by_y(ClipVertex const* const p[3])
{
    // The order the decision tree y0 < y1, then y0 < y2 or y1 < y2, gives,
    // looked up from the three comparisons at once: which order a triangle
    // takes is as good as random, so branches on it would mostly miss.
    static constexpr SortedByY orders[8] = {
        { 2, 1, 0, false }, // y0 >= y1, y0 >= y2, y1 >= y2
        { 1, 2, 0, true },  // y0 >= y1, y0 >= y2, y1 < y2
        { 2, 1, 0, false }, // y0 >= y1, y0 < y2, y1 >= y2 (cannot be)
        { 1, 0, 2, false }, // y0 >= y1, y0 < y2, y1 < y2
        { 2, 0, 1, true },  // y0 < y1, y0 >= y2, y1 >= y2
        { 2, 0, 1, true },  // y0 < y1, y0 >= y2, y1 < y2 (cannot be)
        { 0, 2, 1, false }, // y0 < y1, y0 < y2, y1 >= y2
        { 0, 1, 2, true },  // y0 < y1, y0 < y2, y1 < y2
    };
    int32_t const y0 = p[0]->y, y1 = p[1]->y, y2 = p[2]->y;
    return orders[4 * (y0 < y1) + 2 * (y0 < y2) + (y1 < y2)];
}

// The per-pixel gradients of every slot the layout uses, from the slot
// quantities q(i, s) of the vertices in call order.
template<typename Layout, typename Quantity>
inline void plane_gradients(ClipVertex const* const p[3], Quantity const& q, int32_t area, PlaneGradients& g)
{
    int32_t const inv_area = area_reciprocal(area);
    int32_t const y20 = wrap_sub(p[2]->y, p[0]->y), y01 = wrap_sub(p[0]->y, p[1]->y);
    int32_t const x01 = wrap_sub(p[0]->x, p[1]->x), x20 = wrap_sub(p[2]->x, p[0]->x);
    for_each_slot<Layout>([&](int s) {
        int32_t const d01 = wrap_sub(q(0, s), q(1, s));
        int32_t const d20 = wrap_sub(q(2, s), q(0, s));
        g.d_dx[s] = gradient(wide_diff(wide(d01, y20), wide(d20, y01)), inv_area);
        g.d_dy[s] = gradient(wide_diff(wide(d20, x01), wide(d01, x20)), inv_area);
    });
}

// The quantity of affine slot s at a vertex: 0 z, 1.. the varyings, read
// where the vertex holds them.
[[gnu::always_inline]] inline int32_t affine_quantity(ClipVertex const& p, int s)
{
    return s == 0 ? p.z : p.varying[s - 1];
}

// An edge taller than 2^27 units would overflow its 16 * dy denominator: no
// such triangle fits any target, so it is dropped.
inline bool too_tall(ClipVertex const& top, ClipVertex const& bottom)
{
    return int64_t { bottom.y } - top.y >= (int64_t { 1 } << 27);
}

// The perspective path: every drawn row goes to the variant's span member
// with the two edge records, as its interface has them.
template<typename V>
void walk_triangle_perspective(RasterizerSubdivAffine const& r, ClipVertex const* const p[3], int32_t area)
{
    using Layout = SlotLayout<V, true>;
    SortedByY const order = sort_by_y(p);
    if (too_tall(*p[order.top], *p[order.bottom]))
        return;

    PlaneGradients g;
    int32_t q[3][max_slots];
    if constexpr (Layout::any) {
        for (int i = 0; i < 3; ++i)
            vertex_quantities<Layout>(*p[i], q[i]);
        plane_gradients<Layout>(
            p, [&](int i, int s) { return q[i][s]; }, area, g);
    }

    TriangleEdge upper, lower, long_edge;
    ClipVertex const &pt = *p[order.top], &pm = *p[order.mid], &pb = *p[order.bottom];
    bool const middle_left = order.middle_left;
    if (!set_up_edge(long_edge, pt, pb))
        return;
    bool const has_upper = set_up_edge(upper, pt, pm);
    bool const has_lower = set_up_edge(lower, pm, pb);
    upper.gradients = lower.gradients = long_edge.gradients = &g;
    // Only the left side's values are ever read.
    if constexpr (Layout::any) {
        if (middle_left) {
            if (has_upper)
                set_up_edge_values<Layout>(upper, pt, q[order.top], g);
            if (has_lower)
                set_up_edge_values<Layout>(lower, pm, q[order.mid], g);
        } else {
            set_up_edge_values<Layout>(long_edge, pt, q[order.top], g);
        }
    }

    int32_t const clip_x0 = r.clip_x0, clip_x1 = r.clip_x1;
    int32_t const clip_y0 = r.clip_y0, clip_y1 = r.clip_y1;
    int32_t const row_offset = r.row_offset, row_mask = r.row_mask;

    // Walks one half; false once the rows have passed the clip rectangle.
    auto const walk_half = [&](TriangleEdge& short_edge) {
        TriangleEdge& left = middle_left ? short_edge : long_edge;
        TriangleEdge& right = middle_left ? long_edge : short_edge;
        int32_t rows = short_edge.rows_left;
        if (left.row < clip_y0) {
            int32_t const k = static_cast<int32_t>(std::min<int64_t>(rows, int64_t { clip_y0 } - left.row));
            skip_rows<Layout, true>(left, k);
            skip_rows<Layout, false>(right, k);
            rows -= k;
        }
        for (; rows > 0; --rows) {
            int32_t const row = left.row;
            if (row >= clip_y1)
                return false;
            if ((wrap_add(row, row_offset) & row_mask) == 0)
                RasterizerSubdivAffine::span_template<V>(&left, &right, clip_x0, clip_x1);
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

// The interpolants of the affine path. On the rows of one left edge the
// value at column x of row y is the edge's first value plus d_dx and d_dy
// times the distance from the edge's first pixel: that is exactly what
// stepping the value row by row (plus d_dx on every carry) and then along
// the span gives, the sums being taken modulo 2^32, so a value may equally
// be taken from its plane or stepped.
// The entries: z (depth-tested variants) and, unless the triangle is flat,
// the varyings, in slot order. s and t are held shifted left by 16 (only
// their fractions count), their gradients likewise.
template<typename V, bool Flat>
struct AffineValues {
    static constexpr int count = SpanPixels<V, Flat>::count;
    static constexpr int size = SpanPixels<V, Flat>::size;
    static constexpr int first_varying = V::depth_tested ? 1 : 0;
    // The affine slot of entry j: 0 z, 1.. the varyings.
    static constexpr int slot(int j) { return V::depth_tested ? j : j + 1; }
    static constexpr int shift(int j) { return V::textured && j >= first_varying && j < first_varying + 2 ? 16 : 0; }

    // The pixels' shared state and the gradients, d_dx into the pixels'.
    static void set_up(SpanPixels<V, Flat>& pixels, uint32_t* d_dy, ClipVertex const* const p[3], int32_t area,
                       PlaneGradients& g)
    {
        using Layout = SlotLayout<V, false>;
        auto const q = [&](int i, int s) { return affine_quantity(*p[i], s); };
        pixels.flat_colour = 0;
        if constexpr (Flat) {
            uint32_t v[V::num_varyings > 0 ? V::num_varyings : 1] = {};
            for (int i = 0; i < V::num_varyings; ++i)
                v[i] = static_cast<uint32_t>(p[0]->varying[i]);
            pixels.flat_colour = colour_of<V>(0, v);
        }
        if constexpr (count > 0) {
            if constexpr (Flat)
                plane_gradients<SlotLayout<ShaderVariant<0, 0, 0, 1>, false>>(p, q, area, g);
            else
                plane_gradients<Layout>(p, q, area, g);
            unrolled<count>([&](int j) {
                pixels.d_dx[j] = static_cast<uint32_t>(g.d_dx[slot(j)]) << shift(j);
                d_dy[j] = static_cast<uint32_t>(g.d_dy[slot(j)]) << shift(j);
            });
        }
        pixels.set_target();
    }

    // The value of entry j at the edge's first pixel (x, row), from its
    // upper end u.
    static uint32_t at_edge(EdgeStep const& e, ClipVertex const& u, PlaneGradients const& g, int j)
    {
        int const s = slot(j);
        int32_t const along_x = wrap_mul(g.d_dx[s], wrap_sub(wrap_mul(16, e.x), u.x)) >> 4;
        int32_t const along_y = wrap_mul(g.d_dy[s], wrap_sub(wrap_mul(16, e.row), u.y)) >> 4;
        return static_cast<uint32_t>(wrap_add(affine_quantity(u, s), wrap_add(along_x, along_y))) << shift(j);
    }

    // The planes through the values the left edge starts with.
    static void set_planes(SpanSetup<V, Flat>& span, EdgeStep const& e, ClipVertex const& u, PlaneGradients const& g)
    {
        unrolled<count>([&](int j) {
            span.base[j] = at_edge(e, u, g, j) - span.d_dx[j] * static_cast<uint32_t>(e.x)
                - span.d_dy[j] * static_cast<uint32_t>(e.row);
        });
    }
};

// One row down for an edge's column and error held in locals. The error
// stays in [0, denominator) and the denominator below 2^31, so the sum minus
// the denominator lies within the signed 32-bit range and its sign tells
// whether the row carries. The carry is taken without a branch: which rows
// carry follows the slope, which no predictor learns in the few rows of a
// small triangle. Returns all ones on a carry, else 0.
[[gnu::always_inline]] inline uint32_t step_edge_columns(uint32_t& x, uint32_t& error, EdgeStep const& e)
{
    uint32_t const denominator = static_cast<uint32_t>(e.denominator);
    uint32_t const over = error + static_cast<uint32_t>(e.error_step) - denominator;
    uint32_t const below = static_cast<uint32_t>(static_cast<int32_t>(over) >> 31); // all ones: no carry
    error = over + (denominator & below);
    x += static_cast<uint32_t>(e.x_step) + 1 + below;
    return ~below;
}

// What the rows of one clipped affine triangle share.
template<typename V, bool Flat>
struct AffineRows {
    SpanSetup<V, Flat> span;
    int32_t clip_x0, clip_x1, clip_y0, clip_y1;
    int32_t row_offset, row_mask;
};

// The rows of one half: `rows` rows from `row` down, both edges stepping
// after every row. False once the rows have passed the clip rectangle.
template<typename V, bool Flat>
[[gnu::always_inline]] inline bool walk_affine_half(AffineRows<V, Flat> const& t, int32_t row, int32_t rows,
                                                    EdgeStep& left, EdgeStep& right)
{
    if (row < t.clip_y0) {
        int32_t const k = static_cast<int32_t>(std::min<int64_t>(rows, int64_t { t.clip_y0 } - row));
        skip_edge_rows(left, k);
        skip_edge_rows(right, k);
        rows -= k;
        row += k;
    }
    bool const beyond = int64_t { row } + rows > t.clip_y1;
    if (beyond)
        rows = std::max(0, t.clip_y1 - row);
    uint32_t left_x = static_cast<uint32_t>(left.x), left_error = static_cast<uint32_t>(left.error);
    uint32_t right_x = static_cast<uint32_t>(right.x), right_error = static_cast<uint32_t>(right.error);
    for (; rows > 0; --rows, ++row) {
        int32_t const x_start = std::max(static_cast<int32_t>(left_x), t.clip_x0);
        int32_t const x_end = std::min(static_cast<int32_t>(right_x), t.clip_x1);
        if (x_start < x_end && (t.row_mask == 0 || (wrap_add(row, t.row_offset) & t.row_mask) == 0))
            fill_affine_span<V, Flat>(t.span, row, x_start, x_end);
        step_edge_columns(left_x, left_error, left);
        step_edge_columns(right_x, right_error, right);
    }
    left.x = static_cast<int32_t>(left_x);
    left.error = static_cast<int32_t>(left_error);
    right.x = static_cast<int32_t>(right_x);
    right.error = static_cast<int32_t>(right_error);
    return !beyond;
}

// The affine path of a triangle the clip rectangle or the row mask cuts. A
// flat triangle (Flat) has no texture and the same varyings at its three
// corners: its gradients are 0 and every pixel gets the corners' colour, so
// the varyings are neither set up nor stepped.
template<typename V, bool Flat>
void walk_triangle_affine(RasterizerSubdivAffine const& r, ClipVertex const* const p[3], int32_t area)
{
    using Values = AffineValues<V, Flat>;
    SortedByY const order = sort_by_y(p);
    if (too_tall(*p[order.top], *p[order.bottom]))
        return;

    ClipVertex const &pt = *p[order.top], &pm = *p[order.mid], &pb = *p[order.bottom];
    EdgeStep upper {}, lower {}, long_edge; // zeroed: a missing half is never walked, but the compiler cannot see that
    if (!set_up_edge(long_edge, pt, pb))
        return;
    bool const has_upper = set_up_edge(upper, pt, pm);
    bool const has_lower = set_up_edge(lower, pm, pb);

    AffineRows<V, Flat> t;
    PlaneGradients g;
    Values::set_up(t.span, t.span.d_dy, p, area, g);
    t.clip_x0 = r.clip_x0;
    t.clip_x1 = r.clip_x1;
    t.clip_y0 = r.clip_y0;
    t.clip_y1 = r.clip_y1;
    t.row_offset = r.row_offset;
    t.row_mask = r.row_mask;

    if (order.middle_left) {
        if (has_upper) {
            Values::set_planes(t.span, upper, pt, g);
            if (!walk_affine_half<V, Flat>(t, upper.row, upper.rows_left, upper, long_edge))
                return;
        }
        if (has_lower) {
            Values::set_planes(t.span, lower, pm, g);
            walk_affine_half<V, Flat>(t, lower.row, lower.rows_left, lower, long_edge);
        }
    } else {
        Values::set_planes(t.span, long_edge, pt, g);
        if (has_upper && !walk_affine_half<V, Flat>(t, upper.row, upper.rows_left, long_edge, upper))
            return;
        if (has_lower)
            walk_affine_half<V, Flat>(t, lower.row, lower.rows_left, long_edge, lower);
    }
}

// Corners less than this far from the origin (28.4, 1024 pixels): the
// edge set-up then forms no 32-bit sum or product that could wrap.
constexpr int32_t small_corner_limit = 1 << 14;

// Edges shorter than this (28.4 units: 16 pixels) divide by their height
// with a table of reciprocals instead of a division, which the console
// does in software.
constexpr int32_t short_edge_limit = 256;

struct ShortEdgeReciprocals {
    uint32_t of[short_edge_limit]; // floor((2^32 - 1) / d), that is ceil(2^32 / d) - 1
};

constexpr ShortEdgeReciprocals make_short_edge_reciprocals()
{
    ShortEdgeReciprocals t {};
    for (int32_t d = 1; d < short_edge_limit; ++d)
        t.of[d] = static_cast<uint32_t>(0xFFFFFFFFu / static_cast<uint32_t>(d));
    return t;
}

inline constexpr ShortEdgeReciprocals short_edge_reciprocals = make_short_edge_reciprocals();

// floor_divide(n, d) for 0 < d < short_edge_limit and |n| < 2^15. With
// R = ceil(2^32 / d), n R / 2^32 lies above n / d by less than 2^-17 for
// n >= 0, too little to reach the next whole number (the fraction of n / d
// is at most 1 - 1/d), and below it by as little for n < 0, which can only
// take an exact quotient one lower: the remainder then comes out as d and
// is put back.
[[gnu::always_inline]] inline FloorQuotient divide_by_short_edge(int32_t n, int32_t d)
{
    int64_t const reciprocal = int64_t { short_edge_reciprocals.of[d] } + 1;
    int32_t q = static_cast<int32_t>((int64_t { n } * reciprocal) >> 32);
    int32_t r = n - q * d;
    if (r >= d) {
        r -= d;
        q += 1;
    }
    return { q, r };
}

// set_up_edge for an edge between small corners, with one division instead
// of two, none for a short one. With dx = q dy + r (the slope's floor division) and u.x = 16 X + f,
// the numerator of the first column, dx a + u.x dy + 16 dy - 1 with
// a = 16 row_u - u.y in 0..15, is 16 dy X + dy (q a + f + 16) + r a - 1: its
// quotient by 16 dy is X plus the whole sixteenths of q a + f + 16, and one
// less or more as the rest, -1 up to 30 dy, falls below 0 or reaches 16 dy.
[[gnu::always_inline]] inline bool set_up_small_edge(EdgeStep& e, ClipVertex const& u, ClipVertex const& l)
{
    int32_t const row_u = (u.y + 15) >> 4;
    e.row = row_u;
    e.rows_left = ((l.y + 15) >> 4) - row_u;
    if (e.rows_left <= 0)
        return false;
    int32_t const dx = l.x - u.x;
    int32_t const dy = l.y - u.y;
    int32_t const d = 16 * dy;
    FloorQuotient const slope = dy < short_edge_limit ? divide_by_short_edge(dx, dy) : floor_divide(dx, dy);
    int32_t const a = 16 * row_u - u.y;
    int32_t const m = slope.q * a + (u.x & 15) + 16;
    int32_t error = dy * (m & 15) + slope.r * a - 1;
    int32_t x = (u.x >> 4) + (m >> 4);
    if (error < 0) {
        error += d;
        x -= 1;
    } else if (error >= d) {
        error -= d;
        x += 1;
    }
    e.x = x;
    e.error = error;
    e.x_step = slope.q;
    e.error_step = 16 * slope.r;
    e.denominator = d;
    return true;
}

// One row of a triangle inside the clip rectangle. The rows of a triangle
// sampling one texture row per screen row are filled apart: only wide
// triangles are taken that way, and the pixel loop then has the registers
// to itself.
template<typename V, bool Flat, bool OneRow>
[[gnu::noinline]] void fill_row_apart(SpanPixels<V, Flat> const& pixels, std::ptrdiff_t row_start, int32_t x_start,
                                      int32_t x_end, uint32_t const* start)
{
    pixels.template fill<OneRow>(row_start, x_start, x_end, start);
}

template<typename V, bool Flat, bool OneRow>
[[gnu::always_inline]] inline void fill_row(SpanPixels<V, Flat> const& pixels, std::ptrdiff_t row_start,
                                            int32_t x_start, int32_t x_end, uint32_t const* start)
{
    if constexpr (OneRow)
        fill_row_apart<V, Flat, OneRow>(pixels, row_start, x_start, x_end, start);
    else
        pixels.template fill<OneRow>(row_start, x_start, x_end, start);
}

// The affine path of a triangle with small corners whose every row and
// column lies inside the clip rectangle, no row masked: each row is filled
// in place from the left edge's values, which step down the edge with it.
// With OneRow, t does not change along the rows (the texture's rows run
// along the screen's, as in an upright sprite or wall) and each row samples
// one texture row.
template<typename V, bool Flat, bool OneRow>
SWR_ONE_PIXEL_LOOP void fill_inside_triangle(ClipVertex const* const p[3], int32_t area)
{
    using Values = AffineValues<V, Flat>;
    constexpr int count = Values::count;
    SortedByY const order = sort_by_y(p);
    int const corner[3] = { order.top, order.mid, order.bottom };
    EdgeStep long_edge, short_edge[2];
    if (!set_up_small_edge(long_edge, *p[corner[0]], *p[corner[2]]))
        return;
    bool const has_short[2] = { set_up_small_edge(short_edge[0], *p[corner[0]], *p[corner[1]]),
                                set_up_small_edge(short_edge[1], *p[corner[1]], *p[corner[2]]) };

    SpanPixels<V, Flat> pixels;
    uint32_t d_dy[Values::size];
    PlaneGradients g;
    Values::set_up(pixels, d_dy, p, area, g);

    // The values at the left edge's column and their change per row, but
    // for the carry's d_dx. (Zeroed: each half sets them before its rows,
    // but the compiler cannot see that.)
    uint32_t value[Values::size] = {}, value_step[Values::size] = {};
    auto const start_left_edge = [&](EdgeStep const& e, int u) {
        unrolled<count>([&](int j) {
            value[j] = Values::at_edge(e, *p[u], g, j);
            value_step[j] = pixels.d_dx[j] * static_cast<uint32_t>(e.x_step) + d_dy[j];
        });
    };
    if (!order.middle_left)
        start_left_edge(long_edge, corner[0]);
    std::ptrdiff_t const pitch = pixels.pitch;
    for (int half = 0; half < 2; ++half) {
        if (!has_short[half])
            continue;
        EdgeStep& left = order.middle_left ? short_edge[half] : long_edge;
        EdgeStep& right = order.middle_left ? long_edge : short_edge[half];
        if (order.middle_left)
            start_left_edge(left, corner[half]);
        uint32_t left_x = static_cast<uint32_t>(left.x), left_error = static_cast<uint32_t>(left.error);
        uint32_t right_x = static_cast<uint32_t>(right.x), right_error = static_cast<uint32_t>(right.error);
        std::ptrdiff_t row_start = static_cast<std::ptrdiff_t>(short_edge[half].row) * pitch;
        for (int32_t rows = short_edge[half].rows_left; rows > 0; --rows) {
            if (static_cast<int32_t>(left_x) < static_cast<int32_t>(right_x))
                fill_row<V, Flat, OneRow>(pixels, row_start, static_cast<int32_t>(left_x),
                                          static_cast<int32_t>(right_x), value);
            uint32_t const carry = step_edge_columns(left_x, left_error, left);
            step_edge_columns(right_x, right_error, right);
            unrolled<count>([&](int j) { value[j] += value_step[j] + (pixels.d_dx[j] & carry); });
            row_start += pitch;
        }
        // The long edge goes on into the lower half.
        left.x = static_cast<int32_t>(left_x);
        left.error = static_cast<int32_t>(left_error);
        right.x = static_cast<int32_t>(right_x);
        right.error = static_cast<int32_t>(right_error);
    }
}

// True when every varying is the same at the three corners.
template<typename V>
inline bool corners_alike(ClipVertex const* const p[3])
{
    for (int i = 0; i < V::num_varyings; ++i) {
        if (p[1]->varying[i] != p[0]->varying[i] || p[2]->varying[i] != p[0]->varying[i])
            return false;
    }
    return true;
}

// Triangles at least this wide (in pixels) are tested for rows of one
// texture row.
constexpr int32_t one_row_min_width = 8;

// True when t, the second varying, does not change from column to column:
// the numerator of its x gradient is 0.
inline bool t_constant_along_rows(ClipVertex const* const p[3])
{
    int32_t const t0 = p[0]->varying[1], t1 = p[1]->varying[1], t2 = p[2]->varying[1];
    return wide_diff(wide(wrap_sub(t0, t1), wrap_sub(p[2]->y, p[0]->y)),
                     wide(wrap_sub(t2, t0), wrap_sub(p[0]->y, p[1]->y)))
        == 0;
}

// f(std::true_type) for a flat triangle, f(std::false_type) otherwise.
template<typename V, typename F>
inline void with_flatness(ClipVertex const* const p[3], F&& f)
{
    if constexpr (V::textured) {
        f(std::false_type {});
    } else if constexpr (V::num_varyings == 0) {
        f(std::true_type {});
    } else {
        if (corners_alike<V>(p))
            f(std::true_type {});
        else
            f(std::false_type {});
    }
}

} // namespace triangle_detail

template<typename V>
void RasterizerSubdivAffine::triangle_template(ClipVertex const* p0, ClipVertex const* p1, ClipVertex const* p2)
{
    using namespace triangle_detail;
    // Rejection by bounding box, in whole pixels, before any arithmetic.
    int32_t const left = std::min({ p0->x, p1->x, p2->x });
    int32_t const top = std::min({ p0->y, p1->y, p2->y });
    int32_t const right = std::max({ p0->x, p1->x, p2->x });
    int32_t const bottom = std::max({ p0->y, p1->y, p2->y });
    if ((left >> 4) >= clip_x1 || (top >> 4) >= clip_y1 || (right >> 4) < clip_x0 || (bottom >> 4) < clip_y0)
        return;

    // Doubled area in 1/256 pixel^2. 15 or less drops degenerate and tiny
    // triangles and every one of the other winding.
    int32_t const area = wrap_sub(wrap_mul(wrap_sub(p0->x, p1->x), wrap_sub(p2->y, p0->y)),
                                  wrap_mul(wrap_sub(p0->y, p1->y), wrap_sub(p2->x, p0->x)));
    if (area <= 15)
        return;

    ClipVertex const* const p[3] = { p0, p1, p2 };
    if (perspective != 0 && area >= min_perspective_area) {
        walk_triangle_perspective<V>(*this, p, area);
        return;
    }
    // The pixels a triangle can cover lie in the columns from ceil(left / 16)
    // to ceil(right / 16) - 1 and likewise in the rows: a triangle whose
    // pixels all lie in the clip rectangle, as one reaching exactly to its
    // far edges does, needs no clipping.
    bool const inside = (wrap_add(left, 15) >> 4) >= clip_x0 && (wrap_add(right, 15) >> 4) <= clip_x1
        && (wrap_add(top, 15) >> 4) >= clip_y0 && (wrap_add(bottom, 15) >> 4) <= clip_y1 && row_mask == 0;
    if (!inside || left <= -small_corner_limit || top <= -small_corner_limit || right >= small_corner_limit
        || bottom >= small_corner_limit) {
        with_flatness<V>(p, [&](auto flat) { walk_triangle_affine<V, decltype(flat)::value>(*this, p, area); });
        return;
    }
    // Rows of one texture row pay off from a few pixels a row on; narrower
    // triangles are not tested for them.
    if constexpr (V::textured) {
        if (right - left >= 16 * one_row_min_width && t_constant_along_rows(p)) {
            fill_inside_triangle<V, false, true>(p, area);
            return;
        }
    }
    with_flatness<V>(p, [&](auto flat) { fill_inside_triangle<V, decltype(flat)::value, false>(p, area); });
}

} // namespace swr
