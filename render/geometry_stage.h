// The vertex stage: transforms indexed vertices into clip space through a
// small vertex cache, queues them in batches and flushes each batch through
// clipping, projection and culling into the rasterizer.
#pragma once

#include <cstdint>

#include "core/invariant.h"
#include "render/clip_vertex.h"
#include "render/config.h"
#include "render/fixed.h"
#include "render/rasterizer.h"

namespace swr {

// What the geometry stage copies into the varyings: s, t (T), r, g, b (C),
// I (L). The depth test changes nothing here, so a format is a variant / 2.
template<int T, int C, int L>
struct VertexFormat {
    static constexpr bool textured = T != 0;
    static constexpr bool coloured = C != 0;
    static constexpr bool lit = L != 0;
    static constexpr int index = 4 * T + 2 * C + L;
    static constexpr int num_varyings = 2 * T + 3 * C + L;
};

struct VertexStream {
    int32_t stride = 0; // bytes from one vertex to the next
    void const* base = nullptr;
};

class GeometryStage {
public:
    using DrawFn = void (GeometryStage::*)(int32_t count, int32_t const* indices);

    explicit GeometryStage(IRasterizer* target_rasterizer)
        : target(target_rasterizer)
    {
    }

    void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h);
    void set_depth_range(int32_t a, int32_t b);
    void set_stream(int i, int32_t stride, void const* base) { streams[i] = { stride, base }; }
    void set_cull_mode(int32_t mode) { cull_mode = mode; }
    // The batch flushes before its vertices can run out: add_index flushes
    // at a full batch's indices, and each index brings at most one vertex.
    ClipVertex* alloc_vertex()
    {
        SORVEL_INVARIANT(vertex_count < max_batch_vertices);
        return &vertices[vertex_count++];
    }

    // count counts indices; each entry sets the primitive kind of the batch.
    void draw_triangles(int32_t count, int32_t const* indices);
    void draw_lines(int32_t count, int32_t const* indices);
    void draw_points(int32_t count, int32_t const* indices);

    void begin_batch() {}
    // 1 when appending the slot flushed the batch.
    int32_t add_index(int32_t slot);
    void flush();
    void flush_triangles();
    void flush_lines();
    void flush_points();
    void clip_triangles();
    void clip_lines();
    void cull_points();
    // Appends the vertex at fraction t (8.24) of the way from vertex `from`
    // to vertex `to`; returns its slot.
    int32_t make_clip_vertex(int32_t t, int32_t from, int32_t to);
    void project_vertices();

    template<typename F>
    void draw_indexed_template(int32_t count, int32_t const* indices);
    template<typename F>
    void transform_template(void const* const* source, ClipVertex* out) const;
    template<typename F>
    void set_format_template()
    {
        draw_fn = &GeometryStage::draw_indexed_template<F>;
    }

    VertexStream streams[8] = {};
    DrawFn draw_fn = nullptr;
    int32_t kind = 0; // 0 triangles, 1 lines, 2 points
    ClipVertex vertices[max_batch_vertices] = {};
    int32_t vertex_count = 0;
    int32_t indices[max_batch_indices] = {}; // -1: a dropped primitive
    int32_t index_count = 0;
    int32_t centre_x = 0; // 16.16 pixels
    int32_t centre_y = 0;
    int32_t half_width = 0; // whole pixels
    int32_t half_height = 0;
    // projected depth = depth_centre + z * depth_half_range: clip z -1..1
    // lands on 0..0x3FFFFFFE, whose integer part is 0..16383.
    int32_t depth_half_range = 0x1FFFFFFF;
    int32_t depth_centre = 0x1FFFFFFF;
    // 0 keeps every triangle; 1 drops those whose screen cross product is
    // positive; 2 those whose cross product is zero or negative.
    int32_t cull_mode = 2;
    IRasterizer* target;

    // Clip space to the screen: x, y to 28.4 pixels, z to depth (16.16).
    // One reciprocal of w serves x, y and z; the varyings stay as they are
    // (the perspective path divides them itself).
    void project_vertex(ClipVertex& v) const { project(v.x, v.y, v.z, v.w); }
    void project(int32_t& x, int32_t& y, int32_t& z, int32_t w) const
    {
        // w = 1.0, as every orthographic view gives it: the reciprocal is
        // 1.0 and the products by it leave x, y and z as they are.
        if (w != fx_one) {
            int32_t const r = recip_16_16(w);
            x = fx_mul(x, r);
            y = fx_mul(y, r);
            z = fx_mul(z, r);
        }
        x = wrap_add(wrap_mul(half_width, x), centre_x) >> 12;
        y = wrap_sub(centre_y, wrap_mul(half_height, y)) >> 12;
        z = wrap_add(depth_centre, fx_mul(z, depth_half_range));
    }

    // Culls a projected triangle by its winding or hands it to the
    // rasterizer in the winding whose doubled area is not negative. With y
    // downwards, cross > 0 means a, b, c run counter-clockwise on the screen.
    void hand_over(ClipVertex const* a, ClipVertex const* b, ClipVertex const* c)
    {
        int32_t const cross = wrap_sub(wrap_mul(wrap_sub(c->y, b->y), wrap_sub(a->x, b->x)),
                                       wrap_mul(wrap_sub(a->y, b->y), wrap_sub(c->x, b->x)));
        if (cross > 0) {
            if (cull_mode != 1)
                target->draw_triangle(a, b, c);
        } else if (cull_mode != 2) {
            target->draw_triangle(c, b, a);
        }
    }

private:
    // Fills outcode for every vertex of the batch; returns the planes any of
    // them lies beyond (0: nothing to clip).
    unsigned mark_outcodes();

    uint8_t outcode[max_batch_vertices] = {};
    bool projected[max_batch_vertices] = {};
};

// One bit per plane of the view volume the vertex lies beyond, in clipping
// order: x <= w, x >= -w, y <= w, y >= -w, z <= w, z >= -w. Each bit is the
// sign of the 32-bit distance w - x, w + x, ...; on a plane is inside.
uint8_t clip_outcode(ClipVertex const& v);

// inside_view for w = 1.0: each distance's sign is then that of the
// coordinate's offset from -1.0 compared with 2.0 as unsigned numbers (the
// offset of a coordinate below -1.0 wraps to a large one).
inline bool inside_view_w_one(int32_t x, int32_t y, int32_t z)
{
    auto const within
        = [](int32_t c) { return static_cast<uint32_t>(c) + uint32_t { fx_one } <= uint32_t { 2 * fx_one }; };
    return within(x) & within(y) & within(z);
}

// True when the vertex lies inside every plane, its outcode 0: none of the
// six 32-bit distances has its sign bit set.
inline bool inside_view(int32_t x, int32_t y, int32_t z, int32_t w)
{
    uint32_t const uw = static_cast<uint32_t>(w);
    uint32_t const ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y), uz = static_cast<uint32_t>(z);
    return static_cast<int32_t>((uw - ux) | (uw + ux) | (uw - uy) | (uw + uy) | (uw - uz) | (uw + uz)) >= 0;
}

// Installs the per-format draw of format 4T + 2C + L.
void select_vertex_format(GeometryStage& stage, int format);

} // namespace swr
