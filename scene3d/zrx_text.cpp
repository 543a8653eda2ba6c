// The text ZRX form: number tokens after the tag "ZRXA". Texture coordinates,
// then polygons as corner lists (vertex index, texcoord index), then per
// frame the vertex positions (and normals from version 1.1). Missing tokens
// at the end read as 0. Counts may not exceed the bytes left after them and
// every index must point into its table, so nothing runs or grows past what
// the data holds.
#include "scene3d/zrx.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/num_text.h"
#include "scene3d/zrx_bytes_internal.h"

namespace {

// Texts expand: every frame repeats every polygon. Past this many raw
// vertices per byte of text a file is refused rather than grown without end.
constexpr int64_t vertices_per_byte = 16;
constexpr int comment_skip_limit = 512;

bool is_separator(uint8_t c)
{
    return c == '\t' || c == ' ' || c == '\n' || c == '\r';
}

struct Tokens {
    ZrxTextModel& model;
    uint8_t const* data;
    int32_t size;
    int32_t pos = 0;
    bool too_long = false;

    int32_t left() const { return size - pos; }

    // The next token's text into model.token and its value; 0 without one.
    float next()
    {
        char* token = model.token;
        std::memset(token, 0, sizeof model.token);
        size_t length = 0;
        while (pos < size) {
            uint8_t const c = data[pos++];
            if (c == '#') {
                // A comment runs to its line feed, but at most 512 characters
                // are skipped: a longer line goes on as tokens.
                for (int skipped = 0; pos < size && skipped < comment_skip_limit; ++skipped) {
                    if (data[pos++] == '\n')
                        break;
                }
                if (length > 0)
                    break;
                continue;
            }
            if (is_separator(c)) {
                if (length > 0)
                    break;
                continue;
            }
            if (length + 1 >= sizeof model.token) {
                too_long = true;
                return 0.0f;
            }
            token[length++] = static_cast<char>(c);
        }
        return length > 0 ? num_text_to_float(token) : 0.0f;
    }

    // A count: truncated toward zero, 0 or less reads nothing; one that is
    // no finite number or exceeds the bytes left fails.
    bool count(int32_t& n)
    {
        float const v = next();
        if (!std::isfinite(v) || v >= static_cast<float>(left()) + 1.0f)
            return false;
        n = v <= 0.0f ? 0 : static_cast<int32_t>(v);
        return n <= left();
    }

    // An index: any finite value in int32 range; the range of its table is
    // checked once everything is read.
    bool index(int32_t& i)
    {
        float const v = next();
        if (!(v > -2147483648.0f && v < 2147483648.0f))
            return false;
        i = static_cast<int32_t>(v);
        return true;
    }
};

// Every corner inside its frame's vertices and its texture coordinates (when
// there are any), and the expansion within bounds.
bool indices_in_range(ZrxTextModel const& m, int32_t size)
{
    int64_t per_frame = 0;
    for (int32_t p = 0; p < m.polygons.count; ++p) {
        ZrxPolygon const& polygon = m.polygons[p];
        per_frame += 1 + polygon.vertex_indices.count;
        for (int32_t k = 0; k < polygon.texcoord_indices.count; ++k) {
            int32_t const t = polygon.texcoord_indices[k];
            if (m.texcoords.count > 0 && (t < 0 || t >= m.texcoords.count))
                return false;
        }
        for (int32_t f = 0; f < m.frames.count; ++f) {
            for (int32_t k = 0; k < polygon.vertex_indices.count; ++k) {
                int32_t const v = polygon.vertex_indices[k];
                if (v < 0 || v >= m.frames[f].count)
                    return false;
            }
        }
    }
    return per_frame <= INT32_MAX && per_frame * m.frames.count <= vertices_per_byte * static_cast<int64_t>(size) + 64;
}

} // namespace

void ZrxTextModel::clear()
{
    polygons.clear();
    texcoords.clear();
    frames.clear();
}

