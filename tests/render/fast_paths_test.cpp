// The triangle members' fast paths against the plain path, bit for bit, on
// random triangles of all sixteen variants: the affine fill from planes, the
// tight span loop, flat triangles, triangles whose pixels all lie inside the
// clip rectangle (filled in place, their edges set up with one division or
// a table of reciprocals,
// one texture row a screen row where t does not change along the rows);
// in the geometry stage the lone triangle, the transform leaving out the
// products of a matrix's zeros and the projection of w = 1.0; and the
// conversion of vertex arrays a vertex at a time. The plain path is the
// walk as the rules state it: edge records carrying their values row by
// row, plus d_dx on every carry, and every pixel through the shared
// per-pixel rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "render/display_list.h"
#include "render/fixed.h"
#include "render/geometry_stage.h"
#include "render/rasterizer.h"
#include "render/shaders/pixel_rules.h"
#include "render/shaders/shader_variant.h"
#include "render/shaders/triangle_template.h"
#include "render/swr.h"
#include "render/swr_state.h"
#include "render_fixture.h"

namespace {

using swr::ClipVertex;

// The affine triangle member, plainly: rejection, area, sort, gradients,
// edges with their values, and shade_pixel for every covered pixel.
template<typename V>
void plain_affine_triangle(swr::RasterizerSubdivAffine const& r, ClipVertex const* p0, ClipVertex const* p1,
                           ClipVertex const* p2)
{
    using namespace swr;
    using namespace swr::triangle_detail;
    using Layout = SlotLayout<V, false>;
    int32_t const min_x = std::min({ p0->x, p1->x, p2->x }) >> 4;
    int32_t const min_y = std::min({ p0->y, p1->y, p2->y }) >> 4;
    int32_t const max_x = std::max({ p0->x, p1->x, p2->x }) >> 4;
    int32_t const max_y = std::max({ p0->y, p1->y, p2->y }) >> 4;
    if (min_x >= r.clip_x1 || min_y >= r.clip_y1 || max_x < r.clip_x0 || max_y < r.clip_y0)
        return;
    int32_t const area = wrap_sub(wrap_mul(wrap_sub(p0->x, p1->x), wrap_sub(p2->y, p0->y)),
                                  wrap_mul(wrap_sub(p0->y, p1->y), wrap_sub(p2->x, p0->x)));
    if (area <= 15)
        return;
    ClipVertex const* const p[3] = { p0, p1, p2 };
    SortedByY const order = sort_by_y(p);
    if (too_tall(*p[order.top], *p[order.bottom]))
        return;
    PlaneGradients g {};
    int32_t q[3][max_slots] = {};
    if constexpr (Layout::any) {
        for (int i = 0; i < 3; ++i)
            vertex_quantities<Layout>(*p[i], q[i]);
        plane_gradients<Layout>(
            p, [&](int i, int s) { return q[i][s]; }, area, g);
    }
    TriangleEdge upper {}, lower {}, long_edge {};
    ClipVertex const &pt = *p[order.top], &pm = *p[order.mid], &pb = *p[order.bottom];
    if (!set_up_edge(long_edge, pt, pb))
        return;
    bool const has_upper = set_up_edge(upper, pt, pm);
    bool const has_lower = set_up_edge(lower, pm, pb);
    upper.gradients = lower.gradients = long_edge.gradients = &g;
    if (order.middle_left) {
        if (has_upper)
            set_up_edge_values<Layout>(upper, pt, q[order.top], g);
        if (has_lower)
            set_up_edge_values<Layout>(lower, pm, q[order.mid], g);
    } else {
        set_up_edge_values<Layout>(long_edge, pt, q[order.top], g);
    }
    PixelTarget const target = pixel_target();
    auto const walk_half = [&](TriangleEdge& short_edge) {
        TriangleEdge& left = order.middle_left ? short_edge : long_edge;
        TriangleEdge& right = order.middle_left ? long_edge : short_edge;
        for (int32_t rows = short_edge.rows_left; rows > 0; --rows) {
            int32_t const row = left.row;
            if ((wrap_add(row, r.row_offset) & r.row_mask) == 0 && row >= r.clip_y0 && row < r.clip_y1) {
                int32_t const x_start = std::max(left.x, r.clip_x0);
                int32_t const x_end = std::min(right.x, r.clip_x1);
                uint32_t const skipped = static_cast<uint32_t>(x_start) - static_cast<uint32_t>(left.x);
                uint32_t z = static_cast<uint32_t>(left.value[0]) + static_cast<uint32_t>(g.d_dx[0]) * skipped;
                uint32_t v[8] = {};
                for (int i = 0; i < V::num_varyings; ++i)
                    v[i] = static_cast<uint32_t>(left.value[1 + i]) + static_cast<uint32_t>(g.d_dx[1 + i]) * skipped;
                for (int32_t x = x_start; x < x_end; ++x) {
                    shade_pixel<V>(target, row * g_swr.pitch + x, z, v);
                    z += static_cast<uint32_t>(g.d_dx[0]);
                    for (int i = 0; i < V::num_varyings; ++i)
                        v[i] += static_cast<uint32_t>(g.d_dx[1 + i]);
                }
            }
            step_edge<Layout, true>(left);
            step_edge<Layout, false>(right);
        }
    };
    if (has_upper)
        walk_half(upper);
    if (has_lower)
        walk_half(lower);
}

template<int... K>
void plain_triangle(int k, swr::RasterizerSubdivAffine const& r, ClipVertex const* a, ClipVertex const* b,
                    ClipVertex const* c, std::integer_sequence<int, K...>)
{
    ((k == K ? plain_affine_triangle<swr::VariantOf<K>>(r, a, b, c) : void()), ...);
}

class FastPaths : public RenderTest {
protected:
    std::mt19937 rng { 20261214 };

