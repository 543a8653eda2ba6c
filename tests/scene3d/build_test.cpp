// Objects built vertex by vertex: the raw list, triangle assembly in the
// three modes, the colour list, the display lists a build records and
// releases, the bounding spheres, and slot numbers outside the table.
#include "scene_fixture.h"

#include <cmath>
#include <vector>

#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using Building = SceneTest;

// The numbers of the vertices (their x) that form each triangle.
std::vector<std::vector<int>> triangles_of(MeshFrame const& f)
{
    // Collects the x of every group of three triangle vertices. numbered() sets x to the vertex's
    // number, so the result reads as vertex numbers. The i + 2 bound skips a trailing group
    // shorter than three.
    std::vector<std::vector<int>> out;
    for (int32_t i = 0; i + 2 < f.triangles.count; i += 3)
        out.push_back({ static_cast<int>(f.triangles[i].x), static_cast<int>(f.triangles[i + 1].x),
                        static_cast<int>(f.triangles[i + 2].x) });
    return out;
}

// x carries the number i. y alternating 0, 1 and z = i * i (second difference 2) keep any three
// consecutive vertices off one line, so no assembled triangle is degenerate. 0x00404040 is not one
// of the marker colours used in these tests.
BuildVertex numbered(int i)
{
    return { static_cast<float>(i), static_cast<float>(i % 2), static_cast<float>(i * i), 0, 0, 0x00404040 };
}

TEST_F(Building, StripsFansAndSeparateTrianglesAssembleAsTheirMarkersSay)
{
    // Kind 1 and any unlisted kind give a strip whose odd triangles swap their first two corners
    // ({3, 2, 4}). Kind 2 gives a fan pivoting on the first vertex. Kind 0 gives separate
    // triangles taken three at a time.
    struct Case {
        int32_t kind;
        std::vector<std::vector<int>> triangles;
    } const cases[] = {
        { 1, { { 1, 2, 3 }, { 3, 2, 4 }, { 3, 4, 5 } } },
        { 5, { { 1, 2, 3 }, { 3, 2, 4 }, { 3, 4, 5 } } }, // any other kind is a strip
        { 2, { { 1, 2, 3 }, { 1, 3, 4 }, { 1, 4, 5 } } },
        { 0, { { 1, 2, 3 } } }, // the 4th and 5th are dropped
    };
    for (Case const& c : cases) {
        // Every case rebuilds slot 3, so exact equality also shows that a rebuild replaces the
        // previous case's triangles rather than adding to them.
        build(3, c.kind, { numbered(1), numbered(2), numbered(3), numbered(4), numbered(5) });
        EXPECT_EQ(triangles_of(frame0(3)), c.triangles) << "kind " << c.kind;
        // raw holds the begin marker and then the five vertices: 1 + 5 = 6.
        EXPECT_EQ(frame0(3).raw.count, 6) << "the marker stands first";
    }
}

TEST_F(Building, AStripBreakStartsANewStripAndDropsAnUnfinishedRun)
{
    // Traced raw layout: 0 is the begin marker, 1 to 4 are vertices 1 to 4, 5 is the break(1)
    // marker, 6 to 8 are vertices 5 to 7, 9 is the break(0) marker, and 10 and 11 are vertices 8
    // and 9. The colours checked at 5 and 9 follow from this.
    scene->begin_object(0, 1);
    for (int i = 1; i <= 4; ++i)
        scene->add_vertex(static_cast<float>(i), 0, 0, 0, 0, 0x10);
    // A break of kind 1 stores 0xFFFFFFFE, the same colour as a strip's begin marker. The new
    // strip starts its alternation afresh, so 5, 6, 7 come out unswapped.
    scene->add_strip_break(1);
    for (int i = 5; i <= 7; ++i)
        scene->add_vertex(static_cast<float>(i), 0, 0, 0, 0, 0x10);
    scene->add_strip_break(0);
    scene->add_vertex(8, 0, 0, 0, 0, 0x10);
    scene->add_vertex(9, 0, 0, 0, 0, 0x10); // two corners, no triangle
    scene->end_object();
    EXPECT_EQ(triangles_of(frame0(0)), (std::vector<std::vector<int>> { { 1, 2, 3 }, { 3, 2, 4 }, { 5, 6, 7 } }));
    EXPECT_EQ(frame0(0).raw[5].colour, 0xFFFFFFFEu);
    EXPECT_EQ(frame0(0).raw[9].colour, 0xFFFFFFFFu);
}

