// The transform stack and its composition, the scene start, the camera and
// the drawing of meshes through their display lists. Matrices are float32,
// column-major (element = column * 4 + row), points transformed as M x (p, 1).
#include <cmath>
#include <cstring>

#include "core/num_math.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "render/swr.h"
#include "scene3d/halcyon3d.h"

namespace {

constexpr float identity_matrix[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// m := m x b, each element summed from the first product to the last.
void multiply_in_place(float* m, float const* b)
{
    float p[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            p[c * 4 + r]
                = ((m[r] * b[c * 4] + m[4 + r] * b[c * 4 + 1]) + m[8 + r] * b[c * 4 + 2]) + m[12 + r] * b[c * 4 + 3];
    }
    std::memcpy(m, p, sizeof p);
}

// The matrix of one rotation entry; false when its axis is too short to
// say anything, so the entry is skipped.
bool rotation_matrix(TransformLevel::Rotation const& rotation, float* r)
{
    float const a = rotation.angle * num_radians_per_degree;
    float const s = std::sin(a), c = std::cos(a);
    float x = rotation.axis[0], y = rotation.axis[1], z = rotation.axis[2];
    std::memcpy(r, identity_matrix, sizeof identity_matrix);
    auto at = [r](int row, int column) -> float& { return r[column * 4 + row]; };
    // About one coordinate axis: no square root, no division.
    if (x != 0.0f && y == 0.0f && z == 0.0f) {
        float const sx = x > 0.0f ? s : -s;
        at(1, 1) = at(2, 2) = c;
        at(2, 1) = sx;
        at(1, 2) = -sx;
        return true;
    }
    if (x == 0.0f && y != 0.0f && z == 0.0f) {
        float const sy = y > 0.0f ? s : -s;
        at(0, 0) = at(2, 2) = c;
        at(0, 2) = sy;
        at(2, 0) = -sy;
        return true;
    }
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        float const sz = z > 0.0f ? s : -s;
        at(0, 0) = at(1, 1) = c;
        at(1, 0) = sz;
        at(0, 1) = -sz;
        return true;
    }
    float const length = std::sqrt((x * x + y * y) + z * z);
    if (static_cast<double>(length) <= 0.0001)
        return false;
    x /= length, y /= length, z /= length;
    float const t = 1.0f - c;
    at(0, 0) = c + x * x * t;
    at(0, 1) = x * y * t - z * s;
    at(0, 2) = x * z * t + y * s;
    at(1, 0) = x * y * t + z * s;
    at(1, 1) = c + y * y * t;
    at(1, 2) = y * z * t - x * s;
    at(2, 0) = x * z * t - y * s;
    at(2, 1) = y * z * t + x * s;
    at(2, 2) = c + z * z * t;
    return true;
}

void start_level(TransformLevel& level, float const* matrix)
{
    level.matrix_count = 0;
    level.rotation_count = 0;
    level.scale[0] = level.scale[1] = level.scale[2] = 1.0f;
    level.translation[0] = level.translation[1] = level.translation[2] = 0.0f;
    std::memcpy(level.matrix, matrix, sizeof level.matrix);
    level.valid = 1;
}

} // namespace

void Halcyon3D::reset_level0()
{
    level = 0;
    start_level(levels[0], identity_matrix);
}

void Halcyon3D::push_level()
{
    // The top level stays the top: a push there does nothing.
    if (level >= level_count - 1)
        return;
    compose_transform();
    ++level;
    start_level(current_level(), levels[level - 1].matrix);
}

void Halcyon3D::pop_level()
{
    if (level > 0)
        --level;
    else
        reset_level0();
}

TransformLevel& Halcyon3D::change_level()
{
    // The parent's matrix goes back into the level, so the next composition
    // applies each of its entries once, on top of it.
    TransformLevel& L = current_level();
    std::memcpy(L.matrix, level > 0 ? levels[level - 1].matrix : identity_matrix, sizeof L.matrix);
    L.valid = 0;
    return L;
}

void Halcyon3D::set_translation(float x, float y, float z)
{
    TransformLevel& L = change_level();
    L.matrix_count = 0;
    L.rotation_count = 0;
    L.translation[0] = x, L.translation[1] = y, L.translation[2] = z;
}

void Halcyon3D::set_scale(float x, float y, float z)
{
    TransformLevel& L = change_level();
    L.matrix_count = 0;
    L.rotation_count = 0;
    L.scale[0] = x, L.scale[1] = y, L.scale[2] = z;
}

void Halcyon3D::add_rotation(float degrees, float x, float y, float z)
{
    TransformLevel& L = change_level();
    if (L.rotation_count < TransformLevel::max_entries)
        L.rotations[L.rotation_count++] = { degrees, { x, y, z } };
}

void Halcyon3D::add_matrix(float const* m)
{
    TransformLevel& L = change_level();
    if (L.matrix_count < TransformLevel::max_entries)
        std::memcpy(L.matrices[L.matrix_count++], m, sizeof L.matrices[0]);
}