    int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
    bool chance(int percent) { return uniform(0, 99) < percent; }

    // A texture of random size, with key texels and, sometimes, one texel wide.
    void random_texture()
    {
        texture_width = chance(15) ? 1 : uniform(1, 9);
        texture_height = uniform(1, 9);
        texture.resize(static_cast<size_t>(texture_width * texture_height));
        for (uint16_t& t : texture)
            t = chance(20) ? swr::default_texture_key : static_cast<uint16_t>(uniform(0, 0xFFFF));
        swr_bind_texture(texture.data(), texture_width, texture_height);
        swr_set_texture_key(swr::default_texture_key, chance(70) ? 1 : 0);
    }

    // Corners anywhere around the target, now and then all within reach of
    // its pixels (from just left of and above it to exactly its far edges,
    // which no pixel of the triangle then crosses), sometimes on whole or
    // half pixels, with random depths and varyings, and sometimes the same
    // varyings at all three (a flat triangle).
    void random_triangle(ClipVertex (&v)[3])
    {
        bool const inside = chance(50);
        int32_t const grid = chance(25) ? (chance(50) ? 16 : 8) : 1;
        // Often all three corners alike (a flat triangle), sometimes only
        // two of them or all but one varying (not flat).
        int const alike = chance(40) ? uniform(1, 3) : 0;
        int32_t const cx = uniform(0, frame_width * 16), cy = uniform(0, frame_height * 16);
        int32_t const spread = chance(50) ? 200 : 3000;
        for (int i = 0; i < 3; ++i) {
            v[i] = screen_vertex(cx + uniform(-spread, spread), cy + uniform(-spread, spread), 0);
            if (inside) {
                v[i].x = std::clamp(v[i].x, -15, frame_width * 16);
                v[i].y = std::clamp(v[i].y, -15, frame_height * 16);
            }
            v[i].x -= v[i].x % grid;
            v[i].y -= v[i].y % grid;
            v[i].z = uniform(-2000, 18000) * 65536 + uniform(0, 65535);
            for (int32_t& e : v[i].varying)
                e = chance(10) ? uniform(INT32_MIN, INT32_MAX) : uniform(-3 * 65536, 3 * 65536);
            if (alike != 0 && i > 0)
                std::copy(std::begin(v[0].varying), std::end(v[0].varying), v[i].varying);
        }
        if (alike == 1)
            v[uniform(1, 2)].varying[uniform(0, 7)] += uniform(1, 3);
        else if (alike == 2)
            v[2].varying[uniform(0, 7)] ^= 1 << uniform(0, 31);
        // Now and then t changes only from row to row, as on an upright
        // sprite: a texture row per screen row.
        if (chance(20)) {
            int32_t const t0 = uniform(-3 * 65536, 3 * 65536), per_unit = uniform(-300, 300);
            for (ClipVertex& c : v)
                c.varying[1] = t0 + per_unit * c.y;
        }
    }

    void random_clip()
    {
        auto& r = g_swr.rasterizer;
        if (chance(60)) {
            swr_set_viewport(0, 0, frame_width, frame_height);
        } else {
            int32_t const x = uniform(-20, 200), y = uniform(-20, 150);
            swr_set_viewport(x, y, uniform(0, 200), uniform(0, 150));
        }
        r.row_mask = chance(15) ? 1 : 0;
        r.row_offset = uniform(0, 1);
    }

