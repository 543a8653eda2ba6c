// The collision primitives, case by case: results worked out by hand from the
// geometry, including the closest point of a segment, where the direction
// must run from the segment's start to its end.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/collision.h"

namespace {

X3dVec const unit_triangle[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };

TEST(CollisionPrimitives, SphereAgainstAPlaneSaysCutFrontOrBehind)
{
    X3dVec const n { 0, 0, 1 }, on_plane { 5, 5, 0 };
    struct Case {
        float z, r;
        int32_t side;
    } const cases[] = { { 2, 2, 0 }, { -2, 2, 0 }, { 1.999f, 2, 1 }, { 0, 1, 1 }, { 3, 2, 2 }, { -3, 2, 0 } };
    for (Case const& c : cases) {
        float distance = 99;
        EXPECT_EQ(x3d_sphere_plane_side({ 1, 1, c.z }, n, on_plane, c.r, distance), c.side) << c.z << " " << c.r;
        EXPECT_EQ(distance, c.z);
    }
}

TEST(CollisionPrimitives, SphereAgainstABoxAddsTheSquaredGapsPerAxis)
{
    EXPECT_EQ(x3d_sphere_box_overlap({ 0.5f, 0, 0 }, 0, 1, 1, 1), 1) << "inside, radius 0";
    EXPECT_EQ(x3d_sphere_box_overlap({ 1, 1, 1 }, 0, 1, 1, 1), 1) << "on a corner";
    EXPECT_EQ(x3d_sphere_box_overlap({ 2, 0, 0 }, 1, 1, 1, 1), 1) << "gap 1, radius 1";
    EXPECT_EQ(x3d_sphere_box_overlap({ 2, 2, 0 }, 1.99f, 1, 1, 1), 0) << "gaps 1 and 1: 2 > 1.99";
    EXPECT_EQ(x3d_sphere_box_overlap({ -2, -2, -2 }, 3, 1, 1, 1), 1);
}

TEST(CollisionPrimitives, PointInPolygonSumsTheAnglesSeenFromThePoint)
{
    struct Case {
        X3dVec p;
        int32_t k;
        int32_t inside;
    } const cases[] = {
        { { 0.25f, 0.25f, 0 }, 3, 1 },  { { 0.5f, 0, 0 }, 3, 1 },      { { 0, 0, 0 }, 3, 0 },
        { { 0.5f, -0.005f, 0 }, 3, 1 }, { { 0.5f, -0.01f, 0 }, 3, 0 }, { { 0.25f, 0.25f, 0.05f }, 3, 1 },
        { { 0.25f, 0.25f, 0 }, 0, 0 },  { { 2, 2, 0 }, 3, 0 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(x3d_point_in_polygon(c.p, unit_triangle, c.k), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(CollisionPrimitives, BoxAgainstATriangleBySeparatingAxes)
{
    X3dVec const ax { 1, 0, 0 }, ay { 0, 1, 0 }, az { 0, 0, 1 };
    // Wholly inside, touching a face exactly, and clear of it.
    EXPECT_EQ(x3d_box_triangle_overlap({ 0, 0, 0 }, ax, ay, az, { 0.1f, 0, 0 }, { 0.5f, 0, 0 }, { 0, 0.5f, 0 }), 1);
    EXPECT_EQ(x3d_box_triangle_overlap({ 0, 0, 0 }, ax, ay, az, { 1, 0, 0 }, { 3, 0, 0 }, { 1, 3, 0 }), 1);
    EXPECT_EQ(x3d_box_triangle_overlap({ 0, 0, 0 }, ax, ay, az, { 1.01f, 0, 0 }, { 3, 0, 0 }, { 1.01f, 3, 0 }), 0);
    // The slanted triangle x + y + z = 3.2 beside the box's corner (1, 1, 1):
    // on every box axis the two overlap, the triangle's normal separates
    // them. Moved to x + y + z = 2.8 it cuts the corner off.
    EXPECT_EQ(x3d_box_triangle_overlap({ 0, 0, 0 }, ax, ay, az, { 3.2f, 0, 0 }, { 0, 3.2f, 0 }, { 0, 0, 3.2f }), 0);
    EXPECT_EQ(x3d_box_triangle_overlap({ 0, 0, 0 }, ax, ay, az, { 2.8f, 0, 0 }, { 0, 2.8f, 0 }, { 0, 0, 2.8f }), 1);
}

TEST(CollisionPrimitives, RayAgainstATriangleGivesTheParameterOfTheHit)
{
    X3dVec const t[3] = { { 0, 0, 5 }, { 4, 0, 5 }, { 0, 4, 5 } };
    EXPECT_EQ(x3d_ray_triangle(t, { 1, 1, 0 }, { 1, 1, 1 }), 5.0f);
    EXPECT_EQ(x3d_ray_triangle(t, { 1, 1, 0 }, { 1, 1, 0.5f }), 10.0f) << "in units of |Q - O|";
    EXPECT_EQ(x3d_ray_triangle(t, { 1, 1, 7 }, { 1, 1, 8 }), -2.0f) << "behind the origin";
    EXPECT_EQ(x3d_ray_triangle(t, { 0, 0, 1 }, { 0, 0, 2 }), 4.0f) << "through the first corner";
    EXPECT_EQ(x3d_ray_triangle(t, { 5, 5, 0 }, { 5, 5, 1 }), 0.0f) << "beside it";
    EXPECT_EQ(x3d_ray_triangle(t, { 1, 1, 5 }, { 2, 1, 5 }), 0.0f) << "in its plane";
    X3dVec const line[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } };
    EXPECT_EQ(x3d_ray_triangle(line, { 0, 0, -1 }, { 0, 0, 1 }), 0.0f) << "no normal";
}

TEST(CollisionPrimitives, ConeAgainstATriangleByCornersEdgesAndFace)
{
    // Apex at the origin looking down -z with 45 degrees to each side.
    X3dVec const axis { 0, 0, -1 }, apex { 0, 0, 0 };
    float const c = std::cos(0.78539819f);
    X3dVec const inside[3] = { { 0, 0, -2 }, { 0.1f, 0, -2 }, { 0, 0.1f, -2 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, c, inside), 1) << "a corner inside";
    X3dVec const behind[3] = { { -5, -5, 1 }, { 5, -5, 1 }, { 0, 5, 1 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, c, behind), 0) << "behind the apex";
    // A large triangle across the axis at z = -1, every corner and edge
    // outside the cone: only the face test finds it.
    X3dVec const across[3] = { { -10, -10, -1 }, { 10, -10, -1 }, { 0, 20, -1 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, c, across), 1);
    // q = 0 counts as inside: a corner on the axis of a cone of cosine 1.
    X3dVec const on_axis[3] = { { 0, 0, -2 }, { 5, 0, -2 }, { 5, 1, -2 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, 1.0f, on_axis), 1);
    X3dVec const edge_across[3] = { { -3, 0.5f, -2 }, { 3, 0.5f, -2 }, { 3, 5, -2 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, c, edge_across), 1) << "an edge through the cone";
    X3dVec const aside[3] = { { 5, 5, -1 }, { 6, 5, -1 }, { 5, 6, -1 } };
    EXPECT_EQ(x3d_cone_triangle(axis, apex, c, aside), 0);
}

TEST(CollisionPrimitives, SegmentAgainstAPolygonCrossesItsPlaneInside)
{
    X3dVec const inside[2] = { { 0.25f, 0.25f, 1 }, { 0.25f, 0.25f, -1 } };
    EXPECT_EQ(x3d_segment_triangle(unit_triangle, inside, 3), 1);
    X3dVec const ending_on[2] = { { 0.25f, 0.25f, 1 }, { 0.25f, 0.25f, 0 } };
    EXPECT_EQ(x3d_segment_triangle(unit_triangle, ending_on, 3), 0);
    X3dVec const outside[2] = { { 2, 2, 1 }, { 2, 2, -1 } };
    EXPECT_EQ(x3d_segment_triangle(unit_triangle, outside, 3), 0);
    X3dVec out;
    X3dVec const line[2] = { { 1, 2, 3 }, { 1, 2, 4 } };
    x3d_line_plane_intersection(out, { 0, 0, 1 }, line, -1);
    EXPECT_EQ(out.z, 1.0f);
    EXPECT_EQ(out.x, 1.0f);
}

TEST(CollisionPrimitives, TheClosestPointOfASegmentRunsFromItsStartToItsEnd)
{
    struct Case {
        X3dVec a, b, p, closest;
    } const cases[] = {
        // Beside the middle: the foot of the perpendicular. Read with the
        // direction from the end to the start, as first written, this gave
        // the start (0, 0, 0).
        { { 0, 0, 0 }, { 4, 0, 0 }, { 1, 1, 0 }, { 1, 0, 0 } },
        { { 0, 0, 0 }, { 4, 0, 0 }, { 3, -2, 5 }, { 3, 0, 0 } },
        { { 2, 2, 2 }, { 2, 2, 10 }, { 0, 0, 4 }, { 2, 2, 4 } },
        { { 0, 0, 0 }, { 4, 0, 0 }, { -1, 1, 0 }, { 0, 0, 0 } }, // before the start
        { { 0, 0, 0 }, { 4, 0, 0 }, { 6, 1, 0 }, { 4, 0, 0 } },  // past the end
        { { 1, 1, 1 }, { 1, 1, 1 }, { 5, 5, 5 }, { 1, 1, 1 } },  // a point
    };
    for (Case const& c : cases) {
        X3dVec out { -7, -7, -7 };
        x3d_segment_point(out, c.a, c.b, c.p);
        EXPECT_EQ(out.x, c.closest.x) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(out.y, c.closest.y);
        EXPECT_EQ(out.z, c.closest.z);
    }
}

TEST(CollisionPrimitives, SphereAgainstATriangleByPlaneFootThenEdges)
{
    X3dVec const t[3] = { { 0, 0, 0 }, { 4, 0, 0 }, { 0, 4, 0 } };
    EXPECT_EQ(x3d_sphere_triangle(t, { 1, 1, 0.5f }, 3, 1), 1) << "over the inside";
    EXPECT_EQ(x3d_sphere_triangle(t, { 1, 1, 1 }, 3, 1), 0) << "|distance| = r";
    EXPECT_EQ(x3d_sphere_triangle(t, { -5, -5, 0.1f }, 3, 1), 0);
    // Beside the middle of the first edge, 1.118 from it: the edge's
    // closest point (2, 0, 0) is within 1.2. With the edge point taken the
    // wrong way round (its start) the distance was 2.29: no hit.
    EXPECT_EQ(x3d_sphere_triangle(t, { 2, -1, 0.5f }, 3, 1.2f), 1);
    EXPECT_EQ(x3d_sphere_polygon_edges({ 2, -1, 0.5f }, t, 3, 1.2f), 1);
    EXPECT_EQ(x3d_sphere_polygon_edges({ 2, -1, 0.5f }, t, 3, 1.1f), 0);
    EXPECT_EQ(x3d_sphere_polygon_edges({ 2, -1, 0.5f }, t, 0, 10), 0);
}

TEST(CollisionPrimitives, ScreenProjectionIsNotSupported)
{
    X3dVec out { 3, 4, 5 };
    EXPECT_EQ(x3d_unsupported_stub({ 1, 2, 3 }, out), 0);
    EXPECT_EQ(out.x, 3.0f);
}

} // namespace
