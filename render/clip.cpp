// Flushing a geometry batch: clipping against the view volume
// -w <= x, y, z <= w, projection to the screen, culling by winding, and the
// hand-over to the rasterizer.
#include <algorithm>

#include "render/fixed.h"
#include "render/geometry_stage.h"

namespace swr {

namespace {

constexpr int plane_count = 6;

// Signed distance to plane p; a vertex is inside when it is not negative.
// Bit p of an outcode is the sign of the same 32-bit expression.
int32_t plane_distance(ClipVertex const& v, int p)
{
    switch (p) {
    case 0:
        return wrap_sub(v.w, v.x);
    case 1:
        return wrap_add(v.w, v.x);
    case 2:
        return wrap_sub(v.w, v.y);
    case 3:
        return wrap_add(v.w, v.y);
    case 4:
        return wrap_sub(v.w, v.z);
    default:
        return wrap_add(v.w, v.z);
    }
}

// Fraction d_from / (d_from - d_to) of an edge in 8.24.
int32_t intersection(int32_t d_from, int32_t d_to)
{
    return fx_mul(d_from, swr_recip(wrap_sub(d_from, d_to)), 8);
}

int32_t lerp_8_24(int32_t from, int32_t to, int32_t t)
{
    return wrap_add(from, fx_mul(t, wrap_sub(to, from), 24));
}

} // namespace

uint8_t clip_outcode(ClipVertex const& v)
{
    auto const sign = [](int32_t d, int bit) { return (static_cast<uint32_t>(d) >> 31) << bit; };
    return static_cast<uint8_t>(sign(wrap_sub(v.w, v.x), 0) | sign(wrap_add(v.w, v.x), 1) | sign(wrap_sub(v.w, v.y), 2)
                                | sign(wrap_add(v.w, v.y), 3) | sign(wrap_sub(v.w, v.z), 4)
                                | sign(wrap_add(v.w, v.z), 5));
}

int32_t GeometryStage::make_clip_vertex(int32_t t, int32_t from, int32_t to)
{
    // The callers make room for every vertex an edge can add before they clip.
    SORVEL_INVARIANT(vertex_count < max_batch_vertices && from >= 0 && from < vertex_count && to >= 0
                     && to < vertex_count);
    int32_t const slot = vertex_count++;
    ClipVertex const& f = vertices[from];
    ClipVertex const& e = vertices[to];
    ClipVertex& v = vertices[slot];
    v.x = lerp_8_24(f.x, e.x, t);
    v.y = lerp_8_24(f.y, e.y, t);
    v.z = lerp_8_24(f.z, e.z, t);
    v.w = lerp_8_24(f.w, e.w, t);
    int32_t const n = std::min(target->varying_count(), 8);
    for (int32_t i = 0; i < n; ++i)
        v.varying[i] = lerp_8_24(f.varying[i], e.varying[i], t);
    return slot;
}

unsigned GeometryStage::mark_outcodes()
{
    unsigned planes = 0;
    for (int32_t i = 0; i < vertex_count; ++i) {
        outcode[i] = clip_outcode(vertices[i]);
        planes |= outcode[i];
    }
    return planes;
}

void GeometryStage::flush()
{
    switch (kind) {
    case 0:
        flush_triangles();
        break;
    case 1:
        flush_lines();
        break;
    case 2:
        flush_points();
        break;
    default:
        break;
    }
}

void GeometryStage::clip_triangles()
{
    unsigned const planes = mark_outcodes();
    if (planes == 0)
        return;

    int32_t polygon_a[max_clip_polygon];
    int32_t polygon_b[max_clip_polygon];
    int32_t const end = index_count;
    for (int32_t pos = 0; pos + 3 <= end; pos += 3) {
        int32_t* in = polygon_a;
        int32_t* out = polygon_b;
        int n = 3;
        for (int k = 0; k < 3; ++k) {
            in[k] = indices[pos + k];
            indices[pos + k] = -1;
        }
        for (int p = 0; p < plane_count && n >= 3; ++p) {
            if ((planes & (1u << p)) == 0)
                continue;
            // Each edge adds at most one vertex; where the batch has no room
            // left the triangle is dropped rather than written past it.
            if (vertex_count + n > max_batch_vertices) {
                n = 0;
                break;
            }
            // Each plane adds at most one corner per corner, which the
            // polygons' size allows for all six planes.
            SORVEL_INVARIANT(2 * n <= max_clip_polygon);
            int m = 0;
            for (int k = 0; k < n; ++k) {
                int32_t const prev = in[k];
                int32_t const cur = in[k + 1 < n ? k + 1 : 0];
                int32_t const dp = plane_distance(vertices[prev], p);
                int32_t const dc = plane_distance(vertices[cur], p);
                if (dp >= 0)
                    out[m++] = prev;
                if ((dp > 0 && dc <= 0) || (dp <= 0 && dc > 0)) {
                    // Always from the end with the negative distance, so two
                    // triangles sharing the edge make the same vertex.
                    out[m++] = dc >= 0 ? make_clip_vertex(intersection(dp, dc), prev, cur)
                                       : make_clip_vertex(intersection(dc, dp), cur, prev);
                }
            }
            std::swap(in, out);
            n = m;
        }
        if (n < 3 || index_count + 3 * (n - 3) > max_batch_indices)
            continue;
        indices[pos] = in[0];
        indices[pos + 1] = in[1];
        indices[pos + 2] = in[2];
        for (int k = 3; k < n; ++k) {
            indices[index_count++] = in[0];
            indices[index_count++] = in[k - 1];
            indices[index_count++] = in[k];
        }
    }
}

void GeometryStage::clip_lines()
{
    unsigned const planes = mark_outcodes();
    if (planes == 0)
        return;

    for (int32_t pos = 0; pos + 2 <= index_count; pos += 2) {
        int32_t const a = indices[pos];
        int32_t const b = indices[pos + 1];
        indices[pos] = indices[pos + 1] = -1;
        int32_t cut_a = 0; // 8.24: the part of the line cut off at a
        int32_t cut_b = 0;
        bool dropped = false;
        for (int p = 0; p < plane_count && !dropped; ++p) {
            if ((planes & (1u << p)) == 0)
                continue;
            int32_t const da = plane_distance(vertices[a], p);
            int32_t const db = plane_distance(vertices[b], p);
            if (da < 0 && db < 0) {
                dropped = true;
                break;
            }
            if (da < 0)
                cut_a = std::max(cut_a, intersection(da, db));
            else if (db < 0)
                cut_b = std::max(cut_b, intersection(db, da));
            dropped = int64_t { cut_a } + cut_b >= (int64_t { 1 } << 24);
        }
        if (dropped || vertex_count + 2 > max_batch_vertices)
            continue;
        indices[pos] = outcode[a] != 0 ? make_clip_vertex(cut_a, a, b) : a;
        indices[pos + 1] = outcode[b] != 0 ? make_clip_vertex(cut_b, b, a) : b;
    }
}

void GeometryStage::cull_points()
{
    if (mark_outcodes() == 0)
        return;
    for (int32_t i = 0; i < index_count; ++i) {
        if (indices[i] >= 0 && outcode[indices[i]] != 0)
            indices[i] = -1;
    }
}

void GeometryStage::project_vertices()
{
    std::fill(projected, projected + vertex_count, false);
    for (int32_t i = 0; i < index_count; ++i) {
        int32_t const slot = indices[i];
        if (slot < 0 || projected[slot])
            continue;
        project_vertex(vertices[slot]);
        projected[slot] = true;
    }
}

void GeometryStage::flush_triangles()
{
    clip_triangles();
    project_vertices();
    for (int32_t pos = 0; pos + 3 <= index_count; pos += 3) {
        if (indices[pos] >= 0)
            hand_over(&vertices[indices[pos]], &vertices[indices[pos + 1]], &vertices[indices[pos + 2]]);
    }
    vertex_count = index_count = 0;
}

void GeometryStage::flush_lines()
{
    clip_lines();
    project_vertices();
    for (int32_t pos = 0; pos + 2 <= index_count; pos += 2) {
        if (indices[pos] >= 0)
            target->draw_line(&vertices[indices[pos]], &vertices[indices[pos + 1]]);
    }
    vertex_count = index_count = 0;
}

void GeometryStage::flush_points()
{
    cull_points();
    project_vertices();
    for (int32_t i = 0; i < index_count; ++i) {
        if (indices[i] >= 0)
            target->draw_point(&vertices[indices[i]]);
    }
    vertex_count = index_count = 0;
}

} // namespace swr
