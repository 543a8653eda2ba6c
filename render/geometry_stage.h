// The vertex stage: transforms indexed vertices into clip space through a
// small vertex cache, queues them in batches and flushes each batch through
// clipping, projection and culling into the rasterizer.
#pragma once

#include <cstdint>

#include "render/clip_vertex.h"
#include "render/config.h"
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
    int32_t stride = 0;  // bytes from one vertex to the next
    const void* base = nullptr;
};

class GeometryStage {
public:
    using DrawFn = void (GeometryStage::*)(int32_t count, const int32_t* indices);

    explicit GeometryStage(IRasterizer* target_rasterizer)
        : target(target_rasterizer)
    {
    }

    void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h);
    void set_depth_range(int32_t a, int32_t b);
    void set_stream(int i, int32_t stride, const void* base) { streams[i] = {stride, base}; }
    void set_cull_mode(int32_t mode) { cull_mode = mode; }
    ClipVertex* alloc_vertex() { return &vertices[vertex_count++]; }

    // count counts indices; each entry sets the primitive kind of the batch.
    void draw_triangles(int32_t count, const int32_t* indices);
    void draw_lines(int32_t count, const int32_t* indices);
    void draw_points(int32_t count, const int32_t* indices);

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
    void draw_indexed_template(int32_t count, const int32_t* indices);
    template<typename F>
    void transform_template(const void* const* source, ClipVertex* out) const;
    template<typename F>
    void set_format_template() { draw_fn = &GeometryStage::draw_indexed_template<F>; }

    VertexStream streams[8] = {};
    DrawFn draw_fn = nullptr;
    int32_t kind = 0;  // 0 triangles, 1 lines, 2 points
    ClipVertex vertices[kMaxBatchVertices] = {};
    int32_t vertex_count = 0;
    int32_t indices[kMaxBatchIndices] = {};  // -1: a dropped primitive
    int32_t index_count = 0;
    int32_t centre_x = 0;  // 16.16 pixels
    int32_t centre_y = 0;
    int32_t half_width = 0;  // whole pixels
    int32_t half_height = 0;
    // projected depth = depth_centre + z * depth_half_range: clip z -1..1
    // lands on 0..0x3FFFFFFE, whose integer part is 0..16383.
    int32_t depth_half_range = 0x1FFFFFFF;
    int32_t depth_centre = 0x1FFFFFFF;
    // 0 keeps every triangle; 1 drops those whose screen cross product is
    // positive; 2 those whose cross product is zero or negative.
    int32_t cull_mode = 2;
    IRasterizer* target;

private:
    // Fills outcode for every vertex of the batch; returns the planes any of
    // them lies beyond (0: nothing to clip).
    unsigned mark_outcodes();

    uint8_t outcode[kMaxBatchVertices] = {};
    bool projected[kMaxBatchVertices] = {};
};

// One bit per plane of the view volume the vertex lies beyond, in clipping
// order: x <= w, x >= -w, y <= w, y >= -w, z <= w, z >= -w. Each bit is the
// sign of the 32-bit distance w - x, w + x, ...; on a plane is inside.
uint8_t clip_outcode(ClipVertex const& v);

// Installs the per-format draw of format 4T + 2C + L.
void select_vertex_format(GeometryStage& stage, int format);

}  // namespace swr
