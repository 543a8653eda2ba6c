// Collision queries against objects: the frame check, sub-meshes in order,
// the nearest ray hit, the bounding-sphere rejections (which may never
// reject a real hit), and queries moved by the current transform level.
#include "scene_fixture.h"

#include <utility>

namespace {

using Colliding = SceneTest;

constexpr uint32_t grey = 0x00808080;

// A triangle in the plane z, around the z axis.
void triangle_at(Halcyon3D* scene, int32_t n, float z)
{
    scene->begin_object(n, 0);
    scene->add_vertex(-1, -1, z, 0, 0, grey);
    scene->add_vertex(1, -1, z, 0, 0, grey);
    scene->add_vertex(0, 1, z, 0, 0, grey);
    scene->end_object();
}

// Triangles at each z in one separate-triangle run.
void triangles_at(Halcyon3D* scene, int32_t n, std::initializer_list<float> zs)
{
    scene->begin_object(n, 0);
    for (float z : zs) {
        scene->add_vertex(-1, -1, z, 0, 0, grey);
        scene->add_vertex(1, -1, z, 0, 0, grey);
        scene->add_vertex(0, 1, z, 0, 0, grey);
    }
    scene->end_object();
}

// Slot `into` made a world-like object of the meshes built in the slots given.
void gather(Halcyon3D* scene, int32_t into, std::initializer_list<int32_t> from)
{
    Object3D& o = scene->objects[into];
    o.clear();
    x3d_resize_submeshes(o.submeshes, static_cast<int32_t>(from.size()));
    for (int32_t n : from)
        o.submeshes[o.submeshes.count++] = std::move(scene->objects[n].submeshes[0]);
    o.in_use = 1;
    o.multi_mesh = 1;
}

TEST_F(Colliding, FramesThatDoNotExistAndObjectsOutsideTheTableHitNothing)
{
    scene->normal_mode = 0;
    triangle_at(scene, 0, 0);
    X3dVec const k { 0, 0, 0 }, ax { 0.5f, 0, 0 }, ay { 0, 0.5f, 0 }, az { 0, 0, 0.5f };
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 0, 0, 0.1f), 1);
    EXPECT_EQ(scene->collide_box(0, 0, k, ax, ay, az), 1);
    for (int32_t f : { 1, -1, INT32_MIN }) {
        EXPECT_EQ(scene->collide_sphere(0, f, 0.5f, 0, 0, 0.1f), 0) << f;
        EXPECT_EQ(scene->collide_box(0, f, k, ax, ay, az), 0) << f;
        EXPECT_EQ(scene->collide_ray(0, f, 0, 0, -1, 0, 0, 1), 0.0f) << f;
        EXPECT_EQ(scene->collide_cone(0, f, 0, 0, 5, 0, 0, -1, 30), 0.0f) << f;
    }
    for (int32_t n : { -1, 4096 })
        EXPECT_EQ(scene->collide_sphere(n, 0, 100, 0, 0, 0), 0) << n;
}

TEST_F(Colliding, AnObjectIsHitWhenAnyOfItsSubmeshesIs)
{
    scene->normal_mode = 0;
    triangle_at(scene, 1, 10);
    triangle_at(scene, 2, 0);
    gather(scene, 0, { 1, 2 });
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 0, 0, 0.1f), 1) << "only the second is near";
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 0, 0, 5), 0);
}

TEST_F(Colliding, ARayReportsTheNearestHitInFrontElseTheNearestBehind)
{
    scene->normal_mode = 0;
    struct Case {
        std::initializer_list<float> planes;
        float expected;
    } const cases[] = { { { 2.5f, -1 }, 2.5f }, { { -1, -3 }, -1.0f }, { {}, 0.0f }, { { 7, 3, 4 }, 3.0f } };
    for (Case const& c : cases) {
        triangles_at(scene, 0, c.planes);
        EXPECT_EQ(scene->collide_ray(0, 0, 0, 0, 0, 0, 0, 1), c.expected);
        EXPECT_EQ(scene->collide_ray(0, 0, 0, 0, 0, 0, 0, 10), c.expected) << "the direction is normalised";
    }
    triangles_at(scene, 0, { 2.5f });
    // A direction too short to normalise is used as it is.
    EXPECT_FLOAT_EQ(scene->collide_ray(0, 0, 0, 0, 0, 0, 0, 1e-4f), 25000.0f);

    struct Across {
        float first, second, expected;
    } const across[] = { { 5, 3, 3 }, { -2, -4, -2 }, { 5, -1, 5 } };
    for (Across const& c : across) {
        triangles_at(scene, 1, { c.first });
        triangles_at(scene, 2, { c.second });
        gather(scene, 0, { 1, 2 });
        EXPECT_EQ(scene->collide_ray(0, 0, 0, 0, 0, 0, 0, 1), c.expected) << c.first << " " << c.second;
    }
}

