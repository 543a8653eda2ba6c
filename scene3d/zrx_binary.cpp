// The binary ZRX form: little-endian header, colour table, texture-coordinate
// table, then the frames, each a count and its vertex entries (14 bytes in
// version 2.0; offset, scale and 5-byte quantised entries before it). Every
// count and index is checked against what the data can hold before anything
// is allocated, so no file reads or allocates past its own size. The mesh's
// lists are made once each, as long as the file says, and filled straight
// from the file's windows: a load touches the memory of its mesh and little
// else.
#include "scene3d/zrx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/file_stream.h"
#include "scene3d/zrx_bytes_internal.h"
#include "scene3d/zrx_normals.h"

namespace {

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "the file's floats are IEEE single and double");

enum class Outcome { loaded, read_error, wrong_version };

// Vertices decoded at a time: their entries and texture coordinates fit a
// window each.
constexpr int32_t vertices_at_once = 512;
static_assert(vertices_at_once * 14 <= static_cast<int32_t>(ZrxWindow::window_bytes), "a run of entries fits a window");

// Room for count entries of `bytes` each in what is left.
bool holds(ZrxWindow const& in, int32_t count, int64_t bytes)
{
    return count >= 0 && count * bytes <= in.left();
}

// Reads `count` little-endian values of type T into out, a window at a time.
template<typename T>
bool take_all(ZrxWindow& in, T* out, int32_t count)
{
    int32_t const per_window = static_cast<int32_t>(ZrxWindow::window_bytes / sizeof(T));
    for (int32_t done = 0; done < count;) {
        int32_t const n = std::min(count - done, per_window);
        if (!in.take(out + done, static_cast<size_t>(n) * sizeof(T)))
            return false;
        done += n;
    }
    return true;
}

Outcome read_binary(MeshObject& mesh, ZrxSource const& source)
{
    ZrxWindow in(source, 4);
    double version = 0.0;
    int32_t frame_count = 0, colour_count = 0, texcoord_count = 0;
    if (!in.take(&version, 8))
        return Outcome::read_error;
    // A count the data ends before is 0.
    for (int32_t* count : { &frame_count, &colour_count, &texcoord_count }) {
        if (!in.take(count, 4))
            break;
    }
    // Written this way round so a NaN version is refused too.
    if (!(version >= 1.02 && version <= 2.0))
        return Outcome::wrong_version;
    if (!holds(in, colour_count, 4) || !holds(in, texcoord_count, 8) || !holds(in, frame_count, 4))
        return Outcome::read_error;

    // Every list is made once, as long as the file says it is.
    mesh.colours.resize_exact(colour_count);
    // Only a file that shrinks while it is read ends inside the colours.
    if (!take_all(in, mesh.colours.data, colour_count))
        return Outcome::read_error;
    mesh.colours.count = colour_count;
    // The vertex every colour a vertex can name (its index is a byte) gives,
    // worked out once for all vertices.
    std::vector<MeshVertex> coloured(static_cast<size_t>(std::min(colour_count, 256)));
    for (int32_t i = 0; i < static_cast<int32_t>(coloured.size()); ++i) {
        coloured[static_cast<size_t>(i)] = x3d_vertex_of_colour(mesh.colours[i]);
        coloured[static_cast<size_t>(i)].colour_index = static_cast<uint8_t>(i);
    }
    // Vertex i of every frame takes texture coordinate i: the table is read
    // again beside each frame instead of being copied.
    int64_t const texcoords = in.position();
    // A table the data ends inside is passed to the end: the frames after it
    // are missing, never read from inside it.
    if (!in.skip(int64_t { texcoord_count } * 8))
        in.skip(in.left());

    bool const quantised = version < 2.0;
    int64_t const entry_bytes = quantised ? 5 : 14;
    mesh.frames.resize_exact(frame_count);
    for (int32_t f = 0; f < frame_count; ++f) {
        int32_t n = 0;
        if (!in.take(&n, 4))
            return Outcome::read_error;
        float offset[3] = {}, scale[3] = {};
        if (quantised && !(in.take(offset, 12) && in.take(scale, 12)))
            return Outcome::read_error;
        if (!holds(in, n, entry_bytes) || n > texcoord_count)
            return Outcome::read_error;
        DynArray<MeshVertex>& raw = mesh.frames.data[mesh.frames.count++].raw;
        raw.resize_exact(n);
        ZrxWindow uv(source, texcoords);
        for (int32_t done = 0; done < n;) {
            int32_t const run = std::min(n - done, vertices_at_once);
            uint8_t const* e = in.next(static_cast<size_t>(run * entry_bytes));
            uint8_t const* t = uv.next(static_cast<size_t>(run) * 8);
            if (!e || !t)
                return Outcome::read_error;
            for (int32_t i = 0; i < run; ++i, e += entry_bytes, t += 8) {
                float p[3];
                uint8_t normal, colour_index;
                if (quantised) {
                    for (int k = 0; k < 3; ++k)
                        p[k] = (static_cast<float>(e[k]) - offset[k]) * scale[k];
                    normal = e[3];
                    colour_index = e[4];
                } else {
                    std::memcpy(p, e, 12);
                    normal = e[12];
                    colour_index = e[13];
                }
                if (normal >= x3d_zrx_normal_count || colour_index >= colour_count)
                    return Outcome::read_error;
                MeshVertex& v = raw.data[raw.count++];
                v = coloured[colour_index];
                v.x = p[0], v.y = p[1], v.z = p[2];
                float const* unit = x3d_zrx_normal(normal);
                v.nx = unit[0], v.ny = unit[1], v.nz = unit[2];
                std::memcpy(&v.u, t, 4);
                std::memcpy(&v.v, t + 4, 4);
                if (quantised)
                    v.v = -v.v;
            }
            done += run;
        }
    }
    mesh.normals_done = 1;
    return Outcome::loaded;
}

