// Objects that do not fit in memory: world files, ZRX files (binary and
// text) and objects built vertex by vertex, each run in a child whose
// address space is limited to a little more than the test already holds
// (the heap's free memory taken up first).
// The limits step through a range, so memory runs out at every stage in
// turn (reading, triangles, the display list's batch and its copy, the
// sub-mesh table). Each time the load answers 0 or the build is dropped, the
// slot is left empty, and the program goes on to load and build again.
#include "scene_fixture.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "render/swr.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

template<typename T>
void put(Bytes& out, T const& value)
{
    uint8_t const* p = reinterpret_cast<uint8_t const*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A binary file of one frame of `triangles` separate triangles.
Bytes triangle_file(int32_t triangles)
{
    int32_t const vertices = 3 * triangles + 1;
    Bytes out;
    put(out, 0x00C6B317u);
    put(out, 2.0);
    put(out, int32_t { 1 });
    put(out, int32_t { 2 });
    put(out, vertices);
    put(out, 0xFFFFFFFFu);
    put(out, 0x00336699u);
    for (int32_t i = 0; i < vertices; ++i) {
        put(out, 0.5f);
        put(out, 0.25f);
    }
    put(out, vertices);
    for (int32_t i = 0; i < vertices; ++i) {
        put(out, static_cast<float>(i % 3));
        put(out, static_cast<float>(i / 3 % 2));
        put(out, static_cast<float>(i / 6));
        out.push_back(5);
        out.push_back(i == 0 ? 0 : 1);
    }
    return out;
}

// The text form: `triangles` triangles in one frame, every one a polygon of
// its own.
std::string text_file(int32_t triangles)
{
    std::string text = "ZRXA 1.0 0 " + std::to_string(triangles) + "\n";
    for (int32_t t = 0; t < triangles; ++t)
        text += "255 0 0 3 " + std::to_string(3 * t) + " 0 " + std::to_string(3 * t + 1) + " 0 "
            + std::to_string(3 * t + 2) + " 0\n";
    text += "1 " + std::to_string(3 * triangles) + "\n";
    for (int32_t i = 0; i < 3 * triangles; ++i)
        text += std::to_string(i % 3) + " " + std::to_string(i / 3 % 2) + " " + std::to_string(i / 6) + "\n";
    return text;
}

// What every child checks at its end: the failed slot is empty, and the
// program can still load an object and build one.
int goes_on(Halcyon3D& scene, int32_t failed_slot)
{
    Object3D const& slot = scene.objects[failed_slot];
    if (slot.in_use != 0 || slot.submeshes.count != 0 || slot.submeshes.capacity != 0) {
        std::printf("slot %d is not empty\n", failed_slot);
        return 1;
    }
    if (scene.load_object(fixture("quad_v2.zrx").c_str(), 9) != 1) {
        std::printf("a small object no longer loads\n");
        return 1;
    }
    scene.begin_object(10, 1);
    for (int i = 0; i < 4; ++i)
        scene.add_vertex(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0, 0, 0x00FF00);
    scene.end_object();
    if (scene.objects[10].in_use != 1 || scene.objects[10].submeshes[0].frames[0].triangles.count != 6) {
        std::printf("a small object can no longer be built\n");
        return 1;
    }
    return 0;
}

class OutOfMemory : public SceneTest {
protected:
    void SetUp() override
    {
        if (!address_space_can_be_limited)
            GTEST_SKIP() << "the sanitizers' shadow memory does not fit a limited address space";
        SceneTest::SetUp();
    }

    // Runs body in a child under every limit from `from` to `to` KB above
    // what the test holds, in steps of `step` KB; every child must end
    // normally with 0. What each printed, in order; empty when limits are
    // not applied here (an emulator).
    std::vector<std::string> run_under_limits(int from, int to, int step, std::function<int()> const& body)
    {
        std::vector<std::string> outputs;
        rlim_t const base = address_space_in_use();
        EXPECT_GT(base, 0u);
        for (int kb = from; kb <= to; kb += step) {
            LimitedRun const run = run_with_address_space_limit(base + (rlim_t(kb) << 10), [&body] {
                take_up_free_heap();
                return body();
            });
            if (!run.limited)
                return {};
            EXPECT_TRUE(run.exited) << "+" << kb << " KB: " << run.output;
            EXPECT_EQ(run.exit_code, 0) << "+" << kb << " KB: " << run.output;
            outputs.push_back(run.output);
        }
        return outputs;
    }

    TempDir dir;
};

TEST_F(OutOfMemory, AWorldLargerThanMemoryLeavesItsSlotEmptyAndTheProgramGoesOn)
{
    // 1,000 entries of one 7,500-vertex file: more than 1 MB a sub-mesh.
    write_file(dir.file("big.zrx"), triangle_file(2500));
    std::string world = ";ZRW\n[objects]\ncount=1000\n";
    for (int n = 1; n <= 1000; ++n)
        world += std::to_string(n) + "=big.zrx\n";
    std::string const path = dir.file("world.zrw");
    write_file(path, world);
    std::vector<std::string> const outputs = run_under_limits(1024, 8192, 1024, [&] {
        if (scene->load_object(path.c_str(), 3) != 0) {
            std::printf("the world loaded\n");
            return 1;
        }
        return goes_on(*scene, 3);
    });
    // Where the sub-mesh's file was being read it names itself first.
    for (std::string const& said : outputs)
        EXPECT_TRUE(said == "# malloc error\n" + path + "\n"
                    || said == "# malloc error\n" + dir.file("big.zrx") + "\n# malloc error\n" + path + "\n")
            << said;
}

TEST_F(OutOfMemory, ZrxFilesLargerThanMemoryLeaveTheirSlotEmpty)
{
    std::string const binary = dir.file("big.zrx");
    write_file(binary, triangle_file(5000));
    std::string const text = dir.file("big.txt");
    write_file(text, text_file(5000));
    for (std::string const& path : { binary, text }) {
        std::vector<std::string> const outputs = run_under_limits(1024, 6144, 512, [&] {
            if (scene->load_object(path.c_str(), 3) == 1)
                return swr_list(scene->objects[3].submeshes[0].list_ids[0]) ? 0 : 1;
            return goes_on(*scene, 3);
        });
        int ran_out = 0;
        for (std::string const& said : outputs) {
            EXPECT_TRUE(said.empty() || said == "# malloc error\n" + path + "\n") << said;
            ran_out += said.empty() ? 0 : 1;
        }
        EXPECT_TRUE(outputs.empty() || ran_out > 0) << path;
    }
}

TEST_F(OutOfMemory, AnObjectBuiltLargerThanMemoryIsDroppedWhereverItRunsOut)
{
    // 30,000 vertices of separate triangles: the raw list, then the colour
    // list, the welded normals, the triangles and the display list each
    // need one or two MB.
    std::vector<std::string> const outputs = run_under_limits(768, 12288, 768, [&] {
        scene->begin_object(3, 0);
        for (int i = 0; i < 30000; ++i)
            scene->add_vertex(static_cast<float>(i / 2), static_cast<float>(i % 2), static_cast<float>(i % 3), 0, 0,
                              0x00FF00);
        bool const dropped_early = scene->building_object == -1;
        // Nothing more reaches a dropped object, not even its end.
        scene->add_vertex(0, 0, 0, 0, 0, 0x00FF00);
        scene->end_object();
        Object3D const& slot = scene->objects[3];
        if (slot.in_use == 1)
            return !dropped_early && swr_list(slot.submeshes[0].list_ids[0]) ? 0 : 1;
        // The builder prints nothing; the test tells where it ran out.
        std::printf("%s\n", dropped_early ? "vertices" : "end");
        return goes_on(*scene, 3);
    });
    std::set<std::string> const ends(outputs.begin(), outputs.end());
    EXPECT_TRUE(outputs.empty() || (ends.count("vertices\n") && ends.count("end\n") && ends.count("")))
        << "memory ran out while adding vertices, while ending, and not at all: " << testing::PrintToString(outputs);
}

} // namespace
