// The 3D commands over the scene object: argument conversions, the cull and
// normal-mode rules, textures, the triangle queries, the byte buffer, and
// numbers outside the scene's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "app/app.h"
#include "core/rt_array.h"
#include "files/file_pack.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "render/swr_state.h"
#include "scene3d/command_state.h"
#include "scene3d/commands/commands.h"
#include "scene3d/halcyon3d.h"

namespace {

// The graphics context and file pack live for the whole suite, so a test that changes their
// sprites must undo it. Each test gets a new 320 by 240 render target, a new scene in x3d_scene
// and a begun scene.
class Commands : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gfx_context = new OpenGLHalcyon;
        file_general_pack = new FilePack;
    }
    static void TearDownTestSuite()
    {
        delete gfx_context;
        gfx_context = nullptr;
        delete file_general_pack;
        file_general_pack = nullptr;
    }
    void SetUp() override
    {
        gfx_render_target.create(0, 320, 240, 0);
        // The viewport starts zeroed; the last test checks that x3d_reset_viewport brings its
        // width back to 320.
        gfx_context->set_viewport(0, 0, 0, 0);
        x3d_scene = new Halcyon3D(gfx_context);
        x3d_begin_scene(1, 100, 60);
    }
    void TearDown() override
    {
        delete x3d_scene;
        x3d_scene = nullptr;
    }

    // Reads the 16-bit colour at (x, y). The row stride of 320 must match the width given to
    // create in SetUp.
    static uint16_t pixel(int x, int y) { return gfx_render_target.colour_buffer[y * 320 + x]; }

    // A strip of n triangles in slot `object`, triangle i at x = i.
    static void strip(float object, int triangles, float colour = 0x00FFFFFF)
    {
        x3d_begin_object(object);
        for (int i = 0; i < triangles + 2; ++i)
            x3d_add_vertex(static_cast<float>(i), static_cast<float>(i % 2), 0, 0, 0, colour);
        x3d_end_object();
    }
};

TEST_F(Commands, ColoursConvertWithNaNAndSmallValuesZeroAndLargeOnesSaturated)
{
    // Conversion truncates (0.5 -> 0, 255.9 -> 255), turns negative values and NaN into 0, and
    // saturates at 0xFFFFFFFF from 2^32 upward. 16777215 is exact in a float and passes unchanged.
    struct Case {
        float in;
        uint32_t out;
    } const cases[] = {
        { -1.0f, 0 },
        { 0.5f, 0 },
        { NAN, 0 },
        { 1.0f, 1 },
        { 255.9f, 255 },
        { 4294967296.0f, 0xFFFFFFFF },
        { 1e30f, 0xFFFFFFFF },
        { 16777215.0f, 0x00FFFFFF },
    };
    for (Case const& c : cases)
        EXPECT_EQ(x3d_to_colour(c.in), c.out) << c.in;
}

TEST_F(Commands, CullModesAreRememberedAcrossTheFrontFaceDraw)
{
    // The sign decides the mode: both zeros give 0, positive gives 1, and negative or NaN gives
    // -1. After drawing, the pipeline holds 1 (back faces) for mode 1 and 2 (front faces) for mode
    // -1, and the scene's mode is still the one set.
    struct Case {
        float value;
        int32_t mode;
        int32_t pipeline; // 0 none, 1 back faces, 2 front faces
    } const cases[] = { { 0.0f, 0, 0 }, { -0.0f, 0, 0 }, { 0.25f, 1, 1 }, { -3.0f, -1, 2 }, { NAN, -1, 2 } };
    for (Case const& c : cases) {
        x3d_set_cull(c.value);
        EXPECT_EQ(x3d_command_state.cull_mode, c.mode) << c.value;
        x3d_draw_cull_front(1, 2, 3, 4, 5);
        EXPECT_EQ(x3d_scene->cull_mode, c.mode) << c.value;
        EXPECT_EQ(g_swr.geometry.cull_mode, c.pipeline) << c.value;
    }
    // Beginning a scene resets the stored mode to 0.
    x3d_set_cull(1);
    x3d_begin_scene(1, 100, 60);
    EXPECT_EQ(x3d_command_state.cull_mode, 0);
}