void print_failure(char const* what, char const* path)
{
    std::printf("%s\n%s\n", what, path);
}

} // namespace

ZrxLoad x3d_read_zrx(MeshObject& mesh, char const* path)
{
    mesh.clear(true);
    Outcome outcome = Outcome::read_error;
    try {
        ZrxSource source;
        if (!source.open(path))
            return ZrxLoad::refused;
        uint32_t magic = 0;
        if (source.read_at(0, &magic, 4) && magic == x3d_zrx_magic) {
            outcome = read_binary(mesh, source);
        } else if (source.size() <= INT32_MAX) {
            ZrxTextModel model;
            uint8_t const* text = source.whole();
            if (text && x3d_parse_zrx_text(&model, text, static_cast<int32_t>(source.size()))) {
                x3d_zrx_text_to_mesh(&model, &mesh);
                outcome = Outcome::loaded;
            }
        }
    } catch (std::bad_alloc const&) {
        mesh.clear(true);
        print_failure("# malloc error", path);
        return ZrxLoad::out_of_memory;
    }
    if (outcome == Outcome::loaded)
        return ZrxLoad::loaded;
    if (outcome == Outcome::wrong_version)
        std::puts("Wrong .zrx version.");
    print_failure("# read error", path);
    mesh.clear(true);
    return ZrxLoad::refused;
}

int32_t x3d_load_zrx(MeshObject* mesh, char const* path)
{
    return x3d_read_zrx(*mesh, path) == ZrxLoad::loaded ? 1 : 0;
}

uint8_t x3d_zrx_normal_index(float nx, float ny, float nz)
{
    float const l2 = (nx * nx + ny * ny) + nz * nz;
    if (static_cast<double>(l2) > 1e-7) {
        float const l = std::sqrt(l2);
        if (l != 0.0f) {
            nx /= l;
            ny /= l;
            nz /= l;
        }
    }
    // d = 1 - n.t for a unit normal: the largest dot product wins; equal
    // values go to the later entry and an exact 0 ends the search.
    float best = 10000.0f;
    int index = 0;
    for (int t = 0; t < x3d_zrx_normal_count; ++t) {
        float const* e = x3d_zrx_normal(t);
        float const d = std::fabs(((nx - e[0]) * nx + (ny - e[1]) * ny) + (nz - e[2]) * nz);
        if (d <= best) {
            index = t;
            if (d == 0.0f)
                break;
            best = d;
        }
    }
    return static_cast<uint8_t>(index);
}

namespace {

struct Writer {
    FileStream& stream;
    bool ok = true;
    void bytes(void const* p, size_t n) { ok = ok && file_stream_write(stream, p, n); }
    void u32(uint32_t v) { bytes(&v, 4); }
    void i32(int32_t v) { bytes(&v, 4); }
    void f32(float v) { bytes(&v, 4); }
};

} // namespace

int32_t x3d_save_zrx(MeshObject* mesh, char const* path)
{
    if (mesh->frames.count == 0 || file_is_mem_name(path))
        return 0;
    // The file goes to a temporary beside the target, which replaces the old
    // file only once every byte is written.
    FileStream stream;
    if (!file_open_write_case(stream, path)) {
        std::printf("can't write to file: %s\n", path);
        return 0;
    }
    // Vertex i of every frame takes coordinate i: the table covers the
    // longest frame, the first frame that has a vertex i giving its entry.
    int32_t texcoord_count = 0;
    for (int32_t f = 0; f < mesh->frames.count; ++f)
        texcoord_count = std::max(texcoord_count, mesh->frames[f].raw.count);

    Writer w { stream };
    w.u32(x3d_zrx_magic);
    double const version = 2.0;
    w.bytes(&version, 8);
    w.i32(mesh->frames.count);
    w.i32(mesh->colours.count);
    w.i32(texcoord_count);
    for (int32_t i = 0; i < mesh->colours.count; ++i)
        w.u32(mesh->colours[i]);
    for (int32_t i = 0; i < texcoord_count; ++i) {
        int32_t f = 0;
        while (mesh->frames[f].raw.count <= i)
            ++f;
        MeshVertex const& v = mesh->frames[f].raw[i];
        w.f32(v.u);
        w.f32(v.v);
    }
    for (int32_t f = 0; f < mesh->frames.count; ++f) {
        DynArray<MeshVertex> const& raw = mesh->frames[f].raw;
        w.i32(raw.count);
        for (int32_t i = 0; i < raw.count; ++i) {
            MeshVertex const& v = raw[i];
            uint8_t const tail[2] = { x3d_zrx_normal_index(v.nx, v.ny, v.nz), v.colour_index };
            w.f32(v.x);
            w.f32(v.y);
            w.f32(v.z);
            w.bytes(tail, 2);
        }
    }
    if (!w.ok) {
        file_stream_abort(stream);
        std::printf("can't write to file: %s\n", path);
        return 0;
    }
    if (!file_stream_finish_write(stream)) {
        std::printf("can't write to file: %s\n", path);
        return 0;
    }
    return 1;
}
