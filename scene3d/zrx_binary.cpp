// The binary ZRX form: little-endian header, colour table, texture-coordinate
// table, then the frames, each a count and its vertex entries (14 bytes in
// version 2.0; offset, scale and 5-byte quantised entries before it). Every
// count and index is checked against what the data can hold before anything
// is allocated, so no file reads or allocates past its own size.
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

// A reader over the bytes that never passes their end.
struct Cursor {
    uint8_t const* at;
    int64_t left;

    bool take(void* out, int64_t n)
    {
        if (n < 0 || n > left)
            return false;
        std::memcpy(out, at, static_cast<size_t>(n));
        at += n;
        left -= n;
        return true;
    }
    bool i32(int32_t& v) { return take(&v, 4); }
    bool f32(float& v) { return take(&v, 4); }
    // Room for count entries of `bytes` each.
    bool holds(int32_t count, int64_t bytes) const { return count >= 0 && count * bytes <= left; }
};

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "the file's floats are IEEE single and double");

enum class Outcome { loaded, read_error, wrong_version };

void fill_vertex(MeshVertex& v, DynArray<uint32_t> const& colours, uint8_t normal, uint8_t colour_index,
                 ZrxTexCoord const& tc)
{
    v = x3d_vertex_of_colour(colours[colour_index]);
    v.colour_index = colour_index;
    float const* n = x3d_zrx_normal(normal);
    v.nx = n[0], v.ny = n[1], v.nz = n[2];
    v.u = tc.u;
    v.v = tc.v;
}

Outcome read_binary(MeshObject& mesh, Cursor c)
{
    double version = 0.0;
    int32_t frame_count = 0, colour_count = 0, texcoord_count = 0;
    if (!c.take(&version, 8))
        return Outcome::read_error;
    // A count the data ends before is 0.
    c.i32(frame_count);
    c.i32(colour_count);
    c.i32(texcoord_count);
    // Written this way round so a NaN version is refused too.
    if (!(version >= 1.02 && version <= 2.0))
        return Outcome::wrong_version;
    if (!c.holds(colour_count, 4) || !c.holds(texcoord_count, 8) || !c.holds(frame_count, 4))
        return Outcome::read_error;

    mesh.colours.resize(colour_count);
    for (int32_t i = 0; i < colour_count; ++i) {
        uint32_t colour = 0;
        c.take(&colour, 4);
        mesh.colours.data[mesh.colours.count++] = colour;
    }
    std::vector<ZrxTexCoord> texcoords(static_cast<size_t>(texcoord_count));
    for (ZrxTexCoord& t : texcoords) {
        c.f32(t.u);
        c.f32(t.v);
    }

    bool const quantised = version < 2.0;
    x3d_resize_frames(mesh.frames, frame_count);
    for (int32_t f = 0; f < frame_count; ++f) {
        int32_t n = 0;
        if (!c.i32(n))
            return Outcome::read_error;
        float offset[3] = {}, scale[3] = {};
        if (quantised) {
            for (float& o : offset)
                if (!c.f32(o))
                    return Outcome::read_error;
            for (float& s : scale)
                if (!c.f32(s))
                    return Outcome::read_error;
        }
        // Vertex i takes texture coordinate i.
        if (!c.holds(n, quantised ? 5 : 14) || n > texcoord_count)
            return Outcome::read_error;
        MeshFrame& frame = mesh.frames.data[mesh.frames.count++];
        frame.raw.resize(n);
        for (int32_t i = 0; i < n; ++i) {
            float p[3] = {};
            uint8_t normal = 0, colour_index = 0;
            if (quantised) {
                uint8_t q[5] = {};
                c.take(q, 5);
                for (int k = 0; k < 3; ++k)
                    p[k] = (static_cast<float>(q[k]) - offset[k]) * scale[k];
                normal = q[3];
                colour_index = q[4];
            } else {
                c.take(p, 12);
                c.take(&normal, 1);
                c.take(&colour_index, 1);
            }
            if (normal >= x3d_zrx_normal_count || colour_index >= colour_count)
                return Outcome::read_error;
            ZrxTexCoord tc = texcoords[static_cast<size_t>(i)];
            if (quantised)
                tc.v = -tc.v;
            MeshVertex& v = frame.raw.data[frame.raw.count++];
            fill_vertex(v, mesh.colours, normal, colour_index, tc);
            v.x = p[0], v.y = p[1], v.z = p[2];
        }
    }
    mesh.normals_done = 1;
    return Outcome::loaded;
}

void print_failure(char const* what, char const* path)
{
    std::printf("%s\n%s\n", what, path);
}

}  // namespace

int32_t x3d_load_zrx(MeshObject* mesh, char const* path)
{
    mesh->clear(true);
    ZrxBytes bytes;
    if (!bytes.open(path))
        return 0;
    Outcome outcome = Outcome::read_error;
    try {
        uint32_t magic = 0;
        if (bytes.size() >= 4)
            std::memcpy(&magic, bytes.data(), 4);
        if (bytes.size() >= 4 && magic == x3d_zrx_magic) {
            outcome = read_binary(*mesh, Cursor {bytes.data() + 4, bytes.size() - 4});
        } else {
            ZrxTextModel model;
            if (x3d_parse_zrx_text(&model, bytes.data(), bytes.size())) {
                x3d_zrx_text_to_mesh(&model, mesh);
                outcome = Outcome::loaded;
            }
        }
    } catch (std::bad_alloc const&) {
        mesh->clear(true);
        print_failure("# malloc error", path);
        return 0;
    }
    if (outcome == Outcome::loaded)
        return 1;
    if (outcome == Outcome::wrong_version)
        std::puts("Wrong .zrx version.");
    print_failure("# read error", path);
    mesh->clear(true);
    return 0;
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

}  // namespace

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

    Writer w {stream};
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
            uint8_t const tail[2] = {x3d_zrx_normal_index(v.nx, v.ny, v.nz), v.colour_index};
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
