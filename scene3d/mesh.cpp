// Storage of the mesh records: frames and meshes constructed, copied,
// handed over, emptied and destroyed, and the colour list.
#include "scene3d/mesh.h"

#include <utility>

#include "render/swr.h"
#include "scene3d/hash_chains.h"

namespace {

// Hands the storage of `from` to `to` and the other way round; growth step
// and first capacity stay each array's own.
template<typename T>
void swap_storage(DynArray<T>& to, DynArray<T>& from) noexcept
{
    // After the swap, `from` holds what `to` had before, so whatever later empties or destroys
    // `from` also disposes of the old storage of `to`.
    std::swap(to.data, from.data);
    std::swap(to.count, from.count);
    std::swap(to.capacity, from.capacity);
}

float channel(uint32_t colour, int shift)
{
    // Shifts 0, 8 and 16 pick red, green and blue out of 0x00BBGGRR; for example, 0x0000FF80 at
    // shift 0 gives 0x80 / 255, about 0.502.
    return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
}

} // namespace

MeshVertex x3d_vertex_of_colour(uint32_t colour)
{
    MeshVertex v {};
    v.colour = colour;
    // White and the three markers all get 1.0 in each channel, while the colour field keeps the
    // exact value, so a marker stays recognisable.
    if (colour >= x3d_white_from) {
        v.r = v.g = v.b = 1.0f;
    } else {
        v.r = channel(colour, 0);
        v.g = channel(colour, 8);
        v.b = channel(colour, 16);
    }
    return v;
}

MeshFrame::MeshFrame(MeshFrame&& source) noexcept
{
    *this = std::move(source);
}

MeshFrame& MeshFrame::operator=(MeshFrame&& source) noexcept
{
    // Swapping rather than copying leaves `source` with this frame's former lists, not empty ones.
    swap_storage(raw, source.raw);
    swap_storage(triangles, source.triangles);
    radius = source.radius;
    centre[0] = source.centre[0];
    centre[1] = source.centre[1];
    centre[2] = source.centre[2];
    return *this;
}

void MeshFrame::assign(MeshFrame const& source)
{
    if (&source == this)
        return;
    // Counts drop to 0 so the appends below write from index 0; the resizes then make room for the
    // source's counts before the copying starts.
    raw.count = 0;
    triangles.count = 0;
    raw.resize(source.raw.count);
    triangles.resize(source.triangles.count);
    for (int32_t i = 0; i < source.raw.count; ++i)
        raw.append(source.raw[i]);
    for (int32_t i = 0; i < source.triangles.count; ++i)
        triangles.append(source.triangles[i]);
    radius = source.radius;
    centre[0] = source.centre[0];
    centre[1] = source.centre[1];
    centre[2] = source.centre[2];
}

void MeshFrame::release()
{
    triangles.clear();
    raw.clear();
}

MeshObject::~MeshObject()
{
    // Only the array of names is freed here; the display lists behind them go back to the pipeline
    // only through x3d_release_lists.
    clear(true);
    list_ids.clear();
    colours.clear();
    frames.clear();
}

void MeshObject::assign(MeshObject const& source)
{
    if (&source == this)
        return;
    frames = source.frames;
    colours = source.colours;
    normals_done = source.normals_done;
    // Copying the names means both meshes then refer to the same display lists.
    list_ids = source.list_ids;
}

void MeshObject::take(MeshObject& source)
{
    // `source` receives this mesh's former frames, colours and list names in exchange.
    swap_storage(frames, source.frames);
    swap_storage(colours, source.colours);
    std::swap(normals_done, source.normals_done);
    swap_storage(list_ids, source.list_ids);
}

MeshObjectX& MeshObjectX::operator=(MeshObjectX const& source)
{
    MeshObject::operator=(source);
    ta = source.ta;
    tb = source.tb;
    return *this;
}

MeshObjectX& MeshObjectX::operator=(MeshObjectX&& source) noexcept
{
    // The base part is swapped, but ta and tb are copied, so `source` keeps its texture numbers.
    take(source);
    ta = source.ta;
    tb = source.tb;
    return *this;
}

void MeshObject::clear(bool free_memory)
{
    colours.count = 0;
    if (free_memory)
        colours.clear();
    for (int32_t i = 0; i < frames.count; ++i) {
        MeshFrame& f = frames[i];
        f.raw.count = 0;
        f.triangles.count = 0;
        if (free_memory)
            f.release();
    }
    if (free_memory)
        frames.clear();
    // Without free_memory, the frames and their vertex storage stay allocated with counts of 0,
    // ready to be filled again.
    frames.count = 0;
    normals_done = 0;
}

void MeshObject::build_colour_list()
{
    colours.count = 0;
    int32_t vertices = 0;
    for (int32_t f = 0; f < frames.count; ++f)
        vertices += frames[f].raw.count;
    // Each distinct colour enters the list once, so a colour's first entry is
    // the only one the chains can find.
    HashChains chains(vertices);
    for (int32_t f = 0; f < frames.count; ++f) {
        DynArray<MeshVertex>& raw = frames[f].raw;
        for (int32_t i = 0; i < raw.count; ++i) {
            uint32_t const c = raw[i].colour;
            int32_t at = chains.head(c);
            // Entries whose bucket matches but whose colour differs are passed over by the exact
            // comparison.
            while (at >= 0 && colours[at] != c)
                at = chains.next(at);
            if (at < 0) {
                // A new colour's position is the list length before the append, so raw colours A,
                // B, A give the list [A, B] and the indices 0, 1, 0.
                at = colours.count;
                x3d_append_doubling(colours, c);
                chains.add(c, at);
            }
            // The position is cut to 8 bits, so the 257th distinct colour (position 256) gets
            // index 0.
            raw[i].colour_index = static_cast<uint8_t>(at);
        }
    }
    // The capacity is trimmed down to the number of distinct colours.
    colours.resize_exact(colours.count);
}

void x3d_resize_frames(DynArray<MeshFrame>& frames, int32_t n)
{
    frames.resize(n);
}

void x3d_resize_submeshes(DynArray<MeshObjectX>& submeshes, int32_t n)
{
    submeshes.resize(n);
}

void x3d_release_lists(MeshObject& mesh)
{
    // Each name is handed back on its own; afterwards only the count drops, so the array keeps its
    // storage.
    for (int32_t i = 0; i < mesh.list_ids.count; ++i)
        swr_release_lists(mesh.list_ids[i], 1);
    mesh.list_ids.count = 0;
}
