// The scene's mesh records: a vertex, an animation frame (its raw vertex
// list with marker vertices and the triangles built from it), a mesh with
// its frames, colour list and display-list names, and the mesh kind the
// object slots hold. Building, loading, compiling and testing them live in
// their own files; this one keeps the storage rules.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"

// Colours from x3d_white_from up are white. The three above it are markers:
// in a raw vertex list they carry no geometry and say how the vertices after
// them form triangles.
constexpr uint32_t x3d_marker_separate = 0xFFFFFFFF;
constexpr uint32_t x3d_marker_strip = 0xFFFFFFFE;
constexpr uint32_t x3d_marker_fan = 0xFFFFFFFD;
constexpr uint32_t x3d_white_from = 0xFFFFFFFC;

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint32_t colour;      // 0x00BBGGRR, or white / a marker from 0xFFFFFFFC up
    uint8_t colour_index; // where `colour` stands in the mesh's colour list
    float r, g, b;        // the colour's bytes / 255, 1.0 each for white
};

// The vertex as the builder and the readers make it: every field 0 but the
// colour and its three floats.
MeshVertex x3d_vertex_of_colour(uint32_t colour);

struct MeshFrame {
    DynArray<MeshVertex> raw;       // as built or read, markers included
    DynArray<MeshVertex> triangles; // three whole vertices per triangle
    float radius = 0.0f;            // bounding sphere over the triangle vertices
    float centre[3] = {};

    MeshFrame() = default;
    MeshFrame(MeshFrame const& source) { assign(source); }
    MeshFrame& operator=(MeshFrame const& source)
    {
        assign(source);
        return *this;
    }
    // A growing frame array hands each frame's storage over instead of
    // copying every vertex.
    MeshFrame(MeshFrame&& source) noexcept;
    MeshFrame& operator=(MeshFrame&& source) noexcept;

    void assign(MeshFrame const& source);
    void release();
};

class MeshObject {
public:
    DynArray<MeshFrame> frames; // frame 0 is the base frame
    DynArray<uint32_t> colours; // every distinct raw colour, first appearance first
    int32_t normals_done = 0;   // 1: the vertex normals are there, the normal pass leaves them
    // One display-list name per frame. Emptying the mesh keeps them; the
    // next compile hands their content back to the pipeline.
    DynArray<int32_t> list_ids;

    MeshObject() = default;
    MeshObject(MeshObject const& source) { assign(source); }
    MeshObject& operator=(MeshObject const& source)
    {
        assign(source);
        return *this;
    }
    MeshObject(MeshObject&& source) noexcept { take(source); }
    MeshObject& operator=(MeshObject&& source) noexcept
    {
        take(source);
        return *this;
    }
    // Not virtual: meshes are destroyed as the array elements they are.
    ~MeshObject();

    // Turns the raw lists into triangles and display lists; the plain mesh
    // has nothing to compile.
    virtual void compile() {}

    // Empties the mesh: no frames, no colours, normals_done 0; list_ids stay.
    // With free_memory false every list keeps its storage for reuse.
    void clear(bool free_memory);
    // Rebuilds the colour list from the raw colours and every raw vertex's
    // colour_index (the position of its colour, cut to 8 bits).
    void build_colour_list();
    // Gives every raw vertex the normalised, area-weighted sum of the face
    // normals around it; with weld, vertices at one position share it.
    // Runs once per mesh (normals_done), then compiles.
    void smooth_normals(bool normals, bool weld);

protected:
    void assign(MeshObject const& source);
    void take(MeshObject& source);
};

class MeshObjectX final : public MeshObject {
public:
    // Texture numbers of a world-file sub-mesh, counted from 0.
    int32_t ta = 0;
    int32_t tb = 0;

    MeshObjectX() = default;
    MeshObjectX(MeshObjectX const& source)
        : MeshObject(source)
        , ta(source.ta)
        , tb(source.tb)
    {
    }
    MeshObjectX& operator=(MeshObjectX const& source);
    MeshObjectX(MeshObjectX&& source) noexcept
        : MeshObject(static_cast<MeshObject&&>(source))
        , ta(source.ta)
        , tb(source.tb)
    {
    }
    MeshObjectX& operator=(MeshObjectX&& source) noexcept;

    // Rebuilds every frame's triangle list from its raw list and records one
    // display list per frame under new names. When memory or list names run
    // out it throws std::bad_alloc and the mesh is left without lists.
    void compile() override;
    // Every frame's bounding sphere: centred on the mean of its triangle
    // vertices, reaching the farthest of them.
    void compute_bounds();

private:
    // Every frame's triangles; the length of the longest frame.
    int32_t build_triangles();
    void record_lists(int32_t longest);
};

// Room for n frames or sub-meshes by the growth rule; the count stays.
void x3d_resize_frames(DynArray<MeshFrame>& frames, int32_t n);
void x3d_resize_submeshes(DynArray<MeshObjectX>& submeshes, int32_t n);

// Hands the display lists a mesh names back to the pipeline (their names
// stay taken) and forgets them.
void x3d_release_lists(MeshObject& mesh);

// Appends like DynArray::append, but a full list doubles its room, so a list
// filled one element at a time costs linear time.
template<typename T>
void x3d_append_doubling(DynArray<T>& list, T const& x)
{
    if (list.count + 1 >= list.capacity) {
        int64_t const doubled = 2 * static_cast<int64_t>(list.capacity);
        list.resize(
            static_cast<int32_t>(doubled > list.count + 1 && doubled < INT32_MAX / 2 ? doubled : list.count + 1));
    }
    list.data[list.count++] = x;
}
