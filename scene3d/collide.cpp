// Collision queries against the objects of the scene. An object is tested
// where the current transform level puts it: the query is moved into the
// object's space with the rigid inverse of that level's matrix, rejected
// early by the frame's bounding sphere where it can be, and then tested
// triangle by triangle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/num_math.h"
#include "scene3d/collision.h"
#include "scene3d/halcyon3d.h"

namespace {

using x3d::dot;
using x3d::guarded_normalised;
using x3d::sub;

// The frame's triangles, or null when the frame does not exist or holds
// fewer than three triangle vertices.
MeshFrame const* tested_frame(MeshObjectX const& mesh, int32_t f)
{
    if (static_cast<uint32_t>(f) >= static_cast<uint32_t>(mesh.frames.count))
        return nullptr;
    MeshFrame const& frame = mesh.frames[f];
    return frame.triangles.count >= 3 ? &frame : nullptr;
}

// Into object space: G = rigid inverse of the current level's matrix.
struct ObjectSpace {
    float g[16];

    explicit ObjectSpace(Halcyon3D& scene)
    {
        scene.compose_transform();
        std::memcpy(g, scene.current_level().matrix, sizeof g);
        x3d_invert_rigid_matrix(g);
    }
    X3dVec point(X3dVec p) const
    {
        x3d_transform_point(g, &p.x);
        return p;
    }
    // A vector attached to the point p.
    X3dVec vector(X3dVec const& p, X3dVec const& a) const
    {
        return sub(point({ p.x + a.x, p.y + a.y, p.z + a.z }), point(p));
    }
};

X3dVec centre_of(MeshFrame const& f)
{
    return { f.centre[0], f.centre[1], f.centre[2] };
}

template<typename Test>
int32_t for_each_triangle(MeshFrame const& frame, Test&& test)
{
    DynArray<MeshVertex> const& t = frame.triangles;
    for (int32_t i = 0; i + 2 < t.count; i += 3) {
        X3dVec const corners[3] = { { t[i].x, t[i].y, t[i].z },
                                    { t[i + 1].x, t[i + 1].y, t[i + 1].z },
                                    { t[i + 2].x, t[i + 2].y, t[i + 2].z } };
        if (test(corners))
            return 1;
    }
    return 0;
}

// A reach that covers a tangent contact despite float rounding: the
// bounding tests may never reject what the triangle tests would accept.
float widened(float reach)
{
    return reach * 1.0001f + 1e-6f;
}

// 1 when the test hits any sub-mesh of the slot, in list order; 0 for a
// slot outside the table.
template<typename Test>
int32_t any_submesh(Object3D const* slot, Test&& test)
{
    if (!slot)
        return 0;
    for (int32_t i = 0; i < slot->submeshes.count; ++i) {
        if (test(slot->submeshes[i]))
            return 1;
    }
    return 0;
}

// Nearest positive parameter, else nearest negative, else 0.
struct RayHits {
    float best_positive = 0.0f;
    float best_negative = 0.0f;

    void add(float t)
    {
        if (t > 0.0f && (best_positive == 0.0f || best_positive > t))
            best_positive = t;
        else if (t < 0.0f && (best_negative == 0.0f || best_negative < t))
            best_negative = t;
    }
    float result() const { return best_positive != 0.0f ? best_positive : best_negative; }
};

} // namespace

int32_t Halcyon3D::collide_box_mesh(MeshObjectX const& mesh, int32_t f, X3dVec const& k, X3dVec const& ax,
                                    X3dVec const& ay, X3dVec const& az)
{
    MeshFrame const* frame = tested_frame(mesh, f);
    if (!frame)
        return 0;
    ObjectSpace const space(*this);
    X3dVec const kg = space.point(k);
    X3dVec const b0 = space.vector(k, ax), b1 = space.vector(k, ay), b2 = space.vector(k, az);
    // Every corner of the box lies within |B0| + |B1| + |B2| of its centre.
    float const reach
        = widened((std::sqrt(dot(b0, b0)) + std::sqrt(dot(b1, b1)) + std::sqrt(dot(b2, b2))) + frame->radius);
    X3dVec const d = sub(kg, centre_of(*frame));
    if (reach * reach < dot(d, d))
        return 0;
    return for_each_triangle(
        *frame, [&](X3dVec const* c) { return x3d_box_triangle_overlap(kg, b0, b1, b2, c[0], c[1], c[2]) != 0; });
}

