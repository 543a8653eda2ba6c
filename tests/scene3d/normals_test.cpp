// Vertex normals of built objects: face normals by the sliding window,
// strip parity, welding by exact position, markers and the normal modes.
#include "scene_fixture.h"

#include <array>

#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using Normals = SceneTest;
using N3 = std::array<float, 3>;

N3 normal_of(MeshVertex const& v)
{
    return { v.nx, v.ny, v.nz };
}

constexpr uint32_t grey = 0x00808080;

TEST_F(Normals, ALoneTriangleGivesItsCornersTheFaceNormalOfItsWinding)
{
    for (int32_t mode : { 1, 2 }) {
        scene->normal_mode = mode;
        build(0, 0, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, grey } });
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(normal_of(frame0(0).raw[i]), (N3 { 0, 0, -1 })) << "mode " << mode << " vertex " << i;
        EXPECT_EQ(mesh(0).normals_done, 1);
        // The display list carries the normals: -1.0 in 16.16.
        EXPECT_EQ(swr_list(mesh(0).list_ids[0])->vertices[0].nz, -65536);
    }
}

TEST_F(Normals, EverySecondStripTriangleIsTurnedBackSoAFlatStripFacesOneWay)
{
    build(0, 1, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, grey }, { 1, 1, 0, 0, 0, grey } });
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(normal_of(frame0(0).raw[i]), (N3 { 0, 0, -1 })) << i;
}

TEST_F(Normals, AFanIsWalkedWithoutTurningBack)
{
    // Fan (0,0,0) (1,0,0) (1,1,0) (0,1,0): the sliding window gives (1,0,0)
    // (1,1,0) (0,1,0) as the second triangle, wound the same way.
    scene->normal_mode = 1;
    build(0, 2, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 1, 1, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, grey } });
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(normal_of(frame0(0).raw[i]), (N3 { 0, 0, -1 })) << i;
}

TEST_F(Normals, ADegenerateTriangleLeavesZeroNormals)
{
    build(0, 0, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 2, 0, 0, 0, 0, grey } });
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(normal_of(frame0(0).raw[i]), (N3 { 0, 0, 0 })) << i;
}

// Two strips meeting along the edge from (0, 0, 0) to (0, 0, 1) at a right
// angle: the floor (normal along y: raw 1 to 3) and the wall (normal along
// x: raw 5 to 7).
void build_corner(Halcyon3D* scene)
{
    scene->begin_object(0, 1);
    scene->add_vertex(0, 0, 0, 0, 0, grey);
    scene->add_vertex(1, 0, 0, 0, 0, grey);
    scene->add_vertex(0, 0, 1, 0, 0, grey);
    scene->add_strip_break(1);
    scene->add_vertex(0, 0, 0, 0, 0, grey);
    scene->add_vertex(0, 0, 1, 0, 0, grey);
    scene->add_vertex(0, 1, 0, 0, 0, grey);
    scene->end_object();
}

TEST_F(Normals, WeldingSharesOneNormalAtOnePositionAcrossStripsWithoutItEachStripKeepsItsOwn)
{
    scene->normal_mode = 1;
    build_corner(scene);
    EXPECT_EQ(normal_of(frame0(0).raw[1]), (N3 { 0, 1, 0 }));
    EXPECT_EQ(normal_of(frame0(0).raw[5]), (N3 { 1, 0, 0 }));

    scene->normal_mode = 2;
    build_corner(scene);
    // Both corners at the origin: (0,1,0) + (1,0,0), normalised.
    N3 const shared = normal_of(frame0(0).raw[1]);
    EXPECT_FLOAT_EQ(shared[0], 0.70710677f);
    EXPECT_FLOAT_EQ(shared[1], 0.70710677f);
    EXPECT_EQ(shared[2], 0.0f);
    EXPECT_EQ(normal_of(frame0(0).raw[5]), shared);
    // (0, 0, 1) is shared too; the entry is normalised again at its second
    // vertex, which may move its last bit.
    for (int i : { 3, 6 }) {
        EXPECT_FLOAT_EQ(frame0(0).raw[i].nx, 0.70710677f) << i;
        EXPECT_FLOAT_EQ(frame0(0).raw[i].ny, 0.70710677f) << i;
        EXPECT_EQ(frame0(0).raw[i].nz, 0.0f) << i;
    }
    EXPECT_EQ(normal_of(frame0(0).raw[2]), (N3 { 0, 1, 0 })) << "(1, 0, 0) is the floor's alone";
    EXPECT_EQ(normal_of(frame0(0).raw[7]), (N3 { 1, 0, 0 })) << "(0, 1, 0) is the wall's alone";
}

