// World files: the committed world (made by tools/scene3d_fixtures.py) with
// its texture and objects, section and key rules, the names a world may
// list, and the four-byte look that tells a world from a ZRX file.
#include "scene_fixture.h"

#include <cstring>
#include <fstream>
#include <string>

#include "files/file_stream.h"
#include "scene3d/world.h"
#include "tests/support/temp_dir.h"

namespace {

using World = SceneTest;

TEST_F(World, AWorldFileBecomesOneSubmeshPerListedObject)
{
    // Loading prints to stdout. It is captured here so the run stays quiet, and its text is not
    // checked.
    testing::internal::CaptureStdout();
    // The load answers 1 for the world even though one of its listed objects does not load.
    EXPECT_EQ(scene->load_object(fixture("world/level.zrw").c_str(), 4), 1);
    testing::internal::GetCapturedStdout();
    Object3D const& o = scene->objects[4];
    EXPECT_EQ(o.in_use, 1);
    EXPECT_EQ(o.multi_mesh, 1);
    EXPECT_EQ(o.textures.count, 1);
    // [OBJECTS] COUNT=3abc counts 3; the second [objects] section is not read.
    ASSERT_EQ(o.submeshes.count, 3);
    MeshObjectX const& quad = o.submeshes[0];
    ASSERT_EQ(quad.frames.count, 2);
    EXPECT_EQ(quad.frames[0].triangles.count, 6);
    EXPECT_EQ(quad.list_ids.count, 2);
    EXPECT_EQ(quad.ta, 0);
    EXPECT_EQ(quad.tb, 2);
    // A listed object that did not load still takes its submesh, with no frames, so the third
    // object stays at index 2.
    MeshObjectX const& missing = o.submeshes[1];
    EXPECT_EQ(missing.frames.count, 0);
    EXPECT_EQ(missing.ta, -2);
    EXPECT_EQ(missing.tb, 0);
    MeshObjectX const& shapes = o.submeshes[2];
    ASSERT_EQ(shapes.frames.count, 2);
    EXPECT_EQ(shapes.frames[0].triangles.count, 9) << "parts/shapes.zrx below the world's folder";
    EXPECT_EQ(shapes.ta, 0);
    EXPECT_GT(shapes.frames[0].radius, 0.0f);
}

TEST_F(World, NamesThatLeaveTheWorldsFolderAreNotRead)
{
    testing::internal::CaptureStdout();
    // Every name in this world leaves its folder. All three submeshes exist but none is read, and
    // the load itself still answers 1.
    EXPECT_EQ(scene->load_object(fixture("world/escape.zrw").c_str(), 4), 1);
    testing::internal::GetCapturedStdout();
    Object3D const& o = scene->objects[4];
    ASSERT_EQ(o.submeshes.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o.submeshes[i].frames.count, 0) << i;
}

TEST(WorldNames, ListedNamesJoinTheWorldsFolderAndMayNotLeaveIt)
{
    // Each case joins a listed name to the world's folder: the part up to the last / or \, or
    // nothing when there is none. A name with a .. component, a leading / or \, or a memory name
    // is refused. A .. inside one component, as in a..b, is allowed, and a memory-named world has
    // no folder.
    struct Case {
        char const* world;
        char const* name;
        char const* joined; // null: refused
    } const cases[] = {
        { "maps/level1", "parts/hull.zrx", "maps/parts/hull.zrx" },
        { "maps\\level1", "hull.zrx", "maps\\hull.zrx" },
        { "level1", "hull.zrx", "hull.zrx" },
        { "/abs/dir/w.zrw", "a..b.zrx", "/abs/dir/a..b.zrx" },
        { "maps/level1", "../secret.zrx", nullptr },
        { "maps/level1", "parts/../../x", nullptr },
        { "maps/level1", "parts\\..\\x", nullptr },
        { "maps/level1", "/etc/passwd", nullptr },
        { "maps/level1", "\\x", nullptr },
        { "maps/level1", "mem://       4.       1", nullptr },
        { "mem://     100.       7", "hull.zrx", "hull.zrx" },
    };
    for (Case const& c : cases) {
        char out[file_path_room];
        bool const ok = x3d_world_join(c.world, c.name, out);
        EXPECT_EQ(ok, c.joined != nullptr) << c.world << " + " << c.name;
        // The string is compared only when a join was expected, so a wrong acceptance fails only
        // the first check.
        if (ok && c.joined) {
            EXPECT_STREQ(out, c.joined);
        }
    }
    char out[file_path_room];
    // With "dir/" in front, the 1020-character name makes a 1024-character result that does not
    // fit out. The world "w" has no folder, so the name alone fits.
    std::string const long_name(1020, 'a');
    EXPECT_FALSE(x3d_world_join("dir/w", long_name.c_str(), out)) << "a join that does not fit";
    EXPECT_TRUE(x3d_world_join("w", long_name.c_str(), out));
}

TEST_F(World, OnlyTheFourBytesSemicolonZRWMakeAWorld)
{
    TempDir temp;
    std::string const& dir = temp.path();
    std::string const tag_only = dir + "/tag.dat";
    std::ofstream(tag_only) << ";ZRW";
    std::string const almost = dir + "/almost.dat";
    std::ofstream(almost) << ";ZRX not a world";
    // A file holding just the four tag bytes loads as an empty world: in use, multi-mesh, with no
    // submeshes or textures. Drawing it must still go through.
    EXPECT_EQ(scene->load_object(tag_only.c_str(), 1), 1);
    EXPECT_EQ(scene->objects[1].multi_mesh, 1);
    EXPECT_EQ(scene->objects[1].in_use, 1);
    EXPECT_EQ(scene->objects[1].submeshes.count, 0);
    EXPECT_EQ(scene->objects[1].textures.count, 0);
    scene->draw_object(1, 0);

    testing::internal::CaptureStdout();
    // Starting with ";ZRX" is not enough to be read as either a world or a mesh. The load answers
    // 0, prints the read error and the path, and leaves the slot unused with one empty submesh.
    EXPECT_EQ(scene->load_object(almost.c_str(), 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "# read error\n" + almost + "\n");
    EXPECT_EQ(scene->objects[1].in_use, 0);
    EXPECT_EQ(scene->objects[1].multi_mesh, 0);
    EXPECT_EQ(scene->objects[1].submeshes.count, 1);
}

TEST_F(World, ALoadReplacesTheSlotEvenWhenItFails)
{
    // Slot 2 first holds a built triangle and then a begun build, so the failing load has both to
    // replace.
    build(2, 1, { { 0, 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 1 }, { 0, 1, 0, 0, 0, 1 } });
    scene->begin_object(2, 1); // a build into the slot ends with the load
    testing::internal::CaptureStdout();
    EXPECT_EQ(scene->load_object("/no/such/file.zrx", 2), 0);
    testing::internal::GetCapturedStdout();
    // The failed load ended the pending build, so the later add_vertex does not reach the slot's
    // mesh.
    EXPECT_EQ(scene->building_object, -1);
    EXPECT_EQ(scene->objects[2].in_use, 0);
    ASSERT_EQ(scene->objects[2].submeshes.count, 1);
    EXPECT_EQ(mesh(2).frames.count, 0);
    scene->add_vertex(1, 1, 1, 0, 0, 0);
    EXPECT_EQ(mesh(2).frames.count, 0);
    // 4096 is one past the last usable slot, so the load answers 0 even for a good file.
    EXPECT_EQ(scene->load_object(fixture("quad_v2.zrx").c_str(), 4096), 0);
}

} // namespace
