// From raw vertex lists to triangles and display lists, and the bounding
// spheres the collision tests reject by.
#include <cmath>
#include <new>
#include <vector>

#include "render/swr.h"
#include "scene3d/mesh.h"

namespace {

// Floats per vertex handed to the pipeline: position, normal, texture
// coordinates, colour and an alpha that is never used.
constexpr int staging_floats = 12;

// Walks the raw list as the triangle assembly does and hands each
// triangle's three corners to emit. A marker ends the current run: corners
// collected before it that did not complete a triangle are dropped.
template<typename Emit>
void assemble(MeshObject const& mesh, DynArray<MeshVertex> const& raw, Emit&& emit)
{
    uint32_t mode = x3d_marker_separate;
    MeshVertex const* corner[3] = {};
    int collected = 0;
    int parity = 0;
    for (int32_t i = 0; i < raw.count; ++i) {
        MeshVertex const& v = raw[i];
        // Assembly knows a vertex's colour only through the colour list; an
        // index the list does not reach falls back to the vertex's own.
        uint32_t const c = v.colour_index < mesh.colours.count ? mesh.colours[v.colour_index] : v.colour;
        if (c == x3d_marker_strip) {
            collected = 0;
            mode = c;
            parity = 0;
            continue;
        }
        if (c == x3d_marker_separate || c == x3d_marker_fan) {
            collected = 0;
            mode = c;
            continue;
        }
        corner[collected++] = &v;
        if (collected < 3)
            continue;
        emit(*corner[0], *corner[1], *corner[2]);
        if (mode == x3d_marker_separate) {
            collected = 0;
        } else if (mode == x3d_marker_strip) {
            // Every other strip triangle turns round, which keeps the winding.
            corner[parity == 0 ? 0 : 1] = corner[2];
            parity = 1 - parity;
            collected = 2;
        } else {
            corner[1] = corner[2];
            collected = 2;
        }
    }
}

void put_vertex(float* out, MeshVertex const& v)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    out[3] = v.nx, out[4] = v.ny, out[5] = v.nz;
    out[6] = v.u, out[7] = v.v;
    out[8] = v.r, out[9] = v.g, out[10] = v.b;
    out[11] = 1.0f;
}

} // namespace

void MeshObjectX::compile()
{
    if (frames.count == 0)
        return;
    try {
        int32_t const longest = build_triangles();
        // The lists of the last compile are no longer drawn by anyone.
        x3d_release_lists(*this);
        record_lists(longest);
    } catch (std::bad_alloc const&) {
        // A mesh is drawn whole or not at all.
        swr_end_list(0);
        x3d_release_lists(*this);
        throw;
    }
}

int32_t MeshObjectX::build_triangles()
{
    int32_t longest = 0;
    for (int32_t f = 0; f < frames.count; ++f) {
        MeshFrame& frame = frames[f];
        DynArray<MeshVertex>& triangles = frame.triangles;
        triangles.count = 0;
        // Counted first so the list is made once, just as long as it stays:
        // nothing appends to it, it is rebuilt whole by every compile.
        int32_t needed = 0;
        assemble(*this, frame.raw, [&](MeshVertex const&, MeshVertex const&, MeshVertex const&) { needed += 3; });
        triangles.resize_exact(needed);
        MeshVertex* out = triangles.data;
        assemble(*this, frame.raw, [&](MeshVertex const& a, MeshVertex const& b, MeshVertex const& c) {
            *out++ = a;
            *out++ = b;
            *out++ = c;
        });
        triangles.count = needed;
        if (needed > longest)
            longest = needed;
    }
    return longest;
}

void MeshObjectX::record_lists(int32_t longest)
{
    list_ids.count = 0;
    list_ids.resize_exact(frames.count);
    int32_t const first = swr_gen_lists(frames.count);
    if (first < 0)
        throw std::bad_alloc();
    list_ids.count = frames.count;
    for (int32_t f = 0; f < frames.count; ++f)
        list_ids[f] = first + f;

    // Sized for the longest frame, so every frame fits.
    std::vector<float> staging(static_cast<size_t>(longest) * staging_floats);
    for (int32_t f = 0; f < frames.count; ++f) {
        DynArray<MeshVertex> const& triangles = frames[f].triangles;
        swr_begin_list(first + f);
        bool coloured = false;
        float* out = staging.data();
        for (int32_t i = 0; i < triangles.count; ++i, out += staging_floats) {
            MeshVertex const& v = triangles[i];
            put_vertex(out, v);
            // A NaN channel counts as not white.
            coloured = coloured || !(v.r == 1.0f && v.g == 1.0f && v.b == 1.0f);
        }
        if (!swr_draw_vertex_array(4, triangles.count, staging.data(), 1, 1, 1, coloured ? 1 : 0, 1))
            throw std::bad_alloc();
        swr_end_list(0);
    }
}

void MeshObjectX::compute_bounds()
{
    for (int32_t f = 0; f < frames.count; ++f) {
        MeshFrame& frame = frames[f];
        DynArray<MeshVertex> const& t = frame.triangles;
        float cx = 0.0f, cy = 0.0f, cz = 0.0f;
        if (t.count > 0) {
            float sx = 0.0f, sy = 0.0f, sz = 0.0f;
            for (int32_t i = 0; i < t.count; ++i) {
                sx += t[i].x;
                sy += t[i].y;
                sz += t[i].z;
            }
            float const q = 1.0f / static_cast<float>(t.count);
            cx = q * sx, cy = q * sy, cz = q * sz;
        }
        float radius = 0.0f;
        for (int32_t i = 0; i < t.count; ++i) {
            float const dx = cx - t[i].x, dy = cy - t[i].y, dz = cz - t[i].z;
            float const d2 = (dx * dx + dy * dy) + dz * dz;
            float const d = static_cast<double>(d2) > 1e-7 ? std::sqrt(d2) : 0.0f;
            if (d > radius)
                radius = d;
        }
        frame.centre[0] = cx, frame.centre[1] = cy, frame.centre[2] = cz;
        frame.radius = radius;
    }
}