int32_t x3d_parse_zrx_text(ZrxTextModel* model, uint8_t const* data, int32_t size)
{
    model->clear();
    Tokens in { *model, data, size };
    in.next();
    if (std::strcmp(model->token, "ZRXA") != 0)
        return 0;
    float const version = in.next();
    // Written this way round so a NaN version is refused too.
    if (!(version <= 1.1f))
        return 0;
    bool const with_normals = version >= 1.1f;

    int32_t n = 0;
    if (!in.count(n))
        return 0;
    // Every list is made once, as long as its count says.
    model->texcoords.resize_exact(n);
    for (int32_t i = 0; i < n; ++i) {
        float const u = in.next();
        float const v = in.next();
        model->texcoords.data[model->texcoords.count++] = { u, v };
    }

    if (!in.count(n))
        return 0;
    model->polygons.resize_exact(n);
    for (int32_t i = 0; i < n; ++i) {
        ZrxPolygon& polygon = model->polygons.data[model->polygons.count++];
        polygon.red = num_float_to_int(in.next());
        polygon.green = num_float_to_int(in.next());
        polygon.blue = num_float_to_int(in.next());
        int32_t corners = 0;
        if (!in.count(corners))
            return 0;
        polygon.vertex_indices.resize_exact(corners);
        polygon.texcoord_indices.resize_exact(corners);
        for (int32_t k = 0; k < corners; ++k) {
            int32_t vertex = 0, texcoord = 0;
            if (!in.index(vertex) || !in.index(texcoord))
                return 0;
            polygon.vertex_indices.data[polygon.vertex_indices.count++] = vertex;
            polygon.texcoord_indices.data[polygon.texcoord_indices.count++] = texcoord;
        }
    }

    if (!in.count(n))
        return 0;
    model->frames.resize_exact(n);
    for (int32_t f = 0; f < n; ++f) {
        DynArray<ZrxTextVertex>& frame = model->frames.data[model->frames.count++];
        int32_t vertices = 0;
        if (!in.count(vertices))
            return 0;
        frame.count = 0;
        frame.resize_exact(vertices);
        for (int32_t i = 0; i < vertices; ++i) {
            ZrxTextVertex v {};
            v.x = in.next();
            v.y = in.next();
            v.z = in.next();
            if (with_normals) {
                v.nx = in.next();
                v.ny = in.next();
                v.nz = in.next();
            }
            frame.data[frame.count++] = v;
        }
    }
    if (in.too_long)
        return 0;
    return indices_in_range(*model, size) ? 1 : 0;
}

int32_t x3d_read_zrx_text(ZrxTextModel* model, char const* path)
{
    model->clear();
    try {
        ZrxSource source;
        if (!source.open(path) || source.size() > INT32_MAX)
            return 0;
        uint8_t const* text = source.whole();
        return text ? x3d_parse_zrx_text(model, text, static_cast<int32_t>(source.size())) : 0;
    } catch (std::bad_alloc const&) {
        return 0;
    }
}

void x3d_zrx_text_to_mesh(ZrxTextModel* model, MeshObject* mesh)
{
    mesh->clear(true);
    mesh->frames.resize_exact(model->frames.count);
    bool const textured = model->texcoords.count > 0;
    for (int32_t f = 0; f < model->frames.count; ++f) {
        DynArray<ZrxTextVertex> const& vertices = model->frames[f];
        DynArray<MeshVertex>& raw = mesh->frames.data[mesh->frames.count++].raw;
        int64_t corners = 0;
        for (int32_t p = 0; p < model->polygons.count; ++p)
            corners += 1 + model->polygons[p].vertex_indices.count;
        raw.resize_exact(static_cast<int32_t>(corners));
        for (int32_t p = 0; p < model->polygons.count; ++p) {
            ZrxPolygon const& polygon = model->polygons[p];
            // Each polygon is a fan from its first corner.
            raw.data[raw.count++] = x3d_vertex_of_colour(x3d_marker_fan);
            uint32_t const colour = (static_cast<uint32_t>(polygon.red) & 0xFF)
                | (static_cast<uint32_t>(polygon.green) & 0xFF) << 8
                | (static_cast<uint32_t>(polygon.blue) & 0xFF) << 16;
            for (int32_t k = 0; k < polygon.vertex_indices.count; ++k) {
                ZrxTextVertex const& s = vertices[polygon.vertex_indices[k]];
                MeshVertex v = x3d_vertex_of_colour(colour);
                v.x = s.x, v.y = s.y, v.z = s.z;
                v.nx = s.nx, v.ny = s.ny, v.nz = s.nz;
                if (textured) {
                    ZrxTexCoord const& t = model->texcoords[polygon.texcoord_indices[k]];
                    v.u = t.u;
                    v.v = -t.v;
                }
                raw.data[raw.count++] = v;
            }
        }
    }
    mesh->build_colour_list();
}