    void random_buffers()
    {
        for (uint16_t& c : colour)
            c = static_cast<uint16_t>(uniform(0, 0xFFFF));
        for (int16_t& d : depth)
            d = chance(70) ? int16_t { 0x7F7F } : static_cast<int16_t>(uniform(-3000, 20000));
    }

    // Both buffers as they are now, kept aside.
    void remember()
    {
        std::copy(colour.begin(), colour.end(), kept_colour.begin());
        std::copy(depth.begin(), depth.end(), kept_depth.begin());
    }
    // The kept buffers go back into the target, the present ones aside; the
    // buffers are swapped by content, since the pipeline holds their address.
    void swap_with_remembered()
    {
        std::swap_ranges(colour.begin(), colour.end(), kept_colour.begin());
        std::swap_ranges(depth.begin(), depth.end(), kept_depth.begin());
    }
    bool same_as_remembered() const { return colour == kept_colour && depth == kept_depth; }

    std::vector<uint16_t> kept_colour = std::vector<uint16_t>(frame_width * frame_height);
    std::vector<int16_t> kept_depth = std::vector<int16_t>(frame_width * frame_height);
    std::vector<uint16_t> texture;
    int32_t texture_width = 0, texture_height = 0;
};

TEST_F(FastPaths, AffineTrianglesOfEveryVariantMatchThePlainWalk)
{
    g_swr.rasterizer.perspective = 0;
    for (int k = 0; k < 16; ++k) {
        random_buffers(); // each triangle then draws over the ones before
        for (int n = 0; n < 300; ++n) {
            random_texture();
            random_clip();
            use_variant(k);
            ClipVertex v[3];
            random_triangle(v);
            remember();
            g_swr.rasterizer.draw_triangle(&v[0], &v[1], &v[2]);
            swap_with_remembered();
            plain_triangle(k, g_swr.rasterizer, &v[0], &v[1], &v[2], std::make_integer_sequence<int, 16> {});
            ASSERT_TRUE(same_as_remembered()) << "variant " << k << ", triangle " << n;
        }
    }
}

// The edge set-up of triangles inside the clip rectangle: one division for
// the slope, the first column from it, against the two floor divisions.
TEST_F(FastPaths, SmallEdgesMatchTheTwoDivisions)
{
    using swr::triangle_detail::set_up_edge;
    using swr::triangle_detail::set_up_small_edge;
    int32_t const reach = swr::triangle_detail::small_corner_limit - 1;
    for (int n = 0; n < 200000; ++n) {
        // Short and long edges, steep and flat, on and off the pixel grid.
        int32_t const span = chance(50) ? 300 : reach;
        ClipVertex u = screen_vertex(uniform(-reach, reach), uniform(-reach, reach));
        ClipVertex l = screen_vertex(u.x + uniform(-span, span), u.y + uniform(0, span));
        l.x = std::clamp(l.x, -reach, reach);
        l.y = std::clamp(l.y, -reach, reach);
        if (chance(30)) {
            u.x &= ~15;
            u.y &= ~15;
        }
        swr::EdgeStep plain {}, small {};
        bool const has_rows = set_up_edge(plain, u, l);
        ASSERT_EQ(set_up_small_edge(small, u, l), has_rows);
        ASSERT_EQ(small.row, plain.row);
        ASSERT_EQ(small.rows_left, plain.rows_left);
        if (!has_rows)
            continue;
        ASSERT_EQ(small.x, plain.x) << u.x << "," << u.y << " to " << l.x << "," << l.y;
        ASSERT_EQ(small.error, plain.error);
        ASSERT_EQ(small.x_step, plain.x_step);
        ASSERT_EQ(small.error_step, plain.error_step);
        ASSERT_EQ(small.denominator, plain.denominator);
    }
}

// Vertex arrays of every layout, converted a vertex at a time when the
// magnitudes allow it, against the conversion of each float on its own:
// values far inside the range, at its edges, beyond it, NaN and infinities.
TEST_F(FastPaths, VertexArraysConvertAsEachFloatAlone)
{
    float const edges[] = { 32767.99f,
                            32768.0f,
                            -32768.0f,
                            -32767.99f,
                            16383.9f,
                            1e10f,
                            -1e10f,
                            1e-40f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN() };
    auto const random_float = [&] {
        if (chance(8))
            return edges[uniform(0, 11)];
        float const unit = static_cast<float>(uniform(-1000000, 1000000)) / 1000000.0f;
        return chance(70) ? unit * 600.0f : unit * (chance(50) ? 2.0f : 9000.0f);
    };
    int32_t const list = swr_gen_lists(1);
    for (int layout = 0; layout < 32; ++layout) {
        int32_t const has_z = layout >> 4 & 1, has_normals = layout >> 3 & 1, has_uv = layout >> 2 & 1;
        int32_t const has_colour = layout >> 1 & 1, colour_present = layout & 1;
        int32_t const floats = 2 + has_z + (has_normals ? 2 + has_z : 0) + 2 + (has_colour || colour_present ? 4 : 0);
        int32_t const count = 60;
        std::vector<float> data(static_cast<size_t>(floats * count));
        for (float& f : data)
            f = random_float();
        swr_begin_list(list);
        swr_draw_vertex_array(4, count, data.data(), has_z, has_normals, has_uv, has_colour, colour_present);
        swr_end_list(0);
        DisplayList const& l = *swr_list(list);
        ASSERT_EQ(l.vertices.count, count);
        for (int32_t i = 0; i < count; ++i) {
            float const* f = &data[static_cast<size_t>(i * floats)];
            BatchVertex const& v = l.vertices[i];
            int at = 0;
            auto const next = [&] { return swr::to_16_16(f[at++]); };
            ASSERT_EQ(v.x, next()) << "layout " << layout << ", vertex " << i;
            ASSERT_EQ(v.y, next());
            ASSERT_EQ(v.z, has_z ? next() : 0);
            if (has_normals) {
                ASSERT_EQ(v.nx, next());
                ASSERT_EQ(v.ny, next());
                if (has_z) {
                    ASSERT_EQ(v.nz, next());
                }
            }
            if (has_uv) {
                ASSERT_EQ(v.u, next());
                ASSERT_EQ(v.v, next());
            } else {
                at += 2;
            }
            if (has_colour) {
                ASSERT_EQ(v.r, next());
                ASSERT_EQ(v.g, next());
                ASSERT_EQ(v.b, next());
            } else {
                ASSERT_EQ(v.r, 65536);
                ASSERT_EQ(v.g, 65536);
                ASSERT_EQ(v.b, 65536);
            }
        }
    }
}

// The slopes of short edges by a table of reciprocals, against the floor
// division: every height, the widths at both ends of the range and at and
// around multiples of the height.
TEST_F(FastPaths, ShortEdgeDivisionMatchesTheFloorDivision)
{
    using swr::triangle_detail::divide_by_short_edge;
    using swr::triangle_detail::short_edge_limit;
    for (int32_t d = 1; d < short_edge_limit; ++d) {
        std::vector<int32_t> widths = { -32767, -32766, -1, 0, 1, 32766, 32767 };
        for (int32_t k = -32767 / d; k <= 32767 / d; k += 1 + (32767 / d) / 64)
            widths.insert(widths.end(), { k * d - 1, k * d, k * d + 1 });
        for (int n = 0; n < 200; ++n)
            widths.push_back(uniform(-32767, 32767));
        for (int32_t w : widths) {
            if (w < -32767 || w > 32767)
                continue;
            swr::FloorQuotient const table = divide_by_short_edge(w, d);
            swr::FloorQuotient const plain = swr::floor_divide(w, d);
            ASSERT_EQ(table.q, plain.q) << w << " / " << d;
            ASSERT_EQ(table.r, plain.r) << w << " / " << d;
        }
    }
}

// The view-volume test of a vertex with w = 1.0 against its outcode.
TEST_F(FastPaths, InsideTestOfWOneMatchesTheOutcode)
{
    int32_t const edges[]
        = { INT32_MIN, INT32_MIN + 1,   -swr::fx_one - 1, -swr::fx_one,    -swr::fx_one + 1,        -1,       0,
            1,         swr::fx_one - 1, swr::fx_one,      swr::fx_one + 1, INT32_MAX - swr::fx_one, INT32_MAX };
    auto const coordinate = [&] {
        return chance(50) ? edges[uniform(0, 12)]
            : chance(50)  ? uniform(-2 * swr::fx_one, 2 * swr::fx_one)
                          : uniform(INT32_MIN, INT32_MAX);
    };
    for (int n = 0; n < 100000; ++n) {
        ClipVertex v {};
        v.x = coordinate();
        v.y = coordinate();
        v.z = coordinate();
        v.w = swr::fx_one;
        ASSERT_EQ(swr::inside_view_w_one(v.x, v.y, v.z), swr::clip_outcode(v) == 0)
            << v.x << ", " << v.y << ", " << v.z;
    }
}

// Projection of w = 1.0 takes neither the reciprocal nor the products by it.
TEST_F(FastPaths, ProjectionOfWOneMatchesTheDivision)
{
    swr_set_viewport(uniform(-50, 50), uniform(-50, 50), uniform(1, 640), uniform(1, 480));
    for (int n = 0; n < 2000; ++n) {
        ClipVertex v {};
        v.x = uniform(INT32_MIN, INT32_MAX);
        v.y = uniform(INT32_MIN, INT32_MAX);
        v.z = uniform(INT32_MIN, INT32_MAX);
        v.w = chance(70) ? swr::fx_one : uniform(INT32_MIN, INT32_MAX);
        ClipVertex projected = v;
        g_swr.geometry.project_vertex(projected);
        swr::GeometryStage const& s = g_swr.geometry;
        int32_t const r = swr_recip(v.w);
        int32_t const x = swr::fx_mul(v.x, r), y = swr::fx_mul(v.y, r), z = swr::fx_mul(v.z, r);
        ASSERT_EQ(projected.x, swr::wrap_add(swr::wrap_mul(s.half_width, x), s.centre_x) >> 12) << n;
        ASSERT_EQ(projected.y, swr::wrap_sub(s.centre_y, swr::wrap_mul(s.half_height, y)) >> 12) << n;
        ASSERT_EQ(projected.z, swr::wrap_add(s.depth_centre, swr::fx_mul(z, s.depth_half_range))) << n;
    }
}

// One triangle through the geometry stage as swr_draw_list hands it over
// (three indices: the lone-triangle path) and as part of a longer batch (the
// same triangle twice in one call: the cache, batch and clipping path),
// which draws the same pixels once more, so both frames must be equal.
TEST_F(FastPaths, LoneTrianglesMatchTheBatchPath)
{
    std::vector<BatchVertex> vertices(3);
    int32_t const lone[3] = { 0, 1, 2 };
    int32_t const twice[6] = { 0, 1, 2, 0, 1, 2 };
    random_buffers();
    for (int n = 0; n < 600; ++n) {
        random_texture();
        swr_set_viewport(0, 0, frame_width, frame_height);
        swr_load_identity();
        bool const ortho = chance(50);
        if (ortho) {
            swr_ortho(uniform(-40, 10), uniform(200, 400), uniform(150, 300), uniform(-40, 10), -1.0f, 1.0f);
        } else {
            swr_perspective(static_cast<float>(uniform(30, 90)), 4.0f / 3.0f, 1.0f, 100.0f);
        }
        if (chance(30)) {
            // A modelview whose last row is not (0, 0, 0, 1), now and then
            // only just: w then varies however the projection looks.
            float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
            m[4 * uniform(0, 2) + 3] = static_cast<float>(uniform(-4, 4)) / 64.0f;
            m[15] = chance(50) ? 1.0f : 1.25f;
            swr_mult_matrix(m);
        }
        if (chance(30)) {
            // A turn or shear, with the last row left as it was.
            float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
            int const r = uniform(0, 2), c = (r + uniform(1, 2)) % 3;
            m[4 * c + r] = static_cast<float>(uniform(-64, 64)) / 64.0f;
            swr_mult_matrix(m);
        }
        swr_set_cull_face(chance(50) ? 1028 : 0);
        int const k = uniform(0, 15) & (chance(50) ? 15 : 13); // lit ones too, through their members
        g_swr.lighting = k >> 1 & 1;
        swr_set_depth_test(k & 1);
        for (BatchVertex& b : vertices) {
            int32_t const reach = ortho ? 400 : 60;
            b.x = uniform(-reach, reach) * 65536 + uniform(0, 65535);
            b.y = uniform(-reach, reach) * 65536 + uniform(0, 65535);
            b.z = ortho ? uniform(-70000, 70000) : -uniform(0, 120) * 65536 - uniform(0, 65535);
            b.nx = b.ny = b.nz = 0;
            b.r = uniform(0, 70000);
            b.g = uniform(0, 70000);
            b.b = uniform(0, 70000);
            b.u = uniform(-200000, 200000);
            b.v = uniform(-200000, 200000);
        }
        DisplayList list;
        list.vertices.resize(3);
        list.vertices.count = 3;
        std::copy(vertices.begin(), vertices.end(), list.vertices.data);
        list.has_uv = k >> 3 & 1;
        list.has_colour = k >> 2 & 1;
        list.has_normals = k >> 1 & 1;
        list.indices.resize(3);
        list.indices.count = 3;
        std::copy(std::begin(lone), std::end(lone), list.indices.data);

        remember();
        swr_draw_list(&list); // installs the variant and hands the triangle over alone
        swap_with_remembered();
        g_swr.geometry.draw_triangles(6, twice);
        ASSERT_TRUE(same_as_remembered()) << "triangle " << n << (ortho ? ", orthographic" : ", perspective");
    }
    g_swr.lighting = 0;
}

} // namespace