TEST_F(Colliding, TheBoxBoundIsConservative)
{
    // One corner of the long triangle lies inside the box, but its bounding
    // sphere (radius 6.41 around (6.8, 0.33, 0)) is 6.81 from the box's
    // centre: adding the squared radii (0.75 + 41.1 < 46.4) would reject it.
    scene->normal_mode = 0;
    build(0, 0, { { 0.4f, 0, 0, 0, 0, grey }, { 10, 0, 0, 0, 0, grey }, { 10, 1, 0, 0, 0, grey } });
    X3dVec const k { 0, 0, 0 }, ax { 0.5f, 0, 0 }, ay { 0, 0.5f, 0 }, az { 0, 0, 0.5f };
    EXPECT_EQ(scene->collide_box(0, 0, k, ax, ay, az), 1);
    EXPECT_EQ(scene->collide_box(0, 0, { -2, 0, 0 }, ax, ay, az), 0);
}

TEST_F(Colliding, TheConeBoundIsConservative)
{
    // A small triangle beside the apex with a corner inside the 45-degree
    // cone along -z. Its sphere's centre sits 0.5 down the axis and 0.6 off
    // it with radius 0.3, which reaches into the cone.
    scene->normal_mode = 0;
    build(
        0, 0,
        { { 0.3f, 0, -0.5f, 0, 0, grey }, { 0.75f, 0.26f, -0.5f, 0, 0, grey }, { 0.75f, -0.26f, -0.5f, 0, 0, grey } });
    EXPECT_EQ(scene->collide_cone(0, 0, 0, 0, 0, 0, 0, -1, 45), 1.0f);
    EXPECT_EQ(scene->collide_cone(0, 0, 0, 0, 0, 0, 0, -1, 20), 0.0f);
    EXPECT_EQ(scene->collide_cone(0, 0, 0, 0, 0, 0, 0, 1, 45), 0.0f) << "looking away";

    triangle_at(scene, 1, 0);
    EXPECT_EQ(scene->collide_cone(1, 0, 0, 0, 5, 0, 0, -1, 10), 1.0f) << "the axis at the triangle";
    EXPECT_EQ(scene->collide_cone(1, 0, 0, 0, 5, 0, 0, 1, 10), 0.0f);
    EXPECT_EQ(scene->collide_cone(1, 0, 0, 0, 5, 0, 0, -10, 10), 1.0f) << "the axis is normalised";
}

TEST_F(Colliding, QueriesFollowTheCurrentTransformLevel)
{
    scene->normal_mode = 0;
    triangle_at(scene, 0, 0);
    scene->push_level();
    scene->set_translation(10, 0, 0);
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 10, 0, 0.1f), 1);
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 0, 0, 0.1f), 0);
    EXPECT_EQ(scene->collide_ray(0, 0, 10, 0, -4, 0, 0, 1), 4.0f);
    scene->pop_level();
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 10, 0, 0.1f), 0);
    EXPECT_EQ(scene->collide_sphere(0, 0, 0.5f, 0, 0, 0.1f), 1);

    // Turned a quarter about y, the triangle stands in the plane x = 0.
    scene->add_rotation(90, 0, 1, 0);
    EXPECT_FLOAT_EQ(scene->collide_ray(0, 0, -3, 0, 0, 1, 0, 0), 3.0f);

    // The inverse is rigid: a scale is not undone. Scaled by 2 the ray from
    // z = -5 meets the object-space plane z = 0 at (0 - (-10)) / 2 = 5.
    scene->reset_level0();
    scene->set_scale(2, 2, 2);
    EXPECT_EQ(scene->collide_ray(0, 0, 0, 0, -5, 0, 0, 1), 5.0f);
}

TEST_F(Colliding, ASphereAgainstTheBoxAtTheCurrentOrigin)
{
    EXPECT_EQ(scene->collide_box_single(0, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(scene->collide_box_single(3, 0, 0, 1.5f, 1, 1, 1), 0);
    scene->set_translation(3, 0, 0);
    EXPECT_EQ(scene->collide_box_single(3, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(scene->collide_box_single(0, 0, 0, 1.5f, 1, 1, 1), 0);
}

} // namespace