TEST_F(Building, VerticesKeepTheirPositionTextureAndColourWithVNegated)
{
    // The middle vertex's 0xFFFFFFFC is an ordinary corner to the assembly, so the three given
    // vertices still make one triangle.
    build(1, 1, { { 1, 2, 3, 0.5f, 0.25f, 0x00FF0000 }, { 4, 5, 6, 0, 0, 0xFFFFFFFC }, { 7, 8, 9, 0, 0, 0x0000FF00 } });
    DynArray<MeshVertex> const& raw = frame0(1).raw;
    ASSERT_EQ(raw.count, 4);
    // Index 0 is the begin marker: it sits at the origin with the kind-1 marker colour 0xFFFFFFFE,
    // which reads as white.
    MeshVertex const& m = raw[0];
    EXPECT_EQ(m.colour, 0xFFFFFFFEu);
    EXPECT_EQ(m.r, 1.0f);
    EXPECT_EQ(m.x, 0.0f);
    MeshVertex const& a = raw[1];
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 3.0f);
    EXPECT_EQ(a.u, 0.5f);
    EXPECT_EQ(a.v, -0.25f);
    // 0x00FF0000 lands entirely in blue, so the low byte is read as red and the third byte as
    // blue.
    EXPECT_EQ(a.r, 0.0f);
    EXPECT_EQ(a.g, 0.0f);
    EXPECT_EQ(a.b, 1.0f);
    // 0xFFFFFFFC is white and, for the assembly, a corner like any other.
    EXPECT_EQ(raw[2].r, 1.0f);
    EXPECT_EQ(frame0(1).triangles.count, 3);
    // After end_object the slot is in use and building_object is back to -1, so no build stays
    // open.
    EXPECT_EQ(scene->objects[1].in_use, 1);
    EXPECT_EQ(scene->building_object, -1);
}

TEST_F(Building, MarkerColoursGivenToVerticesStartRunsInsteadOfFormingCorners)
{
    // Raw order: 0 is the begin marker, 1 and 2 are numbered vertices, 3 is the 0xFFFFFFFD marker,
    // and then come 3, 4, 5. The marker ends the two-vertex run before it forms a triangle, and
    // the new run yields only {3, 4, 5}.
    build(2, 1, { numbered(1), numbered(2), { 50, 0, 0, 0, 0, 0xFFFFFFFD }, numbered(3), numbered(4), numbered(5) });
    EXPECT_EQ(triangles_of(frame0(2)), (std::vector<std::vector<int>> { { 3, 4, 5 } }));
    EXPECT_EQ(frame0(2).raw[3].x, 50.0f) << "the marker's position is stored all the same";
}

TEST_F(Building, ColourListHoldsEachColourOnceInOrderOfFirstAppearance)
{
    uint32_t const K1 = 0x000000FF, K2 = 0x0000FF00, K3 = 0x00FF0000;
    build(4, 1, { { 0, 0, 0, 0, 0, K1 }, { 1, 0, 0, 0, 0, K2 }, { 0, 1, 0, 0, 0, K1 }, { 1, 1, 0, 0, 0, K3 } });
    MeshObjectX const& m = mesh(4);
    ASSERT_EQ(m.colours.count, 4);
    EXPECT_EQ(m.colours[0], 0xFFFFFFFEu);
    EXPECT_EQ(m.colours[1], K1);
    EXPECT_EQ(m.colours[2], K2);
    EXPECT_EQ(m.colours[3], K3);
    // colour_index of raw 0 to 4: the begin marker takes entry 0, K1 takes 1 and K2 takes 2. The
    // repeated K1 reuses 1 instead of adding an entry, and K3 takes 3.
    int const expected[] = { 0, 1, 2, 1, 3 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame0(4).raw[i].colour_index, expected[i]) << i;
}

TEST_F(Building, TheTwoHundredFiftySeventhColourWrapsToIndexZeroAndActsAsTheBeginMarker)
{
    // Entry 0 of the colour list is the fan marker, and colours 0 to 254 fill entries 1 to 255.
    // 0x00ABCDEF is therefore entry 256, stored as index 0, and the next two follow at 1 and 2. In
    // all there are 1 + 255 + 3 = 259 entries.
    scene->begin_object(5, 2); // a fan: the wrapped corner restarts it
    // 255 corners in one fan give 255 - 2 = 253 triangles.
    for (uint32_t i = 0; i < 255; ++i)
        scene->add_vertex(static_cast<float>(i), static_cast<float>(i % 7), 0, 0, 0, i);
    // Colour 256 of the list (index 256 -> 0): taken for the fan marker.
    scene->add_vertex(1000, 0, 0, 0, 0, 0x00ABCDEF);
    scene->add_vertex(1001, 1, 0, 0, 0, 0x00ABCDEE);
    scene->add_vertex(1002, 0, 1, 0, 0, 0x00ABCDED);
    scene->end_object();
    MeshObjectX const& m = mesh(5);
    ASSERT_EQ(m.colours.count, 259);
    EXPECT_EQ(frame0(5).raw[256].colour_index, 0);
    EXPECT_EQ(frame0(5).raw[257].colour_index, 1);
    // 253 fan triangles before the wrapped vertex, then the 3-vertex run
    // restarted by it has only two corners left: no further triangle.
    EXPECT_EQ(frame0(5).triangles.count, 3 * 253);
}

