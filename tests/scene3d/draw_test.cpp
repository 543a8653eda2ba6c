// Objects built vertex by vertex drawn through their display lists with a
// camera: pixels worked out by hand for a face-on square (coverage, colour,
// texels, light), and golden pictures of a coloured cube, a textured strip
// and a lit smooth sphere. The goldens were checked by eye;
// SORVEL_UPDATE_GOLDEN=1 rewrites them (then look at them again).
#include "scene_fixture.h"

#include <cmath>

#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using Drawing = SceneTest;

constexpr uint32_t red = 0x000000FF; // 0x00BBGGRR
constexpr uint32_t green = 0x0000FF00;
constexpr uint32_t white = 0x00FFFFFF;

// Camera on +z looking at the origin through 60 degrees: at distance d a
// unit is 120 / (d tan 30) pixels, around the centre (160, 120).
void look_from_front(Halcyon3D* scene, float distance)
{
    scene->begin_scene(1, 100, 60);
    scene->set_camera(0, 0, distance, 0, 0, 0);
}

// A strip over the square [-1, 1]^2 at depth z, texture coordinates from 0
// at the bottom left to 1 at the top right.
void square(Halcyon3D* scene, int32_t n, float z, uint32_t colour)
{
    scene->begin_object(n, 1);
    scene->add_vertex(-1, -1, z, 0, 0, colour);
    scene->add_vertex(1, -1, z, 1, 0, colour);
    scene->add_vertex(-1, 1, z, 0, 1, colour);
    scene->add_vertex(1, 1, z, 1, 1, colour);
    scene->end_object();
}

TEST_F(Drawing, AFaceOnSquareCoversWhatThePerspectiveGivesInItsVertexColour)
{
    // At distance 4 the unit is 51.96 pixels: columns 108.04 .. 211.96.
    square(scene, 0, 1, red);
    square(scene, 1, -1, green); // behind it, drawn after it
    look_from_front(scene, 5);
    scene->draw_object(0, 0);
    scene->draw_object(1, 0);
    // Red 1.0: (65536 * 255) >> 19 = 31 in the five red bits.
    for (auto [x, y] : { std::pair { 110, 120 }, { 210, 120 }, { 160, 70 }, { 160, 170 }, { 160, 120 } })
        EXPECT_EQ(pixel(x, y), 0xF800) << x << "," << y;
    // The green square behind (34.64 pixels a unit) shows nowhere.
    EXPECT_EQ(pixel(106, 120), background_colour);
    EXPECT_EQ(pixel(214, 120), background_colour);
    EXPECT_EQ(pixel(160, 66), background_colour);
    EXPECT_EQ(pixel(160, 174), background_colour);
    EXPECT_EQ(gfx_render_target.depth_dirty, 1);

    // Alone, the green one covers 125.36 .. 194.64 in 0x07E0.
    clear_screen();
    scene->draw_object(1, 0);
    EXPECT_EQ(pixel(127, 120), 0x07E0);
    EXPECT_EQ(pixel(193, 120), 0x07E0);
    EXPECT_EQ(pixel(123, 120), background_colour);
    EXPECT_EQ(pixel(197, 120), background_colour);
}

TEST_F(Drawing, TexelsFollowTheCoordinatesWithVTurnedOver)
{
    // A 5 x 5 texture, every texel its own colour. Across the square u runs
    // 0..1 and selects column floor(4u) (the scale is width - 1); v is stored
    // negated, so the row is 4 - floor(4 (1 - v)).
    Image& texture = context->sprites[3];
    ASSERT_TRUE(texture.allocate(5, 5));
    for (int i = 0; i < 25; ++i)
        texture.pixels[i] = static_cast<uint16_t>(0x1000 + 0x0841 * i);
    texture.has_key = 0;
    square(scene, 0, 0, white);
    look_from_front(scene, 5);
    context->bind_sprite_texture(3);
    scene->draw_object(0, 0);
    for (int band_u = 0; band_u < 4; ++band_u) {
        for (int band_v = 0; band_v < 4; ++band_v) {
            float const u = (band_u + 0.5f) / 4, v = (band_v + 0.5f) / 4;
            // At distance 5 a unit is 41.57 pixels; x = 2u - 1, y = 2v - 1.
            int const sx = static_cast<int>(std::lround(160 + 41.569f * (2 * u - 1)));
            int const sy = static_cast<int>(std::lround(120 - 41.569f * (2 * v - 1)));
            int const column = band_u, row = 4 - (3 - band_v);
            EXPECT_EQ(pixel(sx, sy), texture.pixels[row * 5 + column]) << "u band " << band_u << ", v band " << band_v;
        }
    }
    texture.clear();
}