int32_t Halcyon3D::collide_sphere_mesh(MeshObjectX const& mesh, int32_t f, float r, float x, float y, float z)
{
    MeshFrame const* frame = tested_frame(mesh, f);
    if (!frame)
        return 0;
    X3dVec const sg = ObjectSpace(*this).point({ x, y, z });
    X3dVec const d = sub(sg, centre_of(*frame));
    float const reach = r + frame->radius;
    if (reach * reach < dot(d, d))
        return 0;
    // A sphere around the first vertex touches the object.
    MeshVertex const& first = frame->triangles[0];
    X3dVec const to_first = sub(sg, { first.x, first.y, first.z });
    if (r * r >= dot(to_first, to_first))
        return 1;
    return for_each_triangle(*frame, [&](X3dVec const* c) { return x3d_sphere_triangle(c, sg, 3, r) != 0; });
}

float Halcyon3D::collide_ray_mesh(MeshObjectX const& mesh, int32_t f, float ox, float oy, float oz, float dx, float dy,
                                  float dz)
{
    MeshFrame const* frame = tested_frame(mesh, f);
    if (!frame)
        return 0.0f;
    X3dVec const dir = guarded_normalised({ dx, dy, dz });
    ObjectSpace const space(*this);
    X3dVec const og = space.point({ ox, oy, oz });
    X3dVec const qg = space.point({ ox + dir.x, oy + dir.y, oz + dir.z });
    RayHits hits;
    for_each_triangle(*frame, [&](X3dVec const* c) {
        float const t = x3d_ray_triangle(c, og, qg);
        if (t != 0.0f)
            hits.add(t);
        return false;
    });
    return hits.result();
}

int32_t Halcyon3D::collide_cone_mesh(MeshObjectX const& mesh, int32_t f, float px, float py, float pz, float ax,
                                     float ay, float az, float half_angle)
{
    float const a = half_angle * num_radians_per_degree;
    MeshFrame const* frame = tested_frame(mesh, f);
    if (!frame)
        return 0;
    ObjectSpace const space(*this);
    X3dVec const dir = guarded_normalised({ ax, ay, az });
    X3dVec const vg = space.point({ px, py, pz });
    X3dVec const axis = sub(space.point({ px + dir.x, py + dir.y, pz + dir.z }), vg);
    float const cosine = std::cos(a), sine = std::sin(a);

    // The frame's sphere against the cone: its centre at axial distance s
    // and radial distance q from the apex is inside the cone, or as far
    // from it as from the nearer of the apex and the cone's side. Only a
    // unit axis and a half-angle below 90 degrees bound the cone this way.
    X3dVec const u = guarded_normalised(axis);
    float const uu = dot(u, u);
    if (std::fabs(uu - 1.0f) < 1e-3f && cosine > 0.0f && sine >= 0.0f) {
        X3dVec const v = sub(centre_of(*frame), vg);
        float const d2 = dot(v, v);
        float const s = dot(v, u);
        float const q = std::sqrt(std::max(d2 - s * s, 0.0f));
        float outside = 0.0f;
        if (s * cosine + q * sine <= 0.0f)
            outside = std::sqrt(d2);
        else if (q * cosine > s * sine)
            outside = q * cosine - s * sine;
        if (outside > widened(frame->radius))
            return 0;
    }
    return for_each_triangle(*frame, [&](X3dVec const* c) { return x3d_cone_triangle(axis, vg, cosine, c) != 0; });
}

int32_t Halcyon3D::collide_box(int32_t n, int32_t f, X3dVec const& k, X3dVec const& ax, X3dVec const& ay,
                               X3dVec const& az)
{
    return any_submesh(object(n), [&](MeshObjectX const& m) { return collide_box_mesh(m, f, k, ax, ay, az) != 0; });
}

int32_t Halcyon3D::collide_sphere(int32_t n, int32_t f, float r, float x, float y, float z)
{
    return any_submesh(object(n), [&](MeshObjectX const& m) { return collide_sphere_mesh(m, f, r, x, y, z) != 0; });
}

float Halcyon3D::collide_ray(int32_t n, int32_t f, float ox, float oy, float oz, float dx, float dy, float dz)
{
    Object3D* slot = object(n);
    if (!slot)
        return 0.0f;
    // A sub-mesh hit in front hides that sub-mesh's hits behind.
    RayHits hits;
    for (int32_t i = 0; i < slot->submeshes.count; ++i)
        hits.add(collide_ray_mesh(slot->submeshes[i], f, ox, oy, oz, dx, dy, dz));
    return hits.result();
}

float Halcyon3D::collide_cone(int32_t n, int32_t f, float px, float py, float pz, float ax, float ay, float az,
                              float half_angle)
{
    return any_submesh(
               object(n),
               [&](MeshObjectX const& m) { return collide_cone_mesh(m, f, px, py, pz, ax, ay, az, half_angle) != 0; })
        ? 1.0f
        : 0.0f;
}

int32_t Halcyon3D::collide_box_single(float x, float y, float z, float r, float hx, float hy, float hz)
{
    X3dVec const p = ObjectSpace(*this).point({ x, y, z });
    return x3d_sphere_box_overlap(p, r * r, hx, hy, hz);
}