TEST_F(Building, TooFewVerticesLeaveAnEmptyMeshOrATrianglelessFrame)
{
    // An empty build still marks the slot in use but creates no frame at all.
    build(6, 1, {});
    EXPECT_EQ(scene->objects[6].in_use, 1);
    EXPECT_EQ(mesh(6).frames.count, 0);

    // Two vertices do give a frame (marker plus two), but no triangle, so the radius stays 0 and
    // the frame's display list has no indices.
    build(7, 1, { numbered(1), numbered(2) });
    ASSERT_EQ(mesh(7).frames.count, 1);
    EXPECT_EQ(frame0(7).raw.count, 3);
    EXPECT_EQ(frame0(7).triangles.count, 0);
    EXPECT_EQ(frame0(7).radius, 0.0f);
    ASSERT_EQ(mesh(7).list_ids.count, 1);
    EXPECT_EQ(swr_list(mesh(7).list_ids[0])->indices.count, 0) << "an empty display list";
}

TEST_F(Building, VerticesOutsideABuildAndSlotsOutsideTheTableChangeNothing)
{
    // No build is open, so these calls are ignored; the final loop checks that no slot got a
    // sub-mesh from them.
    scene->add_vertex(1, 2, 3, 0, 0, 0);
    scene->add_strip_break(1);
    scene->end_object();
    // The table has 4096 slots (0 to 4095), so -1, 4096, 100000 and INT32_MIN all fall outside it.
    for (int32_t n : { -1, 4096, 100000, INT32_MIN }) {
        scene->begin_object(n, 1);
        EXPECT_EQ(scene->building_object, -1) << n;
        scene->draw_object(n, 0);
        EXPECT_EQ(scene->object(n), nullptr);
    }
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_EQ(scene->objects[i].submeshes.count, 0) << i;
}

TEST_F(Building, OnlyAFrameWithANonWhiteVertexIsRecordedWithColour)
{
    // 0xFFFFFF and 0xFFFFFFFC both count as white, so this list is recorded without colour.
    build(8, 1, { { 0, 0, 0, 0, 0, 0xFFFFFF }, { 1, 0, 0, 0, 0, 0xFFFFFFFC }, { 0, 1, 0, 0, 0, 0xFFFFFF } });
    EXPECT_EQ(swr_list(mesh(8).list_ids[0])->has_colour, 0);
    // 0x80 in green is 128 / 255, about 0.5.
    build(8, 1, { { 0, 0, 0, 0, 0, 0xFFFFFF }, { 1, 0, 0, 0, 0, 0xFF80FF }, { 0, 1, 0, 0, 0, 0xFFFFFF } });
    EXPECT_EQ(swr_list(mesh(8).list_ids[0])->has_colour, 1);
}

TEST_F(Building, ABoundingSphereIsCentredOnTheMeanAndReachesTheFarthestVertex)
{
    scene->normal_mode = 0;
    // The centre is the mean of the three corners only; counting the begin marker at the origin
    // would give (0.75, 0.75, 0). From (1, 1, 0), both (3, 0, 0) and (0, 3, 0) lie at sqrt(4 + 1),
    // and (0, 0, 0) lies at sqrt(2).
    build(9, 0, { { 0, 0, 0, 0, 0, 1 }, { 3, 0, 0, 0, 0, 1 }, { 0, 3, 0, 0, 0, 1 } });
    MeshFrame const& f = frame0(9);
    EXPECT_EQ(f.centre[0], 1.0f);
    EXPECT_EQ(f.centre[1], 1.0f);
    EXPECT_EQ(f.centre[2], 0.0f);
    EXPECT_FLOAT_EQ(f.radius, 2.23606797f); // the corner (3, 0, 0) at sqrt(5)
}

