// The scene object's construction, its slots and its small members.
#include "scene_fixture.h"

#include "gfx2d/render_target.h"
#include "render/config.h"
#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using SceneObject = SceneTest;

TEST_F(SceneObject, StartsWithEveryOneOf4096SlotsEmpty)
{
    EXPECT_EQ(scene->objects.count, 4096);
    EXPECT_EQ(scene->objects.capacity, 4224); // 33 steps of 128
    // The loop runs to capacity, not count, so the 128 slots past the 4096 usable ones must start
    // empty too.
    for (int32_t i = 0; i < scene->objects.capacity; ++i) {
        Object3D const& o = scene->objects[i];
        ASSERT_EQ(o.in_use, 0) << i;
        ASSERT_EQ(o.multi_mesh, 0) << i;
        ASSERT_EQ(o.submeshes.data, nullptr) << i;
        ASSERT_EQ(o.textures.data, nullptr) << i;
        // Each slot's submesh array is set to grow by 128 from a first allocation of 512, although
        // no storage is allocated yet.
        ASSERT_EQ(o.submeshes.grow_step, 128);
        ASSERT_EQ(o.submeshes.first_capacity, 512);
    }
    EXPECT_EQ(scene->level, 0);
    EXPECT_EQ(scene->normal_mode, 2);
    EXPECT_EQ(scene->frame_flag, 0);
    EXPECT_EQ(scene->gfx, context);
    EXPECT_EQ(scene->building_object, -1);
}

TEST_F(SceneObject, FrameFlagKeepsTheLowByte)
{
    scene->set_frame_flag(7);
    EXPECT_EQ(scene->frame_flag, 7);
    // The cast wraps 256 to 0 before set_frame_flag sees it.
    scene->set_frame_flag(static_cast<uint8_t>(256));
    EXPECT_EQ(scene->frame_flag, 0);
}

TEST_F(SceneObject, CullModeSelectsThePipelinesFaceCodeOnlyForMinusOneZeroAndOne)
{
    // Each case gives a mode, what the scene stores in its int8_t, and the geometry stage's mode
    // afterwards. For example, 256 is stored as its low byte 0, but the pipeline still reads 2,
    // the front code set before the call. Only the full values -1, 0 and 1 change the pipeline,
    // not the stored byte.
    struct Case {
        int32_t mode;
        int8_t stored;
        int32_t pipeline; // the geometry stage's mode: 0 none, 1 back, 2 front
    } const cases[] = {
        { 1, 1, 1 }, { 0, 0, 0 }, { -1, -1, 2 }, { 2, 2, 2 }, { 256, 0, 2 }, { -2, -2, 2 },
    };
    for (Case const& c : cases) {
        swr_set_cull_face(swr::cull_front_code); // a known setting before each
        scene->set_cull_mode(c.mode);
        EXPECT_EQ(scene->cull_mode, c.stored) << c.mode;
        EXPECT_EQ(g_swr.geometry.cull_mode, c.pipeline) << c.mode;
    }
    // The preset front code also reads 2, so the loop's case for mode 2 cannot tell "set to front"
    // from "left alone". Starting from back culling shows that mode 2 leaves the pipeline
    // unchanged.
    swr_set_cull_face(swr::cull_back_code);
    scene->set_cull_mode(2);
    EXPECT_EQ(g_swr.geometry.cull_mode, 1) << "2 leaves the pipeline as it was";
}

TEST_F(SceneObject, SettingPairAndUpVectorAreStored)
{
    scene->store_setting_pair(0xDEADBEEF, 5);
    EXPECT_EQ(scene->setting_pair[0], 0xDEADBEEFu);
    EXPECT_EQ(scene->setting_pair[1], 5u);
    scene->set_up_vector(1, 2, 3);
    EXPECT_EQ(scene->up[0], 1.0f);
    EXPECT_EQ(scene->up[1], 2.0f);
    EXPECT_EQ(scene->up[2], 3.0f);
}

TEST_F(SceneObject, ClearingAWorldObjectFreesBothListsAndClearsBothFlags)
{
    Object3D& o = scene->objects[9];
    o.in_use = 1;
    o.multi_mesh = 1;
    // Three submeshes, each with a frame and a vertex, plus two texture entries, so clear has
    // storage to free in both lists.
    x3d_resize_submeshes(o.submeshes, 3);
    o.submeshes.count = 3;
    for (int i = 0; i < 3; ++i) {
        o.submeshes[i].frames.append(MeshFrame());
        o.submeshes[i].frames[0].raw.append(x3d_vertex_of_colour(0));
    }
    o.textures.resize(2);
    o.textures.count = 2;
    o.clear();
    EXPECT_EQ(o.in_use, 0);
    EXPECT_EQ(o.multi_mesh, 0);
    EXPECT_EQ(o.submeshes.data, nullptr);
    EXPECT_EQ(o.submeshes.count, 0);
    EXPECT_EQ(o.submeshes.capacity, 0);
    EXPECT_EQ(o.textures.data, nullptr);
    EXPECT_EQ(o.textures.capacity, 0);
}

TEST_F(SceneObject, ClearDepthRefillsOnlyAfterA3dDrawMarkedItDirty)
{
    // 100 surviving the first call shows that a buffer not marked dirty is left as it is. The
    // second call refills it with 0x7F7F and clears the mark.
    int16_t* depth = gfx_render_target.depth_buffer;
    depth[5] = 100;
    gfx_render_target.depth_dirty = 0;
    scene->clear_depth();
    EXPECT_EQ(depth[5], 100);
    gfx_render_target.depth_dirty = 1;
    scene->clear_depth();
    EXPECT_EQ(depth[5], 0x7F7F);
    EXPECT_EQ(gfx_render_target.depth_dirty, 0);
}

} // namespace
