// Float vertex arrays into 16.16 batches, display-list recording and the
// drawing of a list: shader variant and vertex format chosen from the
// list's attributes and the render state, then one triangle at a time into
// the geometry stage.
#include "render/display_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "core/invariant.h"
#include "render/fixed.h"
#include "render/matrix.h"
#include "render/shaders/shader_variant.h"
#include "render/swr.h"
#include "render/swr_state.h"

using namespace swr;

namespace {

// The batch swr_draw_vertex_array converts into; it keeps its storage from
// call to call and only grows. Its destructor is its exit handler.
DisplayList& immediate_batch()
{
    static DisplayList batch;
    return batch;
}

// The triangles of `count` vertices under the primitive mode, three indices
// each, in the order the vertices complete them; returns their indices.
int32_t triangles_for(int32_t* out, int32_t mode, int32_t count)
{
    int32_t* const start = out;
    switch (mode) {
    case 4: // separate triangles; one or two trailing vertices make none
        for (int32_t i = 2; i < count; i += 3)
            out[0] = i - 2, out[1] = i - 1, out[2] = i, out += 3;
        break;
    case 5: // strip: every other triangle turned round to keep the winding
        for (int32_t i = 2; i < count; ++i) {
            if (i % 2 == 0)
                out[0] = i - 2, out[1] = i - 1, out[2] = i;
            else
                out[0] = i - 1, out[1] = i - 2, out[2] = i;
            out += 3;
        }
        break;
    case 6: // fan
        for (int32_t i = 2; i < count; ++i)
            out[0] = 0, out[1] = i - 1, out[2] = i, out += 3;
        break;
    default:
        break;
    }
    return static_cast<int32_t>(out - start);
}

// A recorded list holds just its own array: the room a larger array once
// gave the batch stays with the batch.
template<typename T>
void copy_exactly(DynArray<T>& to, DynArray<T> const& from)
{
    to.count = 0;
    to.resize_exact(from.count);
    std::copy(from.data, from.data + from.count, to.data);
    to.count = from.count;
}

// What a vertex array that does not fit in memory leaves: no list content.
int32_t empty_on_failure(DisplayList* list)
{
    if (list) {
        list->vertices.count = 0;
        list->indices.count = 0;
    }
    return 0;
}

// n floats to 16.16 as to_16_16 does. When their magnitudes add up to less
// than 32768, none of them is NaN and each one times 65536 lies within the
// int32 range (the sum of values that are not negative is at least each of
// them, also as rounded), so the products convert plainly, without each
// its own tests.
template<int N>
[[gnu::always_inline]] inline void floats_to_16_16(float const* f, int32_t (&out)[N])
{
    float magnitude = 0;
    for (int i = 0; i < N; ++i)
        magnitude += std::fabs(f[i]);
    if (magnitude < 32768.0f) {
        for (int i = 0; i < N; ++i)
            out[i] = static_cast<int32_t>(f[i] * 65536.0f);
    } else {
        for (int i = 0; i < N; ++i)
            out[i] = to_16_16(f[i]);
    }
}

// The vertices of one array layout: `floats` floats a vertex, the fields
// the flags name stored, the rest of each record keeping what it held.
template<bool HasZ, bool HasNormals, bool HasUv, bool HasColour>
void convert_vertices(BatchVertex* v, float const* f, int32_t count, int32_t floats)
{
    constexpr int normals = HasNormals ? (HasZ ? 3 : 2) : 0;
    constexpr int uv_at = 2 + (HasZ ? 1 : 0) + normals;
    constexpr int n = uv_at + (HasUv ? 2 : 0) + (HasColour ? 3 : 0);
    for (int32_t i = 0; i < count; ++i, ++v, f += floats) {
        // The floats a vertex is read from, those not stored left out.
        float in[n];
        for (int k = 0; k < uv_at; ++k)
            in[k] = f[k];
        if constexpr (HasUv) {
            in[uv_at] = f[uv_at];
            in[uv_at + 1] = f[uv_at + 1];
        }
        if constexpr (HasColour) { // the fourth float, alpha, is never used
            constexpr int at = uv_at + (HasUv ? 2 : 0);
            in[at] = f[uv_at + 2];
            in[at + 1] = f[uv_at + 3];
            in[at + 2] = f[uv_at + 4];
        }
        int32_t fixed[n];
        floats_to_16_16<n>(in, fixed);
        v->x = fixed[0];
        v->y = fixed[1];
        v->z = HasZ ? fixed[2] : 0;
        if constexpr (HasNormals) {
            v->nx = fixed[uv_at - normals];
            v->ny = fixed[uv_at - normals + 1];
            if constexpr (HasZ)
                v->nz = fixed[uv_at - 1];
        }
        if constexpr (HasUv) {
            v->u = fixed[uv_at];
            v->v = fixed[uv_at + 1];
        }
        if constexpr (HasColour) {
            constexpr int at = uv_at + (HasUv ? 2 : 0);
            v->r = fixed[at];
            v->g = fixed[at + 1];
            v->b = fixed[at + 2];
        } else {
            v->r = v->g = v->b = fx_one;
        }
    }
}

template<int... K>
constexpr auto make_converters(std::integer_sequence<int, K...>)
{
    using Converter = void (*)(BatchVertex*, float const*, int32_t, int32_t);
    return std::array<Converter, sizeof...(K)> {
        &convert_vertices<(K & 8) != 0, (K & 4) != 0, (K & 2) != 0, (K & 1) != 0>...
    };
}

// Indexed by 8 * has_z + 4 * has_normals + 2 * has_uv + has_colour.
constexpr auto convert_for_layout = make_converters(std::make_integer_sequence<int, 16> {});

// Null for a name the table does not hold: one never handed out, or one
// from before the target was last bound.
DisplayList* list_numbered(int32_t n)
{
    int64_t const index = int64_t { n } - g_swr.list_base;
    return index >= 0 && index < g_swr.lists.count ? &g_swr.lists[static_cast<int32_t>(index)] : nullptr;
}

// Whether every index of the list names one of its vertices, as the lists
// made here from a vertex count always do.
[[maybe_unused]] bool indices_within(DisplayList const& list)
{
    return std::all_of(list.indices.data, list.indices.data + list.indices.count,
                       [&](int32_t i) { return i >= 0 && i < list.vertices.count; });
}

} // namespace