TEST_F(Drawing, TheLightFallsOnTheNormalsTheBuildComputed)
{
    // The flat square's normals come out (0, 0, -1). Light (0, 0, -8): N.L
    // = 8.0, I = (0.5 + 0.5 * 8) * 31 = 139.5, grey 139: red and blue
    // (139 * 255) >> 11 = 17, green (139 * 255) >> 10 = 34.
    square(scene, 0, 0, white);
    ASSERT_EQ(frame0(0).raw[2].nz, -1.0f);
    g_swr.lighting = 1;
    g_swr.light_dir[0] = g_swr.light_dir[1] = 0;
    g_swr.light_dir[2] = -8 * 65536;
    look_from_front(scene, 5);
    scene->draw_object(0, 0);
    EXPECT_EQ(pixel(160, 120), (17 << 11) | (34 << 5) | 17);
    EXPECT_EQ(pixel(125, 150), (17 << 11) | (34 << 5) | 17);
    // A green square under the same light: only green, scaled.
    square(scene, 0, 0, green);
    scene->draw_object(0, 0);
    EXPECT_EQ(pixel(160, 120), 34 << 5);
}

TEST_F(Drawing, AWorldObjectWithoutTexturesDrawsEverySubmeshUntextured)
{
    square(scene, 0, 0, white);
    Object3D& o = scene->objects[0];
    o.multi_mesh = 1;
    Image& texture = context->sprites[4];
    ASSERT_TRUE(texture.allocate(2, 2));
    for (int i = 0; i < 4; ++i)
        texture.pixels[i] = 0x001F;
    look_from_front(scene, 5);
    context->bind_sprite_texture(4);
    scene->draw_object(0, 0);
    EXPECT_EQ(pixel(160, 120), 0xFFFF) << "white, not the blue texture";
    o.textures.resize(1);
    o.textures.count = 1;
    context->bind_sprite_texture(4);
    scene->draw_object(0, 0);
    EXPECT_EQ(pixel(160, 120), 0x001F) << "with textures: the one the caller bound";
    texture.clear();
}

TEST_F(Drawing, FramesAndObjectsThatDoNotExistDrawNothing)
{
    square(scene, 0, 0, red);
    look_from_front(scene, 5);
    scene->draw_object(0, 1);
    scene->draw_object(0, -1);
    scene->draw_object(1, 0);
    EXPECT_EQ(pixel(160, 120), background_colour);
    EXPECT_EQ(g_swr.level, 0) << "the pipeline's matrix stack is balanced";
}

TEST_F(Drawing, MeshesCompiledBeforeTheTargetIsRecreatedDrawNothingAndLeaveLaterListsAlone)
{
    // A mesh compiled before the target is re-created keeps the names of
    // lists that went with the old target; what is compiled afterwards must
    // never be what those names reach.
    square(scene, 0, 0, red);
    square(scene, 1, 0, red);
    gfx_render_target.create(0, frame_width, frame_height, 0);
    context->set_viewport(0, 0, 0, 0);
    clear_screen();
    square(scene, 2, 0, green);
    square(scene, 3, 0, green);
    for (int32_t stale : { 0, 1 }) {
        EXPECT_EQ(swr_list(mesh(stale).list_ids[0]), nullptr) << stale;
        for (int32_t fresh : { 2, 3 })
            EXPECT_NE(mesh(stale).list_ids[0], mesh(fresh).list_ids[0]) << stale << " and " << fresh;
    }
    look_from_front(scene, 5);
    scene->draw_object(0, 0);
    scene->draw_object(1, 0);
    EXPECT_EQ(pixel(160, 120), background_colour) << "a stale name draws nothing, also not a later list";
    EXPECT_EQ(g_swr.level, 0);

    // Emptying and rebuilding the stale objects gives back nothing of the
    // later ones' lists.
    scene->objects[0].clear();
    square(scene, 1, 0, red);
    scene->draw_object(2, 0);
    EXPECT_EQ(pixel(160, 120), 0x07E0);
    clear_screen();
    scene->draw_object(3, 0);
    EXPECT_EQ(pixel(160, 120), 0x07E0);
    clear_screen();
    scene->draw_object(1, 0);
    EXPECT_EQ(pixel(160, 120), 0xF800) << "the rebuilt object draws its new list";
}

// ---- Golden pictures ----------------------------------------------------

void cube_face(Halcyon3D* scene, float const* corners, uint32_t colour)
{
    scene->add_strip_break(1);
    for (int i = 0; i < 4; ++i)
        scene->add_vertex(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2], 0, 0, colour);
}