TEST_F(Commands, NormalModeKeepsTheSignedRemainderOfThree)
{
    // The value truncates to an integer (NaN as 0, 1e20 saturating to 2147483647) and then keeps
    // the signed remainder: -4 % 3 = -1 and 2147483647 % 3 = 1.
    struct Case {
        float value;
        int32_t mode;
    } const cases[]
        = { { 4, 1 }, { 5, 2 }, { -1, -1 }, { -4, -1 }, { 3.9f, 0 }, { NAN, 0 }, { 1e20f, 2147483647 % 3 } };
    for (Case const& c : cases) {
        x3d_set_normal_mode(c.value);
        EXPECT_EQ(x3d_scene->normal_mode, c.mode) << c.value;
    }
    // Mode -1 computes no normals, so raw entry 1, the first vertex, keeps nz at 0.
    x3d_set_normal_mode(-1);
    strip(0, 1);
    EXPECT_EQ(x3d_scene->objects[0].submeshes[0].frames[0].raw[1].nz, 0.0f) << "no normals computed";
}

TEST_F(Commands, ObjectsDrawWithTextureAOnlyAfterItIsSet)
{
    // Every texel of sprite 3 is 0x001F, so any sampled point shows that colour at the centre
    // pixel.
    Image& texture = gfx_context->sprites[3];
    ASSERT_TRUE(texture.allocate(2, 2));
    for (int i = 0; i < 4; ++i)
        texture.pixels[i] = 0x001F;
    x3d_begin_object(0);
    x3d_add_vertex(-1, -1, 0, 0, 0, 0x00FFFFFF);
    x3d_add_vertex(1, -1, 0, 1, 0, 0x00FFFFFF);
    x3d_add_vertex(-1, 1, 0, 0, 1, 0x00FFFFFF);
    x3d_add_vertex(1, 1, 0, 1, 1, 0x00FFFFFF);
    x3d_end_object();
    // With the camera at z = 5 looking at the origin, the quad covers pixel (160, 120); untextured
    // white draws there as 0xFFFF.
    x3d_set_camera(0, 0, 5, 0, 0, 0);
    x3d_draw_object(0, 0, 0, 0, 0);
    EXPECT_EQ(pixel(160, 120), 0xFFFF) << "no texture after begin_scene";
    x3d_set_textures(3, 0);
    x3d_draw_object_simple(0, 0);
    EXPECT_EQ(pixel(160, 120), 0x001F);
    // The sprite belongs to the suite-wide context, so it is cleared, and the textures go back to
    // -1 so later tests draw untextured.
    texture.clear();
    x3d_set_textures(-1, -1);
}

TEST_F(Commands, TransformCommandsDropTheSeventeenthRotationAndPopToZero)
{
    // A level holds 16 rotations; the 17th is dropped. Popping at level 0 returns 0, stays at
    // level 0 and clears its rotations.
    for (int i = 0; i < 17; ++i)
        x3d_rotate(10, 0, 1, 0);
    EXPECT_EQ(x3d_scene->current_level().rotation_count, 16);
    EXPECT_EQ(x3d_pop_transform(), 0);
    EXPECT_EQ(x3d_scene->level, 0);
    EXPECT_EQ(x3d_scene->current_level().rotation_count, 0);

    // A matrix is taken only as a one-dimensional array of 16. Arrays of 15 and 17 are rejected,
    // and so is a 4 by 4 array, even though it also holds 16 elements.
    RtArrayFloat m;
    for (int32_t shape : { 15, 17 }) {
        m.dim(shape);
        x3d_add_matrix(m);
    }
    m.dim(4, 4);
    x3d_add_matrix(m);
    EXPECT_EQ(x3d_scene->current_level().matrix_count, 0);
    m.dim(16);
    m.element(0) = 2;
    x3d_add_matrix(m);
    EXPECT_EQ(x3d_scene->current_level().matrix_count, 1);
    EXPECT_EQ(x3d_scene->current_level().matrices[0][0], 2.0f);
}