// FIXME: names are never reused, and each keeps its entry in the table after
// its list is released: an object rebuilt every frame adds one entry (52
// bytes on the console) per frame of it and per compile, for good, and the
// table moves whole every 128 entries.
int32_t swr_gen_lists(int32_t n)
{
    DynArray<DisplayList>& lists = g_swr.lists;
    int32_t const first = lists.count;
    // A negative count hands out nothing: names are never taken back.
    int64_t const wanted = int64_t { first } + std::max(n, 0);
    // Names are never reused, so after 2^31 of them there are none left.
    if (wanted > INT32_MAX - int64_t { g_swr.list_base })
        return -1;
    // The entries beyond the count are taken as they stand.
    try {
        lists.resize(static_cast<int32_t>(wanted));
    } catch (std::bad_alloc const&) {
        return -1;
    }
    lists.count = static_cast<int32_t>(wanted);
    return g_swr.list_base + first;
}

DisplayList const* swr_list(int32_t name)
{
    return list_numbered(name);
}

int32_t swr_begin_list(int32_t n)
{
    // A number never handed out records into nothing instead of past the table.
    if (DisplayList* list = list_numbered(n)) {
        list->vertices.count = 0;
        list->indices.count = 0;
    }
    g_swr.current_list = n;
    return n;
}

int32_t swr_end_list(int32_t value)
{
    g_swr.current_list = -1;
    return value;
}

void swr_call_lists(int32_t first, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (DisplayList const* list = list_numbered(wrap_add(first, i)))
            swr_draw_list(list);
    }
}

void swr_release_lists(int32_t first, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (DisplayList* list = list_numbered(wrap_add(first, i))) {
            list->vertices.clear();
            list->indices.clear();
        }
    }
}

int32_t swr_draw_vertex_array(int32_t mode, int32_t count, float const* data, int32_t has_z, int32_t has_normals,
                              int32_t has_uv, int32_t has_colour, int32_t colour_present)
{
    DisplayList& batch = immediate_batch();
    DisplayList* list = g_swr.current_list == -1 ? nullptr : list_numbered(g_swr.current_list);
    if (count < 0 || count > INT32_MAX / 3)
        count = 0;
    // At most one triangle per vertex; both arrays grow by the table rule.
    batch.indices.count = 0;
    batch.vertices.count = 0;
    try {
        batch.indices.resize(3 * count);
        batch.vertices.resize(count);
    } catch (std::bad_alloc const&) {
        // Too large to hold: nothing is drawn, and a list being recorded is
        // left empty rather than holding an older array.
        return empty_on_failure(list);
    }
    batch.vertices.count = count;
    batch.has_normals = has_normals;
    batch.has_colour = has_colour;
    batch.has_uv = has_uv;
    batch.indices.count = triangles_for(batch.indices.data, mode, count);

    int32_t const floats
        = 2 + (has_z ? 1 : 0) + (has_normals ? (has_z ? 3 : 2) : 0) + 2 + (has_colour || colour_present ? 4 : 0);
    int const layout = 8 * (has_z != 0) + 4 * (has_normals != 0) + 2 * (has_uv != 0) + (has_colour != 0);
    convert_for_layout[layout](batch.vertices.data, data, count, floats);

    if (g_swr.current_list == -1) {
        swr_draw_list(&batch);
        return 1;
    }
    // Recording replaces what the list held, also a second array in one list.
    if (!list)
        return 1;
    try {
        copy_exactly(list->vertices, batch.vertices);
        copy_exactly(list->indices, batch.indices);
    } catch (std::bad_alloc const&) {
        return empty_on_failure(list);
    }
    list->has_uv = batch.has_uv;
    list->has_colour = batch.has_colour;
    list->has_normals = batch.has_normals;
    return 1;
}

void swr_draw_list(DisplayList const* list)
{
    if (list->indices.count == 0)
        return;
    SORVEL_INVARIANT(indices_within(*list));
    // Nothing is drawn while no target is bound.
    if (!g_swr.colour_buffer || !g_swr.depth_buffer)
        return;
    // A bound texture without texels to sample counts as none.
    bool const textured
        = list->has_uv != 0 && g_swr.texture != nullptr && g_swr.texture_width > 0 && g_swr.texture_height > 0;
    int const t = textured ? 1 : 0;
    int const c = list->has_colour != 0 ? 1 : 0;
    int const l = list->has_normals != 0 && g_swr.lighting != 0 ? 1 : 0;
    int const z = g_swr.depth_test != 0 ? 1 : 0;
    int const k = 8 * t + 4 * c + 2 * l + z;

    GeometryStage& geometry = g_swr.geometry;
    select_vertex_format(geometry, k / 2);
    select_shader_variant(g_swr.rasterizer, k);
    geometry.set_stream(0, sizeof(BatchVertex), list->vertices.data);
    swr_matrix_multiply(g_swr.combined, g_swr.projection, g_swr.top());
    for (int32_t i = 0; i + 3 <= list->indices.count; i += 3)
        geometry.draw_triangles(3, list->indices.data + i);
}