TEST_F(Drawing, ColouredCubeMatchesItsGolden)
{
    // Six faces of six colours, one strip each, the cube turned so three
    // faces show; the depth test hides the other three.
    float const faces[6][12] = {
        { -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1 },     // front
        { 1, -1, -1, -1, -1, -1, 1, 1, -1, -1, 1, -1 }, // back
        { 1, -1, 1, 1, -1, -1, 1, 1, 1, 1, 1, -1 },     // right
        { -1, -1, -1, -1, -1, 1, -1, 1, -1, -1, 1, 1 }, // left
        { -1, 1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1 },     // top
        { -1, -1, -1, 1, -1, -1, -1, -1, 1, 1, -1, 1 }, // bottom
    };
    uint32_t const colours[6] = { 0x000000FF, 0x0000FFFF, 0x0000FF00, 0x00FF00FF, 0x00FF0000, 0x00FFFF00 };
    scene->begin_object(7, 1);
    for (int f = 0; f < 6; ++f)
        cube_face(scene, faces[f], colours[f]);
    scene->end_object();
    ASSERT_EQ(frame0(7).triangles.count, 6 * 2 * 3);

    look_from_front(scene, 6);
    scene->push_level();
    scene->add_rotation(25, 1, 0, 0);
    scene->add_rotation(-35, 0, 1, 0); // added last, applied after the first
    scene->draw_object(7, 0);
    scene->pop_level();
    expect_golden("cube");
}

TEST_F(Drawing, TexturedStripMatchesItsGolden)
{
    // A 16 x 16 checker of two colours with a diagonal of key texels, which
    // leave the background showing.
    Image& texture = context->sprites[5];
    ASSERT_TRUE(texture.allocate(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint16_t p = ((x / 4 + y / 4) % 2) ? 0xFD20 : 0x2A7F;
            if (x == y)
                p = 0xF810;
            texture.pixels[y * 16 + x] = p;
        }
        texture.row_key_flags[y] = 1;
    }
    texture.key_colour = 0xF810;
    texture.has_key = 1;

    // A ribbon of 12 quads waving in depth, the texture twice along it.
    scene->begin_object(8, 1);
    for (int i = 0; i <= 12; ++i) {
        float const x = -3.0f + 0.5f * i;
        float const z = 0.8f * std::sin(0.6f * i);
        scene->add_vertex(x, -0.6f, z, i / 6.0f, 0, white);
        scene->add_vertex(x, 0.6f, z, i / 6.0f, 1, white);
    }
    scene->end_object();
    look_from_front(scene, 6);
    scene->set_camera(0, 2, 6, 0, 0, 0);
    scene->push_level();
    scene->add_rotation(-20, 0, 0, 1);
    context->bind_sprite_texture(5);
    scene->draw_object(8, 0);
    scene->pop_level();
    texture.clear();
    expect_golden("strip");
}

TEST_F(Drawing, LitSmoothSphereMatchesItsGolden)
{
    // Latitude bands as strips, welded so the seams between bands share
    // normals; the colour warms from the south pole to the north.
    int const bands = 12, segments = 20;
    float const pi = 3.14159265f;
    auto point = [&](int band, int segment, float* p) {
        // The last segment meets the first at exactly its positions, so the
        // seam is welded like every other edge.
        float const lat = -pi / 2 + pi * band / bands, lon = 2 * pi * (segment % segments) / segments;
        p[0] = 1.3f * std::cos(lat) * std::sin(lon);
        p[1] = 1.3f * std::sin(lat);
        p[2] = 1.3f * std::cos(lat) * std::cos(lon);
    };
    scene->normal_mode = 2;
    scene->begin_object(9, 1);
    for (int b = 0; b < bands; ++b) {
        if (b > 0)
            scene->add_strip_break(1);
        uint32_t const colour = 0x003060FF - static_cast<uint32_t>(0x10 * b) + static_cast<uint32_t>(0x0C0000 * b);
        for (int s = 0; s <= segments; ++s) {
            float lower[3], upper[3];
            point(b, s, lower);
            point(b + 1, s, upper);
            scene->add_vertex(lower[0], lower[1], lower[2], 0, 0, colour);
            scene->add_vertex(upper[0], upper[1], upper[2], 0, 0, colour);
        }
    }
    scene->end_object();
    // The vertex on the equator facing the camera has its normal outwards.
    MeshVertex const& facing = frame0(9).raw[1 + (bands / 2) * (2 * (segments + 1) + 1)];
    ASSERT_NEAR(facing.z, 1.3f, 1e-5f);
    EXPECT_GT(facing.nz, 0.99f);

    // Light from the upper left front, 12 long so intensities span the
    // whole range the lit colour rule clamps to.
    g_swr.lighting = 1;
    g_swr.light_dir[0] = -5 * 65536;
    g_swr.light_dir[1] = 6 << 16;
    g_swr.light_dir[2] = 9 << 16;
    look_from_front(scene, 5);
    scene->draw_object(9, 0);
    expect_golden("sphere");
}

} // namespace
