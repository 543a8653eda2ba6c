// Viewport, batching and the per-format vertex transform of the geometry
// stage. Clipping, projection and culling of a batch are in clip.cpp.
#include "render/geometry_stage.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "render/display_list.h"
#include "render/fixed.h"
#include "render/swr_state.h"

namespace swr {

void GeometryStage::set_viewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    centre_x = wrap_shl(wrap_add(x, w / 2), 16);
    centre_y = wrap_shl(wrap_add(y, h / 2), 16);
    half_width = w / 2;
    half_height = h / 2;
}

void GeometryStage::set_depth_range(int32_t a, int32_t b)
{
    depth_centre = low32((int64_t { a } + b) / 2);
    depth_half_range = low32((int64_t { b } - a) / 2);
}

void GeometryStage::draw_triangles(int32_t count, int32_t const* idx)
{
    kind = 0;
    if (draw_fn)
        (this->*draw_fn)(count, idx);
}

void GeometryStage::draw_lines(int32_t count, int32_t const* idx)
{
    kind = 1;
    if (draw_fn)
        (this->*draw_fn)(count, idx);
}

void GeometryStage::draw_points(int32_t count, int32_t const* idx)
{
    kind = 2;
    if (draw_fn)
        (this->*draw_fn)(count, idx);
}

int32_t GeometryStage::add_index(int32_t slot)
{
    // Every kind flushes at or below a triangle batch's indices, far below
    // the room left for the fans of clipped triangles.
    SORVEL_INVARIANT(index_count < triangle_batch_indices && slot >= 0 && slot < vertex_count);
    indices[index_count++] = slot;
    switch (kind) {
    case 0:
        if (index_count < triangle_batch_indices)
            return 0;
        flush_triangles();
        return 1;
    case 1:
        if (index_count < line_batch_indices)
            return 0;
        flush_lines();
        return 1;
    case 2:
        if (index_count < point_batch_indices)
            return 0;
        flush_points();
        return 1;
    default:
        // No primitive kind draws these; drop them before the arrays fill.
        if (index_count < triangle_batch_indices)
            return 0;
        vertex_count = index_count = 0;
        return 1;
    }
}

namespace {

// Which products of the combined matrix are known to be 0, and so are left
// out of its sums without changing them: none; those of the last row
// (0, 0, 0, 1), as every orthographic view has, so that w comes out as
// exactly 1.0; and besides those, all but the diagonal's and the
// translation's, as the 2D view's scale and offset have it.
enum class MatrixShape { general, affine, axis_aligned };

MatrixShape shape_of(int32_t const* m)
{
    if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != fx_one)
        return MatrixShape::general;
    if ((m[1] | m[2] | m[4] | m[6] | m[8] | m[9]) != 0)
        return MatrixShape::affine;
    return MatrixShape::axis_aligned;
}

// The clip-space position of one vertex.
struct ClipPosition {
    int32_t x, y, z, w;
};

template<MatrixShape Shape>
[[gnu::always_inline]] inline ClipPosition transform_position(BatchVertex const& p)
{
    int32_t const* m = g_swr.combined;
    int32_t const in[3] = { p.x, p.y, p.z };
    int32_t out[4];
    for (int r = 0; r < (Shape == MatrixShape::general ? 4 : 3); ++r) {
        int64_t sum = wide(m[4 * r + 3], fx_one);
        if constexpr (Shape == MatrixShape::axis_aligned) {
            sum = wide_sum(wide(m[5 * r], in[r]), sum);
        } else {
            sum = wide_sum(wide(m[4 * r + 2], in[2]), sum);
            sum = wide_sum(wide(m[4 * r + 1], in[1]), sum);
            sum = wide_sum(wide(m[4 * r], in[0]), sum);
        }
        out[r] = low32(sum >> 16);
    }
    if constexpr (Shape != MatrixShape::general)
        out[3] = fx_one;
    return { out[0], out[1], out[2], out[3] };
}

// The varyings of the format: s, t; r, g, b; the light.
template<typename F>
[[gnu::always_inline]] inline void copy_varyings(BatchVertex const& p, ClipVertex* out)
{
    int32_t* v = out->varying;
    if constexpr (F::textured) {
        *v++ = p.u;
        *v++ = p.v;
    }
    if constexpr (F::coloured) {
        *v++ = p.r;
        *v++ = p.g;
        *v++ = p.b;
    }
    if constexpr (F::lit) {
        int32_t const* light = g_swr.light_dir;
        int64_t dot = wide(p.nx, light[0]);
        dot = wide_sum(dot, wide(p.ny, light[1]));
        dot = wide_sum(dot, wide(p.nz, light[2]));
        // (0.5 + 0.5 * N.L) * 31: the integer part stays within 0..31 for
        // unit vectors.
        int32_t const half_lit = wrap_add(0x8000, fx_mul(0x8000, low32(dot >> 16)));
        *v = low32(wide(half_lit, 31));
    }
}