TEST_F(Commands, TriangleQueriesWalkTheSubmeshesOfFrameZeroOrTheGivenFrame)
{
    // Even with nothing built, the result is shaped 3 by 9 and all zero. It has one row per
    // corner: x in column 0, y in column 1 and the colour in column 5.
    RtArrayFloat out;
    x3d_get_triangle(0, 0, 0, out);
    EXPECT_EQ(out.dim1, 3);
    EXPECT_EQ(out.dim2, 9);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(out.data[i], 0.0f);
    EXPECT_EQ(x3d_triangle_count(0), 0);

    strip(1, 4);
    strip(2, 3);
    EXPECT_EQ(x3d_triangle_count(1), 4);
    // 2.9 truncates to triangle 2.
    x3d_get_triangle(1, 0, 2.9f, out);
    // Triangle 2 of a strip is (3rd, 4th, 5th) vertex: x = 2, 3, 4.
    EXPECT_EQ(out.element(0, 0), 2.0f);
    EXPECT_EQ(out.element(1, 0), 3.0f);
    EXPECT_EQ(out.element(2, 0), 4.0f);
    EXPECT_EQ(out.element(0, 5), static_cast<float>(0x00FFFFFF));

    // Slot 0 made of the two: 4 and 3 triangles.
    Object3D& o = x3d_scene->objects[0];
    // Triangle indices run through the moved sub-meshes in order, so index 5 is 5 - 4 = triangle 1
    // of the second, an odd strip triangle with its first two corners swapped.
    x3d_resize_submeshes(o.submeshes, 2);
    o.submeshes.count = 2;
    o.submeshes[0] = std::move(x3d_scene->objects[1].submeshes[0]);
    o.submeshes[1] = std::move(x3d_scene->objects[2].submeshes[0]);
    EXPECT_EQ(x3d_triangle_count(0), 7);
    x3d_get_triangle(0, 0, 5, out);
    // Triangle 1 of the second: (3rd, 2nd, 4th) vertex.
    EXPECT_EQ(out.element(0, 0), 2.0f);
    EXPECT_EQ(out.element(1, 0), 1.0f);
    EXPECT_EQ(out.element(2, 0), 3.0f);
    // The corner at x = 1 has y = 1 % 2 = 1.
    EXPECT_EQ(out.element(1, 1), 1.0f);
    // Indices past 6, negative ones, NaN and values too large to convert all give an all-zero
    // result.
    for (float t : { 7.0f, -1.0f, NAN, 1e30f }) {
        x3d_get_triangle(0, 0, t, out);
        for (int i = 0; i < 27; ++i)
            ASSERT_EQ(out.data[i], 0.0f) << t;
    }
    x3d_get_triangle(0, 3, 0, out);
    EXPECT_EQ(out.data[0], 0.0f) << "a frame the sub-meshes do not have";
}

TEST_F(Commands, NumbersOutsideTheTablesDoNothing)
{
    // -1, 4096 and ±1e10 fall outside slots 0 to 4095; each command must change nothing there, and
    // every query answers zero.
    for (float n : { -1.0f, 4096.0f, 1e10f, -1e10f, NAN }) {
        x3d_begin_object(n);
        x3d_add_vertex(0, 0, 0, 0, 0, 1);
        x3d_end_object();
        x3d_draw_object(n, 0, 0, 0, 0);
        x3d_draw_object(0, n, 0, 0, 0);
        EXPECT_EQ(x3d_triangle_count(n), 0);
        EXPECT_EQ(x3d_collide_sphere(n, 0, 1, 0, 0, 0), 0);
        EXPECT_EQ(x3d_collide_ray(n, 0, 0, 0, 0, 0, 0, 1), 0.0f);
        EXPECT_EQ(x3d_save_object(RtString("/nonexistent/x.zrx"), n), 1);
    }
    // NaN truncates to object 0, which the vertex above went to: a slot that
    // exists.
    EXPECT_EQ(x3d_scene->building_object, -1);
    // Slot 0 got a single vertex, too few for a triangle, so a ray through it finds nothing.
    EXPECT_EQ(x3d_collide_ray(0, 0, 0, 0, 0, 0, 0, 1), 0.0f);
}

