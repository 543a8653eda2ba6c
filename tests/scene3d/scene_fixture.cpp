/*
 * Gives each test a fresh scene on a newly created back buffer, while one graphics context lives
 * for the whole suite. SetUpTestSuite makes the context and TearDownTestSuite deletes it. SetUp
 * creates the target, zeroes the viewport and lighting, builds the scene, stores it in x3d_scene
 * and clears the screen; TearDown deletes the scene, nulls x3d_scene and unbinds the sprite
 * texture. The helpers build an object in one call and read the 16-bit colour buffer, either one
 * pixel at a time or expanded to 8-bit RGB for a golden picture.
 */
#include "scene_fixture.h"

#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "render/swr_state.h"
#include "tests/support/golden_picture.h"

OpenGLHalcyon* SceneTest::context = nullptr;

void SceneTest::SetUpTestSuite()
{
    context = new OpenGLHalcyon;
}

void SceneTest::TearDownTestSuite()
{
    delete context;
    context = nullptr;
}

void SceneTest::SetUp()
{
    // A new target also empties the pipeline's list table.
    gfx_render_target.create(0, frame_width, frame_height, 0);
    context->set_viewport(0, 0, 0, 0);
    g_swr.lighting = 0;
    scene = new Halcyon3D(context);
    // The global x3d_scene points at this test's scene until TearDown sets it back to null.
    x3d_scene = scene;
    clear_screen();
}

void SceneTest::TearDown()
{
    delete scene;
    x3d_scene = nullptr;
    g_swr.lighting = 0;
    context->bind_sprite_texture(-1);
}

void SceneTest::build(int32_t n, int32_t kind, std::initializer_list<BuildVertex> vertices)
{
    scene->begin_object(n, kind);
    for (BuildVertex const& v : vertices)
        scene->add_vertex(v.x, v.y, v.z, v.u, v.v, v.colour);
    scene->end_object();
}

uint16_t SceneTest::pixel(int x, int y) const
{
    // The buffer is row-major, so pixel (2, 1) is element 1 * 320 + 2 = 322.
    return gfx_render_target.colour_buffer[y * frame_width + x];
}

void SceneTest::clear_screen()
{
    for (int i = 0; i < frame_width * frame_height; ++i)
        gfx_render_target.colour_buffer[i] = background_colour;
    gfx_render_target.depth_dirty = 1;
    gfx_render_target.clear_depth();
}

std::vector<uint8_t> SceneTest::frame_rgb() const
{
    std::vector<uint8_t> rgb(frame_width * frame_height * 3);
    // Every 16-bit pixel becomes three bytes, so the vector holds 320 * 240 * 3 = 230400 bytes.
    for (int i = 0; i < frame_width * frame_height; ++i)
        golden_picture::expand_rgb565(gfx_render_target.colour_buffer[i], &rgb[i * 3]);
    return rgb;
}

void SceneTest::expect_golden(std::string const& name) const
{
    golden_picture::expect_frame_matches(frame_rgb(), frame_width, frame_height,
                                         std::string(SORVEL_SCENE3D_GOLDEN_DIR) + "/" + name + ".png");
}