void Halcyon3D::compose_transform()
{
    TransformLevel& L = current_level();
    if (L.valid == 1)
        return;
    // Parent x E0 x ... x T x R(n-1) x ... x R0 x S: a vertex is scaled,
    // rotated by the first rotation added, then by the later ones, moved,
    // and then taken through the extra matrices, the last added first.
    float* M = L.matrix;
    for (int32_t j = 0; j < L.matrix_count; ++j)
        multiply_in_place(M, L.matrices[j]);
    float const* t = L.translation;
    if (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f) {
        float T[16];
        std::memcpy(T, identity_matrix, sizeof T);
        T[12] = t[0], T[13] = t[1], T[14] = t[2];
        multiply_in_place(M, T);
    }
    for (int32_t n = L.rotation_count - 1; n >= 0; --n) {
        float R[16];
        if (rotation_matrix(L.rotations[n], R))
            multiply_in_place(M, R);
    }
    float const* s = L.scale;
    if (!(s[0] == 1.0f && s[1] == 1.0f && s[2] == 1.0f)) {
        float S[16];
        std::memcpy(S, identity_matrix, sizeof S);
        S[0] = s[0], S[5] = s[1], S[10] = s[2];
        multiply_in_place(M, S);
    }
    L.valid = 1;
}

void Halcyon3D::load_transform()
{
    compose_transform();
    swr_mult_matrix(current_level().matrix);
}

void Halcyon3D::begin_scene(float near_distance, float far_distance, float fov_degrees)
{
    frame_flag = 0;
    // The tangent is kept for a view test with 5 degrees of margin; the
    // projection itself takes the field of view as given.
    float const widened = fov_degrees + 5.0f;
    float const angle = widened <= 89.0f ? widened * num_radians_per_degree : 89.0f * num_radians_per_degree;
    fov_tangent = static_cast<float>(std::tan(static_cast<double>(angle)));
    up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
    near_plane = near_distance;
    far_plane = far_distance;
    float const aspect
        = static_cast<float>(gfx->screen.viewport_width) / static_cast<float>(gfx->screen.viewport_height);
    swr_perspective(fov_degrees, aspect, near_distance, far_distance);
    swr_set_depth_test(1);
    aux_flag_2 = 0;
    setting_flag = 0;
    reset_level0();
    cull_mode = 0;
    swr_set_cull_face(0);
    setting_pair[0] = setting_pair[1] = 0;
    gfx->bind_sprite_texture(-1);
    eye[0] = eye[1] = eye[2] = 0.0f;
    target[0] = 0.0f, target[1] = 0.0f, target[2] = -1.0f;
    swr_look_at(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
    reset_level0();
}

void Halcyon3D::set_camera(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z)
{
    eye[0] = eye_x, eye[1] = eye_y, eye[2] = eye_z;
    target[0] = target_x, target[1] = target_y, target[2] = target_z;
    swr_look_at(eye_x, eye_y, eye_z, target_x, target_y, target_z, up[0], up[1], up[2]);
    reset_level0();
}

void Halcyon3D::draw_submesh(MeshObjectX const& mesh, int32_t frame)
{
    if (frame < 0 || frame >= mesh.frames.count || frame >= mesh.list_ids.count)
        return;
    swr_push_matrix();
    compose_transform();
    swr_mult_matrix(current_level().matrix);
    swr_call_lists(mesh.list_ids[frame], 1);
    // The next clear_depth has something to clear.
    gfx_render_target.depth_dirty = 1;
    swr_pop_matrix();
}

void Halcyon3D::draw_object(int32_t n, int32_t frame)
{
    Object3D* slot = object(n);
    if (!slot)
        return;
    if (slot->multi_mesh == 0) {
        if (slot->submeshes.count > 0)
            draw_submesh(slot->submeshes[0], frame);
        return;
    }
    // A world object with textures draws with the texture the caller bound.
    for (int32_t i = 0; i < slot->submeshes.count; ++i) {
        if (slot->textures.count == 0)
            gfx->bind_sprite_texture(-1);
        draw_submesh(slot->submeshes[i], frame);
    }
}

void x3d_invert_rigid_matrix(float* m)
{
    float g[16];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            g[c * 4 + r] = m[r * 4 + c];
        g[c * 4 + 3] = 0.0f;
    }
    // -R^T t, from the old values.
    g[12] = (-(m[12] * m[0]) - m[13] * m[1]) - m[14] * m[2];
    g[13] = (-(m[12] * m[4]) - m[13] * m[5]) - m[14] * m[6];
    g[14] = (-(m[12] * m[8]) - m[13] * m[9]) - m[14] * m[10];
    g[15] = 1.0f;
    std::memcpy(m, g, sizeof g);
}

void x3d_transform_point(float const* m, float* p)
{
    float const x = p[0], y = p[1], z = p[2];
    p[0] = ((x * m[0] + y * m[4]) + z * m[8]) + m[12];
    p[1] = ((x * m[1] + y * m[5]) + z * m[9]) + m[13];
    p[2] = ((x * m[2] + y * m[6]) + z * m[10]) + m[14];
}