TEST_F(Commands, LoadingANameThatIsNowhereLeavesTheObjectAsItWas)
{
    // The failed load must leave this strip's two triangles in place.
    strip(5, 2);
    x3d_load_object(RtString("no-such-object.zrx"), 5);
    EXPECT_EQ(x3d_triangle_count(5), 2);
}

TEST_F(Commands, ByteBuffersComeInWhole64sAndAreCleared)
{
    // Capacity is the size rounded up to a multiple of 64, with 64 at least: 0 -> 64 and 100 ->
    // 128. A size of 0 gives zero dimensions.
    ByteArrayRecord r;
    arr_redim_byte_buffer(r, 0, 0, 0, 0);
    EXPECT_EQ(r.capacity, 64);
    EXPECT_EQ(r.ndims, 0);
    arr_redim_byte_buffer(r, 100, 0, 0, 0);
    EXPECT_EQ(r.capacity, 128);
    EXPECT_EQ(r.ndims, 1);
    uint8_t* const kept = r.data;
    r.data[3] = 9;
    r.data[100] = 9;
    // 10 fits in the 128 bytes already held, so the same block is kept and zeroed at its start.
    arr_redim_byte_buffer(r, 10, 0, 0, 0);
    EXPECT_EQ(r.data, kept);
    EXPECT_EQ(r.data[3], 0);
    EXPECT_EQ(r.data[100], 9) << "only the first 64 bytes are cleared";
    // Three sizes give three dimensions; stride3 comes out as 2 * 3 = 6.
    arr_redim_byte_buffer(r, 2, 3, 4, 0);
    EXPECT_EQ(r.ndims, 3);
    EXPECT_EQ(r.stride3, 6);
    // The test itself releases the block with delete[].
    delete[] r.data;

    RtArrayFloat a;
    // This call is only run here; no effect of it is checked.
    arr_set_from_list(a, { 0.5f, 1.0f, -1.0f });
    x3d_ignored_setting_array(a);
}

TEST_F(Commands, IgnoredCommandsStoreOrClampWhatTheyAreGiven)
{
    // A nonzero flag is clamped to 1.
    x3d_ignored_setting_flag(2);
    EXPECT_EQ(x3d_scene->setting_flag, 1);
    x3d_ignored_setting_flag(0);
    EXPECT_EQ(x3d_scene->setting_flag, 0);
    // The pair keeps the IEEE 754 bit patterns of the floats: 1.0f is 0x3F800000 and -2.0f is
    // 0xC0000000.
    x3d_ignored_setting_pair(1.0f, -2.0f);
    EXPECT_EQ(x3d_scene->setting_pair[0], 0x3F800000u);
    EXPECT_EQ(x3d_scene->setting_pair[1], 0xC0000000u);
    // 7.9 truncates to 7.
    x3d_set_texture_param(7.9f);
    EXPECT_EQ(x3d_command_state.texture_param, 7);
    float a = 1, b = 2, c = 3;
    // Both projections return 0 and leave their three outputs untouched.
    EXPECT_EQ(x3d_project_to_screen(1, 2, 3, a, b, c), 0);
    EXPECT_EQ(x3d_screen_to_world(1, 2, 3, a, b, c), 0);
    EXPECT_EQ(std::make_tuple(a, b, c), std::make_tuple(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(x3d_query_zero(), 0);
    // These draw calls are only run; nothing is checked after them.
    x3d_draw_dot(0, 0, 0, 0.2f, 1);
    x3d_draw_line(0, 0, 0, 1, 1, 1, 900, 1);
    x3d_print_text(RtString("x"), 0, 0, 0, 0);
    x3d_set_up_vector(1, 0, 0);
    EXPECT_EQ(x3d_scene->up[0], 1.0f);
    // SetUp zeroed the viewport; resetting it restores the render target's width of 320.
    x3d_reset_viewport();
    EXPECT_EQ(gfx_context->screen.viewport_width, 320);
}

} // namespace