// The transform of one vertex.
template<typename F, MatrixShape Shape>
[[gnu::always_inline]] inline void transform_vertex(BatchVertex const& p, ClipVertex* out)
{
    ClipPosition const c = transform_position<Shape>(p);
    out->x = c.x;
    out->y = c.y;
    out->z = c.z;
    out->w = c.w;
    copy_varyings<F>(p, out);
}

} // namespace

template<typename F>
void GeometryStage::transform_template(void const* const* source, ClipVertex* out) const
{
    transform_vertex<F, MatrixShape::general>(*static_cast<BatchVertex const*>(source[0]), out);
}

template<typename F>
void GeometryStage::draw_indexed_template(int32_t count, int32_t const* idx)
{
    // Direct-mapped by the low four bits of the vertex number.
    struct CacheEntry {
        int32_t index;
        int32_t slot;
    };
    CacheEntry cache[16];
    auto const empty_cache = [&cache] {
        for (CacheEntry& e : cache)
            e.index = -1;
    };
    begin_batch();
    auto const* base = static_cast<unsigned char const*>(streams[0].base);
    std::ptrdiff_t const stride = streams[0].stride;
    // A lone triangle, as swr_draw_list hands them over: three slots and one
    // flush. The cache could only spare a second transform of a repeated
    // vertex, into a slot holding the same values.
    if (count == 3 && kind == 0 && vertex_count == 0 && index_count == 0) {
        auto const& p0 = *reinterpret_cast<BatchVertex const*>(base + idx[0] * stride);
        auto const& p1 = *reinterpret_cast<BatchVertex const*>(base + idx[1] * stride);
        auto const& p2 = *reinterpret_cast<BatchVertex const*>(base + idx[2] * stride);
        BatchVertex const* const p[3] = { &p0, &p1, &p2 };
        // Each corner transformed and, while all lie inside the view volume
        // (where the clipper would leave the triangle as it is), projected
        // at once, before its position ever goes to memory.
        auto const project_three = [&](auto shape) {
            bool inside = true;
            for (int32_t k = 0; k < 3; ++k) {
                constexpr MatrixShape shape_value = decltype(shape)::value;
                ClipPosition c = transform_position<shape_value>(*p[k]);
                if constexpr (shape_value == MatrixShape::general)
                    inside = inside & inside_view(c.x, c.y, c.z, c.w);
                else
                    inside = inside & inside_view_w_one(c.x, c.y, c.z);
                project(c.x, c.y, c.z, c.w);
                ClipVertex& v = vertices[k];
                v.x = c.x;
                v.y = c.y;
                v.z = c.z;
                v.w = c.w;
                copy_varyings<F>(*p[k], &v);
                indices[k] = k;
            }
            return inside;
        };
        auto const clip_three = [&](auto shape) {
            for (int32_t k = 0; k < 3; ++k)
                transform_vertex<F, decltype(shape)::value>(*p[k], &vertices[k]);
            vertex_count = index_count = 3;
            flush_triangles();
        };
        auto const draw = [&](auto shape) {
            if (project_three(shape))
                hand_over(&vertices[0], &vertices[1], &vertices[2]);
            else
                clip_three(shape);
        };
        switch (shape_of(g_swr.combined)) {
        case MatrixShape::axis_aligned:
            draw(std::integral_constant<MatrixShape, MatrixShape::axis_aligned> {});
            break;
        case MatrixShape::affine:
            draw(std::integral_constant<MatrixShape, MatrixShape::affine> {});
            break;
        default:
            draw(std::integral_constant<MatrixShape, MatrixShape::general> {});
            break;
        }
        return;
    }
    empty_cache();
    for (int32_t i = 0; i < count; ++i) {
        int32_t const n = idx[i];
        CacheEntry& e = cache[n & 15];
        if (e.index != n) {
            e = { n, vertex_count };
            void const* source[3] = { base + n * stride, nullptr, nullptr };
            transform_template<F>(source, alloc_vertex());
        }
        if (add_index(e.slot))
            empty_cache();
    }
    flush();
}

namespace {

template<int K>
using FormatOf = VertexFormat<(K >> 2) & 1, (K >> 1) & 1, K & 1>;

template<int... K>
constexpr auto make_format_setters(std::integer_sequence<int, K...>)
{
    using Setter = void (GeometryStage::*)();
    return std::array<Setter, sizeof...(K)> { &GeometryStage::set_format_template<FormatOf<K>>... };
}

constexpr auto set_format_for_index = make_format_setters(std::make_integer_sequence<int, 8> {});

} // namespace

// The transforms on their own, one per format, beside the draws that inline them.
template void GeometryStage::transform_template<FormatOf<0>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<1>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<2>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<3>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<4>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<5>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<6>>(void const* const*, ClipVertex*) const;
template void GeometryStage::transform_template<FormatOf<7>>(void const* const*, ClipVertex*) const;

void select_vertex_format(GeometryStage& stage, int format)
{
    (stage.*set_format_for_index[format & 7])();
}

} // namespace swr
