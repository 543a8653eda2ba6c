// The 3D commands: argument conversion, the commands' own state (texture
// ids, remembered cull mode) and the calls into the one scene object.
#include "scene3d/commands/commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/num_text.h"
#include "end/end.h"
#include "files/file_pack.h"
#include "gfx2d/context/font.h"
#include "gfx2d/context/graphics_context.h"
#include "scene3d/command_state.h"
#include "scene3d/halcyon3d.h"
#include "sys/options.h"

namespace {

int32_t to_int(float v)
{
    return num_float_to_int(v);
}

// Both colours and the debug shapes' widths go to members that draw nothing.
constexpr uint32_t hit_colour = 0xFF;
constexpr uint32_t miss_colour = 0xFF00;

// Every command goes through this one scene, so x3d_scene must be set before any of them runs.
Halcyon3D& scene()
{
    return *x3d_scene;
}

} // namespace

uint32_t x3d_to_colour(float value)
{
    // The conversion truncates toward zero. NaN and anything below 1 give 0, and from 2^32 up all
    // bits are set, so the cast is always in range; 1.9 gives 1.
    if (!(value >= 1.0f))
        return 0;
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

void x3d_begin_scene(float near_distance, float far_distance, float fov_degrees)
{
    scene().begin_scene(near_distance, far_distance, fov_degrees);
    // The remembered cull mode and the scene's are reset together, so x3d_draw_cull_front restores
    // 0 after it. Both texture ids go back to none before the bind.
    x3d_command_state.cull_mode = 0;
    scene().set_cull_mode(0);
    x3d_command_state.texture_a = -1;
    x3d_command_state.texture_b = -1;
    x3d_bind_textures();
    scene().aux_flag_1 = 0;
    scene().aux_flag_2 = 0;
}

void x3d_set_camera(float ex, float ey, float ez, float tx, float ty, float tz)
{
    scene().set_camera(ex, ey, ez, tx, ty, tz);
}

void x3d_set_up_vector(float x, float y, float z)
{
    scene().set_up_vector(x, y, z);
}

void x3d_reset_viewport()
{
    scene().gfx->set_viewport(0, 0, 0, 0);
}

void x3d_clear_depth()
{
    scene().clear_depth();
}

void x3d_set_cull(float mode)
{
    // Only the sign counts: 0.5 gives 1 and -3 gives -1. NaN fails both tests and also gives -1.
    int32_t const m = mode == 0.0f ? 0 : mode > 0.0f ? 1 : -1;
    x3d_command_state.cull_mode = m;
    scene().set_cull_mode(m);
}

void x3d_draw_cull_front(float a, float b, float c, float d, float e)
{
    scene().set_cull_mode(-1);
    // The first argument is cut to its low 16 bits read as signed: 65535 gives -1 and 70000 gives
    // 4464.
    scene().gfx->ignored_draw(static_cast<int16_t>(static_cast<uint16_t>(to_int(a))), b, c, d, e);
    // Restores the mode last chosen by x3d_set_cull or x3d_begin_scene, which is why the command
    // state remembers it.
    scene().set_cull_mode(x3d_command_state.cull_mode);
}

void x3d_set_textures(int32_t a, int32_t b)
{
    x3d_command_state.texture_a = a;
    x3d_command_state.texture_b = b;
    x3d_bind_textures();
}

void x3d_set_normal_mode(float mode)
{
    // The remainder takes the sign of the number: 5 gives 2, -4 gives -1.
    scene().normal_mode = to_int(mode) % 3;
}

void x3d_begin_object(float n)
{
    scene().begin_object(to_int(n), 1);
}

void x3d_add_vertex(float x, float y, float z, float u, float v, float colour)
{
    scene().add_vertex(x, y, z, u, v, x3d_to_colour(colour));
}

void x3d_strip_break()
{
    scene().add_strip_break(1);
}

void x3d_end_object()
{
    scene().end_object();
}

void x3d_load_object(RtString const& name, float n)
{
    char resolved[file_path_room];
    // Without a pack, or for a name the pack cannot resolve, nothing is loaded and nothing is
    // reported.
    if (!file_general_pack || !file_general_pack->resolve(name.data, resolved, true))
        return;
    scene().load_object(resolved, to_int(n));
}

int32_t x3d_save_object(RtString const& name, float n)
{
    // The name is used as given, not resolved through the pack.
    return scene().save_object(name.data, to_int(n));
}

void x3d_draw_object(float n, float frame, float, float, float)
{
    // Texture A is bound again before every draw; the last three arguments are ignored.
    x3d_bind_textures();
    scene().draw_object(to_int(n), to_int(frame));
}

void x3d_draw_object_simple(float n, float frame)
{
    x3d_bind_textures();
    scene().draw_object(to_int(n), to_int(frame));
}

void x3d_push_transform()
{
    scene().push_level();
}

int32_t x3d_pop_transform()
{
    scene().pop_level();
    return 0;
}

void x3d_translate(float x, float y, float z)
{
    scene().set_translation(x, y, z);
}

void x3d_scale(float x, float y, float z)
{
    scene().set_scale(x, y, z);
}

void x3d_rotate(float degrees, float x, float y, float z)
{
    scene().add_rotation(degrees, x, y, z);
}

void x3d_add_matrix(RtArrayFloat& m)
{
    // Only a one-dimensional array of exactly 16 elements is taken; anything else is ignored.
    if (m.dim1 != 16 || m.dim2 != 0)
        return;
    float elements[16];
    for (int32_t i = 0; i < 16; ++i)
        elements[i] = m.element(i);
    scene().add_matrix(elements);
}

void x3d_get_triangle(float n, float frame, float triangle, RtArrayFloat& out)
{
    // out.element(k, j) holds value j of corner k: x, y, z, u, v, colour, nx, ny, nz. Sizing comes
    // first, so every early return leaves zeros.
    out.dim(3, 9);
    Object3D* slot = scene().object(to_int(n));
    // A triangle number below 0 or beyond the object's triangles leaves the
    // zeros.
    if (!slot || !(triangle >= 0.0f))
        return;
    int32_t const f = to_int(frame);
    double before = 0.0;
    // Triangle numbers run on across the sub-meshes that hold frame f and skip the others;
    // trailing vertices short of a whole triangle are not counted. With 4 and 6 triangles, number
    // 5 is triangle 1 of the second sub-mesh, its vertices 3 to 5, and 4.7 is truncated to the
    // same.
    for (int32_t s = 0; s < slot->submeshes.count; ++s) {
        MeshObjectX const& mesh = slot->submeshes[s];
        if (mesh.frames.count == 0)
            continue;
        if (f < 0 || f >= mesh.frames.count)
            continue;
        DynArray<MeshVertex> const& t = mesh.frames[f].triangles;
        double const total = before + t.count / 3;
        if (total > triangle) {
            int32_t const i = static_cast<int32_t>(triangle - before);
            for (int32_t k = 0; k < 3; ++k) {
                MeshVertex const& v = t[3 * i + k];
                float const values[9] = { v.x, v.y, v.z, v.u, v.v, static_cast<float>(v.colour), v.nx, v.ny, v.nz };
                for (int32_t j = 0; j < 9; ++j)
                    out.element(k, j) = values[j];
            }
            return;
        }
        before = total;
    }
}

int32_t x3d_triangle_count(float n)
{
    Object3D* slot = scene().object(to_int(n));
    if (!slot)
        return 0;
    // Counts frame 0 of each sub-mesh, whatever frame is drawn, summing in 64 bits and capping at
    // INT32_MAX.
    int64_t vertices = 0;
    for (int32_t s = 0; s < slot->submeshes.count; ++s) {
        MeshObjectX const& mesh = slot->submeshes[s];
        if (mesh.frames.count > 0)
            vertices += mesh.frames[0].triangles.count;
    }
    return static_cast<int32_t>(std::min<int64_t>(vertices / 3, INT32_MAX));
}

int32_t x3d_collide_sphere(float n, float frame, float r, float x, float y, float z)
{
    int32_t const hit = scene().collide_sphere(to_int(n), to_int(frame), r, x, y, z) ? 1 : 0;
    // The debug shape marks a hit with width 5 and a miss with width 1.
    if (app_options.debug) {
        float const centre[3] = { x, y, z };
        scene().draw_debug_sphere(centre, r, hit ? hit_colour : miss_colour, hit ? 5.0f : 1.0f);
    }
    return hit;
}

int32_t x3d_collide_box(float n, float frame, float cx, float cy, float cz, float sx, float sy, float sz)
{
    X3dVec const centre { cx, cy, cz };
    // The sizes are halved into half-axes, and the second and third carry the z and y sizes. The
    // overlap test treats its three half-axes alike, so that order does not change the result.
    X3dVec const ax { sx * 0.5f, 0, 0 }, ay { 0, 0, sz * 0.5f }, az { 0, sy * 0.5f, 0 };
    int32_t const hit = scene().collide_box(to_int(n), to_int(frame), centre, ax, ay, az) ? 1 : 0;
    if (app_options.debug)
        scene().draw_debug_box(&centre.x, &ax.x, &ay.x, &az.x, hit ? hit_colour : miss_colour, hit ? 5.0f : 1.0f);
    return hit;
}

int32_t x3d_collide_box_single(float x, float y, float z, float r, float sx, float sy, float sz)
{
    // The box has half sizes sx, sy and sz over 2 and is centred at the origin of the current
    // level's space, into which the point is moved.
    return scene().collide_box_single(x, y, z, r, sx * 0.5f, sy * 0.5f, sz * 0.5f);
}

float x3d_collide_ray(float n, float frame, float ox, float oy, float oz, float dx, float dy, float dz)
{
    float const d = scene().collide_ray(to_int(n), to_int(frame), ox, oy, oz, dx, dy, dz);
    if (app_options.debug) {
        // A miss is drawn 1000 units long. k is length over the square of s, the direction's
        // squared length, so a unit direction ends the line length units from the origin: d = 2.5
        // along (0, 0, 1) ends at oz + 2.5.
        float const length = d == 0.0f ? 1000.0f : d;
        float const s = (dx * dx + dy * dy) + dz * dz;
        float const k = length / (s * s);
        float const from[3] = { ox, oy, oz }, to[3] = { ox + dx * k, oy + dy * k, oz + dz * k };
        uint32_t const colour = d == 0.0f ? 0xFFu : d < 0.0f ? 0xFFFFu : 0xFF00u;
        scene().draw_line(from, to, colour, d == 0.0f ? 1.0f : 5.0f);
    }
    return d;
}

void x3d_ignored_setting_pair(float a, float b)
{
    uint32_t ra, rb;
    static_assert(sizeof ra == sizeof a, "raw 32-bit values");
    // Hands on the floats' raw bit patterns, so 1.0 arrives as 0x3F800000.
    std::memcpy(&ra, &a, 4);
    std::memcpy(&rb, &b, 4);
    scene().store_setting_pair(ra, rb);
}

void x3d_ignored_setting_ii(float, float) {}

void x3d_ignored_setting_iu(float, float, float, float, float, float, float, float, float) {}

void x3d_ignored_setting_3f(float, float, float) {}

void x3d_ignored_setting_uf(float, float, float, float) {}

void x3d_ignored_setting_flag(float value)
{
    // Any nonzero value, NaN included, sets the flag.
    scene().setting_flag = value != 0.0f ? 1 : 0;
}

void x3d_ignored_setting_array(RtArrayFloat& a)
{
    int32_t const m = a.dim1;
    ByteArrayRecord bytes;
    arr_redim_byte_buffer(bytes, m, 0, 0, 0);
    for (int32_t i = 0; i < m; ++i) {
        // Each element is scaled by 255 and converted as in x3d_to_colour before being cut to a
        // byte, so 0.5 gives 127. The bytes are freed again, so nothing is kept.
        double const scaled = static_cast<double>(a.element(i)) * 255.0;
        uint32_t const u = !(scaled >= 1.0) ? 0 : scaled >= 4294967296.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
        bytes.data[i] = static_cast<uint8_t>(u);
    }
    delete[] bytes.data;
}

void x3d_print_text(RtString const& text, float a, float b, float c, float d)
{
    scene().gfx->print_text_3d(fnt_current_font, text.data, a, b, c, d);
}

void x3d_draw_line(float x1, float y1, float z1, float x2, float y2, float z2, float width, float colour)
{
    float const from[3] = { x1, y1, z1 }, to[3] = { x2, y2, z2 };
    // The width is clamped to 1..512; fmax drops a NaN, so a NaN width becomes 1.
    scene().draw_line(from, to, x3d_to_colour(colour), std::fmin(std::fmax(width, 1.0f), 512.0f));
}

void x3d_draw_dot(float x, float y, float z, float size, float colour)
{
    float const at[3] = { x, y, z };
    scene().draw_dot(at, x3d_to_colour(colour), std::fmin(std::fmax(size, 1.0f), 512.0f));
}

int32_t x3d_project_to_screen(float x, float y, float z, float&, float&, float&)
{
    X3dVec out;
    // Nothing is written to the outputs, and 0 is returned.
    return x3d_unsupported_stub({ x, y, z }, out);
}

int32_t x3d_screen_to_world(float x, float y, float z, float&, float&, float&)
{
    X3dVec out;
    return x3d_unsupported_stub({ x, y, z }, out);
}

int32_t x3d_query_zero()
{
    return 0;
}

void x3d_noop_a() {}

void x3d_noop_b() {}

void arr_redim_byte_buffer(ByteArrayRecord& record, int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    if (d1 < 1)
        d1 = 0;
    // n is the element count, with later dimensions below 1 counted as 1 and a first dimension
    // below 1 as 0. size rounds n down to a multiple of 64 and adds 64, so 0 gives 64, 64 gives
    // 128 and 100 gives 128.
    int64_t const n = static_cast<int64_t>(d1) * std::max(d2, 1) * std::max(d3, 1) * std::max(d4, 1);
    int64_t const size = (n / 64) * 64 + 64;
    // A need no larger than the capacity reuses the block, while an empty first dimension always
    // gets a fresh 64-byte one. A size past INT32_MAX or a failed allocation sets end code 7 and
    // calls app_end.
    if (d1 < 1 || size > record.capacity) {
        delete[] record.data;
        record.data = nullptr;
        record.capacity = 0;
        if (size <= INT32_MAX)
            record.data = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
        if (!record.data) {
            app_set_end_code(7.0f);
            app_end();
        }
        record.capacity = static_cast<int32_t>(size);
    }
    // Every call zeroes the whole block, reused or fresh.
    std::fill(record.data, record.data + size, uint8_t { 0 });
    // ndims is the position of the last nonzero dimension, and each stride is the product of the
    // dimensions before it: d1 = 10 and d2 = 3 give ndims 2, stride2 10, stride3 30 and stride4 0.
    record.ndims = d4 != 0 ? 4 : d3 != 0 ? 3 : d2 != 0 ? 2 : d1 != 0 ? 1 : 0;
    record.dim1 = d1, record.dim2 = d2, record.dim3 = d3, record.dim4 = d4;
    record.stride2 = d1;
    record.stride3 = static_cast<int32_t>(static_cast<int64_t>(d1) * d2);
    record.stride4 = static_cast<int32_t>(static_cast<int64_t>(d1) * d2 * d3);
}