TEST_F(Normals, PositionsThatOnlyShareAWeldingKeyKeepTheirOwnNormals)
{
    // (1, 0, 0) and (0, 0.00390625, 0) both give key 256; (0, 0, -1) and
    // (0.001, 0, 0) both give key 0. Each pair lies on two triangles of
    // different facing; merged by key they would share a diagonal normal.
    struct Pair {
        N3 a, b;
    } const pairs[] = {
        { { 1, 0, 0 }, { 0, 0.00390625f, 0 } },
        { { 0, 0, -1 }, { 0.001f, 0, 0 } },
    };
    for (Pair const& p : pairs) {
        scene->begin_object(0, 0);
        // A floor triangle at p.a (normal along y) ...
        scene->add_vertex(p.a[0], p.a[1], p.a[2], 0, 0, grey);
        scene->add_vertex(p.a[0] + 1, p.a[1], p.a[2], 0, 0, grey);
        scene->add_vertex(p.a[0], p.a[1], p.a[2] + 1, 0, 0, grey);
        // ... and a wall triangle at p.b (normal along x).
        scene->add_vertex(p.b[0], p.b[1], p.b[2], 0, 0, grey);
        scene->add_vertex(p.b[0], p.b[1], p.b[2] + 1, 0, 0, grey);
        scene->add_vertex(p.b[0], p.b[1] + 1, p.b[2], 0, 0, grey);
        scene->end_object();
        EXPECT_EQ(normal_of(frame0(0).raw[1]), (N3 { 0, 1, 0 })) << p.a[0] << " " << p.a[2];
        EXPECT_EQ(normal_of(frame0(0).raw[4]), (N3 { 1, 0, 0 })) << p.b[0] << " " << p.b[1];
    }
}

TEST_F(Normals, MarkersTakeTheFirstUniqueVertexsNormal)
{
    scene->normal_mode = 1;
    build_corner(scene);
    EXPECT_EQ(normal_of(frame0(0).raw[0]), normal_of(frame0(0).raw[1]));
    EXPECT_EQ(normal_of(frame0(0).raw[4]), normal_of(frame0(0).raw[1])) << "the break";
}

TEST_F(Normals, WhiteFFFFFFFCIsAMarkerForTheNormalPassButACornerForAssembly)
{
    scene->normal_mode = 1;
    build(0, 0, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, 0xFFFFFFFC } });
    // Assembly forms the triangle; the normal pass saw only two corners.
    EXPECT_EQ(frame0(0).triangles.count, 3);
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(normal_of(frame0(0).raw[i]), (N3 { 0, 0, 0 })) << i;
    EXPECT_EQ(normal_of(frame0(0).raw[3]), normal_of(frame0(0).raw[1])) << "entry 0's";
}

TEST_F(Normals, ModesOtherThanOneAndTwoComputeNothing)
{
    for (int32_t mode : { 0, -1, 3 }) {
        scene->normal_mode = mode;
        build(0, 0, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, grey } });
        EXPECT_EQ(normal_of(frame0(0).raw[1]), (N3 { 0, 0, 0 })) << mode;
        EXPECT_EQ(mesh(0).normals_done, 0) << mode;
    }
}

TEST_F(Normals, AMeshWithNormalsIsLeftAloneAndNotRecompiled)
{
    build(0, 0, { { 0, 0, 0, 0, 0, grey }, { 1, 0, 0, 0, 0, grey }, { 0, 1, 0, 0, 0, grey } });
    MeshObjectX& m = mesh(0);
    m.frames[0].raw[1].nx = 5.0f;
    int32_t const lists = g_swr.lists.count;
    m.smooth_normals(true, true);
    EXPECT_EQ(m.frames[0].raw[1].nx, 5.0f);
    EXPECT_EQ(g_swr.lists.count, lists);
    m.normals_done = 0;
    m.smooth_normals(false, true);
    EXPECT_EQ(m.frames[0].raw[1].nx, 5.0f) << "normals false does nothing";
}

} // namespace