TEST_F(Building, ASecondBeginKeepsTheOldListNamesUntilTheEndCompilesNewOnes)
{
    scene->normal_mode = 0; // one compile per end
    build(10, 1, { numbered(1), numbered(2), numbered(3) });
    int32_t const old_list = mesh(10).list_ids[0];
    // A nonzero capacity here is what lets the zero capacity checked after the rebuild show that
    // the storage was released.
    EXPECT_GT(swr_list(old_list)->vertices.capacity, 0);
    // Beginning again cuts raw back to the marker alone but keeps the frame and its list name
    // until end_object.
    scene->begin_object(10, 1);
    EXPECT_EQ(mesh(10).frames.count, 1);
    EXPECT_EQ(frame0(10).raw.count, 1);
    ASSERT_EQ(mesh(10).list_ids.count, 1);
    EXPECT_EQ(mesh(10).list_ids[0], old_list);
    scene->add_vertex(0, 0, 0, 0, 0, 5);
    scene->add_vertex(1, 0, 0, 0, 0, 5);
    scene->add_vertex(0, 1, 0, 0, 0, 5);
    scene->end_object();
    int32_t const new_list = mesh(10).list_ids[0];
    EXPECT_GT(new_list, old_list) << "names are never reused";
    // The old list's content went back to the pipeline.
    EXPECT_EQ(swr_list(old_list)->vertices.capacity, 0);
    EXPECT_EQ(swr_list(old_list)->indices.capacity, 0);
    EXPECT_EQ(swr_list(new_list)->indices.count, 3);
}

TEST_F(Building, RebuildingAnObjectEveryFrameHoldsTheSameDisplayListStorage)
{
    // Sums vertex and index capacities over every entry of g_swr.lists. Entries stay in the table
    // after release (its count grows by two per build), so released ones add zero.
    auto held = [] {
        int64_t bytes = 0;
        for (int32_t i = 0; i < g_swr.lists.count; ++i)
            bytes += g_swr.lists[i].vertices.capacity + g_swr.lists[i].indices.capacity;
        return bytes;
    };
    auto rebuild = [&] {
        scene->begin_object(11, 1);
        for (int i = 0; i < 300; ++i)
            scene->add_vertex(static_cast<float>(i), static_cast<float>(i % 2), 0, 0, 0, 0x204060);
        scene->end_object();
    };
    // The first build sets the baseline. Fifty more rebuilds must leave the total unchanged, so
    // each end gives back what the previous lists held. 1 + 50 = 51 builds.
    rebuild();
    int64_t const once = held();
    for (int frame = 0; frame < 50; ++frame)
        rebuild();
    EXPECT_EQ(held(), once);
    // In the welded normal mode every end compiles twice: two names a build.
    EXPECT_EQ(g_swr.lists.count, 2 * 51);
}

TEST_F(Building, ALaterFrameLongerThanFrameZeroCompilesWhole)
{
    // An object assembled by hand and then run through build_colour_list, compile and
    // compute_bounds. Frame 0 is a separate run of three vertices (4 raw entries); frame 1 is a
    // strip of 2000, far longer than frame 0.
    MeshObjectX m;
    m.frames.append(MeshFrame());
    m.frames.append(MeshFrame());
    m.frames[0].raw.append(x3d_vertex_of_colour(x3d_marker_separate));
    for (int i = 0; i < 3; ++i)
        m.frames[0].raw.append(x3d_vertex_of_colour(0x10));
    m.frames[1].raw.append(x3d_vertex_of_colour(x3d_marker_strip));
    // y alternates so none of the strip's 2000 - 2 = 1998 triangles is degenerate.
    for (int i = 0; i < 2000; ++i) {
        MeshVertex v = x3d_vertex_of_colour(0x10);
        v.x = static_cast<float>(i);
        v.y = static_cast<float>(i % 2);
        m.frames[1].raw.append(v);
    }
    m.build_colour_list();
    m.compile();
    m.compute_bounds();
    ASSERT_EQ(m.list_ids.count, 2);
    // Each frame gets its own list, named consecutively. A list stores three vertices per
    // triangle, 5994 in all. The last is the strip's newest corner, x = 1999, scaled by 65536
    // (1999 << 16).
    EXPECT_EQ(m.frames[1].triangles.count, 3 * 1998);
    EXPECT_EQ(swr_list(m.list_ids[1])->vertices.count, 3 * 1998);
    EXPECT_EQ(swr_list(m.list_ids[1])->vertices[3 * 1998 - 1].x, 1999 << 16);
    EXPECT_EQ(m.list_ids[1], m.list_ids[0] + 1);
}

} // namespace
