// The front layer end to end: state setters, display lists and vertex
// arrays, the 2D layer's textured quads and polygons, and a depth-tested
// cube through display lists, swr_perspective and swr_look_at.
#include <gtest/gtest.h>

#include <vector>

#include "render/swr.h"
#include "render/swr_state.h"
#include "render_fixture.h"

namespace {

class SwrPipeline : public RenderTest {
protected:
    // The 2D polygon path: x, y, u, v, r, g, b, a per vertex.
    void polygon(std::vector<float> const& data, int textured)
    {
        swr_draw_vertex_array(6, static_cast<int32_t>(data.size() / 8), data.data(), 0, 0, textured, 1, 1);
    }
    // The textured sprite quads: x, y, u, v per vertex.
    void sprite_quad(std::vector<float> const& data) { swr_draw_vertex_array(6, 4, data.data(), 0, 0, 1, 0, 0); }
};

TEST_F(SwrPipeline, CullFaceCodes)
{
    struct Case {
        int32_t code, mode;
    };
    for (Case const& c : { Case { 1028, 2 }, Case { 1029, 1 }, Case { 0, 0 }, Case { 1027, 0 }, Case { -1, 0 } }) {
        swr_set_cull_face(c.code);
        EXPECT_EQ(g_swr.geometry.cull_mode, c.mode) << c.code;
    }
}

TEST_F(SwrPipeline, DepthTestFlag)
{
    swr_set_depth_test(5);
    EXPECT_EQ(swr_get_depth_test(), 1);
    swr_set_depth_test(0);
    EXPECT_EQ(swr_get_depth_test(), 0);
}

TEST_F(SwrPipeline, ViewportAndClipRectangle)
{
    auto const& r = g_swr.rasterizer;
    swr_set_viewport(-10, 20, 100, 50);
    EXPECT_EQ(r.clip_x0, 0);
    EXPECT_EQ(r.clip_y0, 20);
    EXPECT_EQ(r.clip_x1, 90);
    EXPECT_EQ(r.clip_y1, 70);
    EXPECT_EQ(g_swr.geometry.centre_x, 40 << 16); // the viewport itself is kept
    EXPECT_EQ(g_swr.geometry.half_width, 50);
    swr_set_viewport(-200, 0, 100, 240);
    EXPECT_EQ(r.clip_x0, 0);
    EXPECT_EQ(r.clip_x1, 0);
    swr_set_viewport(300, 200, 100, 100); // bounded by the 320 x 240 target
    EXPECT_EQ(r.clip_x1, 320);
    EXPECT_EQ(r.clip_y1, 240);
    g_swr.rasterizer.set_clip_rect(-5, -5, 10, 10);
    EXPECT_EQ(r.clip_x0, 0);
    EXPECT_EQ(r.clip_y0, 0);
    EXPECT_EQ(r.clip_x1, 5);
    EXPECT_EQ(r.clip_y1, 5);
}

TEST_F(SwrPipeline, TargetBindingResetsTheFrontLayer)
{
    swr_set_texture_key(0x1234, 0);
    swr_set_depth_test(1);
    int32_t const first = swr_gen_lists(4);
    swr_begin_list(first + 2);
    swr_init_target(colour.data(), depth.data(), frame_width, frame_height);
    EXPECT_EQ(g_swr.texture_key, 0xF810);
    EXPECT_EQ(g_swr.key_enabled, 1);
    EXPECT_EQ(g_swr.depth_test, 0);
    EXPECT_EQ(g_swr.current_list, -1);
    EXPECT_EQ(g_swr.rasterizer.perspective, 0);
    // The lists are gone, and their names with them: numbering goes on.
    EXPECT_EQ(g_swr.lists.count, 0);
    EXPECT_EQ(swr_list(first + 3), nullptr);
    EXPECT_EQ(swr_gen_lists(1), first + 4);
    uint16_t texel = 0;
    swr_set_texture_key(0x0001, 1);
    swr_bind_texture(&texel, 1, 1);
    EXPECT_EQ(g_swr.texture_key, 0x0001); // binding alone keeps the key
}

TEST_F(SwrPipeline, MemoryFunctions)
{
    mem_delete_array(nullptr);
    EXPECT_EQ(mem_new_array(-1), nullptr);
    auto* p = static_cast<unsigned char*>(mem_new_array_zeroed(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p[i], 0);
    mem_delete_array(p);
    EXPECT_EQ(swr_target_created_hook(nullptr), nullptr);
}

TEST_F(SwrPipeline, NothingIsDrawnBeforeATargetIsBound)
{
    swr_init_target(nullptr, nullptr, 0, 0);
    swr_set_viewport(0, 0, 320, 240);
    EXPECT_EQ(g_swr.rasterizer.clip_x1, 0);
    polygon({ 0, 0, 0, 0, 1, 1, 1, 1, 0, 240, 0, 0, 1, 1, 1, 1, 320, 240, 0, 0, 1, 1, 1, 1 }, 0);
    swr_init_target(colour.data(), depth.data(), frame_width, frame_height);
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(SwrPipeline, RasterizerWithoutMembersDrawsNothing)
{
    swr::RasterizerSubdivAffine fresh;
    swr::ClipVertex const v = screen_vertex(0, 0);
    fresh.draw_triangle(&v, &v, &v);
    fresh.draw_line(&v, &v);
    fresh.draw_point(&v);
    EXPECT_EQ(fresh.varying_count(), 0);
    EXPECT_EQ(fresh.perspective, 1);
}

TEST_F(SwrPipeline, GenListsGrowsTheTable)
{
    // Names go on from those of earlier targets; the table starts empty.
    int32_t const first = swr_gen_lists(0);
    EXPECT_EQ(g_swr.lists.count, 0);
    EXPECT_EQ(g_swr.lists.capacity, 512);
    EXPECT_EQ(swr_gen_lists(3), first);
    EXPECT_EQ(swr_gen_lists(2), first + 3);
    EXPECT_EQ(g_swr.lists.count, 5);
    // A negative count hands out nothing and takes no name back.
    EXPECT_EQ(swr_gen_lists(-3), first + 5);
    EXPECT_EQ(g_swr.lists.count, 5);
    float const triangle[] = { 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0 };
    swr_begin_list(first + 1);
    swr_draw_vertex_array(4, 3, triangle, 0, 0, 0, 0, 0);
    swr_end_list(0);
    BatchVertex const* recorded = swr_list(first + 1)->vertices.data;
    EXPECT_EQ(swr_gen_lists(600), first + 5);
    EXPECT_EQ(g_swr.lists.capacity, 128 * (605 / 128 + 1));
    // Growing the table moves each list as it stands: the recorded one keeps
    // its storage, the empty ones get none.
    EXPECT_EQ(swr_list(first + 1)->vertices.data, recorded);
    EXPECT_EQ(swr_list(first + 1)->vertices.count, 3);
    EXPECT_EQ(swr_list(first + 2)->vertices.capacity, 0);
    EXPECT_EQ(swr_list(first + 600)->indices.capacity, 0);
}

std::vector<int32_t> recorded_indices(int32_t mode, int32_t count)
{
    std::vector<float> data(static_cast<size_t>(count) * 4, 0.0f);
    int32_t const list = swr_gen_lists(1);
    swr_begin_list(list);
    swr_draw_vertex_array(mode, count, data.data(), 0, 0, 0, 0, 0);
    swr_end_list(0);
    DisplayList const& l = *swr_list(list);
    return { l.indices.data, l.indices.data + l.indices.count };
}

TEST_F(SwrPipeline, IndexRulesOfThePrimitiveModes)
{
    using V = std::vector<int32_t>;
    EXPECT_EQ(recorded_indices(4, 5), (V { 0, 1, 2 }));
    EXPECT_EQ(recorded_indices(6, 4), (V { 0, 1, 2, 0, 2, 3 }));
    EXPECT_EQ(recorded_indices(6, 2), V {});
    EXPECT_EQ(recorded_indices(5, 5), (V { 0, 1, 2, 2, 1, 3, 2, 3, 4 }));
    EXPECT_EQ(recorded_indices(7, 6), V {});
}

TEST_F(SwrPipeline, VertexLayoutAndRecording)
{
    int32_t const list = swr_gen_lists(1);
    swr_begin_list(list);
    // Normals without z: x, y, nx, ny, u, v, then four colour floats that
    // are skipped because has_colour is 0.
    float const first[] = { 1, 2, 0.5f, 0.25f, 0.75f, 0.125f, 9, 9, 9, 9 };
    swr_draw_vertex_array(4, 1, first, 0, 1, 1, 0, 1);
    DisplayList const& l = *swr_list(list);
    ASSERT_EQ(l.vertices.count, 1);
    BatchVertex const& v = l.vertices[0];
    EXPECT_EQ(v.x, 65536);
    EXPECT_EQ(v.y, 131072);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.nx, 32768);
    EXPECT_EQ(v.ny, 16384);
    EXPECT_EQ(v.u, 49152);
    EXPECT_EQ(v.v, 8192);
    EXPECT_EQ(v.r, 65536);
    EXPECT_EQ(v.g, 65536);
    EXPECT_EQ(v.b, 65536);
    EXPECT_EQ(l.has_normals, 1);
    // A second array into the same list replaces the first.
    float const second[] = { 0, 0, 3, 0, 0, 0.5f, 0.25f, 0, 1 };
    swr_draw_vertex_array(4, 1, second, 1, 0, 0, 1, 0);
    swr_end_list(0);
    ASSERT_EQ(l.vertices.count, 1);
    EXPECT_EQ(l.vertices[0].z, 3 * 65536);
    EXPECT_EQ(l.vertices[0].r, 32768);
    EXPECT_EQ(l.vertices[0].g, 16384);
    EXPECT_EQ(l.vertices[0].b, 0);
    EXPECT_EQ(l.has_normals, 0);
    EXPECT_EQ(l.has_colour, 1);
    swr_call_lists(list, 0); // draws nothing
    swr_call_lists(-3, 2);   // numbers never handed out draw nothing
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(SwrPipeline, FullScreenQuadCoversEveryPixelOnce)
{
    // Counter-clockwise on the screen, as the 2D view's culling wants.
    std::vector<float> const quad = { 0, 0, 0, 0, 0, 240, 0, 0, 320, 240, 0, 0, 320, 0, 0, 0 };
    swr_draw_vertex_array(6, 4, quad.data(), 0, 0, 0, 0, 0);
    EXPECT_EQ(count_equal(0xFFFF), 76800);
    // Each of its two triangles alone: together exactly the screen, no
    // pixel twice.
    std::vector<uint8_t> hits(colour.size(), 0);
    for (int t = 0; t < 2; ++t) {
        colour.assign(colour.size(), background_colour);
        std::vector<float> tri = { quad[0], quad[1], 0, 0 };
        tri.insert(tri.end(), quad.begin() + 4 + 4 * t, quad.begin() + 12 + 4 * t);
        swr_draw_vertex_array(4, 3, tri.data(), 0, 0, 0, 0, 0);
        for (size_t i = 0; i < colour.size(); ++i)
            hits[i] += colour[i] == 0xFFFF;
    }
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i], 1) << "pixel " << i % frame_width << "," << i / frame_width;
    // Clockwise on the screen: culled by the 2D view.
    colour.assign(colour.size(), background_colour);
    std::vector<float> const clockwise = { 0, 0, 0, 0, 320, 0, 0, 0, 320, 240, 0, 0, 0, 240, 0, 0 };
    swr_draw_vertex_array(6, 4, clockwise.data(), 0, 0, 0, 0, 0);
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(SwrPipeline, ColouredPolygon)
{
    // A rectangle 20..52 x 10..26 at half grey: the 2D mapping puts its far
    // edges a little short of 52 and 26, so columns 20..51 and rows 10..25.
    polygon({ 20, 10, 0, 0, .5f, .5f, .5f, 1, 20, 26, 0, 0, .5f, .5f, .5f, 1,
              52, 26, 0, 0, .5f, .5f, .5f, 1, 52, 10, 0, 0, .5f, .5f, .5f, 1 },
            0);
    EXPECT_EQ(count_equal(0x7BEF), 32 * 16);
    EXPECT_EQ(pixel(20, 10), 0x7BEF);
    EXPECT_EQ(pixel(51, 25), 0x7BEF);
    EXPECT_EQ(pixel(52, 25), background_colour);
    EXPECT_EQ(pixel(51, 26), background_colour);
}

TEST_F(SwrPipeline, TexturedSpriteQuadWithKey)
{
    // 4 x 2 texture. Column = (3 * frac(u)) >> 16, row = 1 - (frac(v) >> 16)
    // = 1: only the stored row 1 and columns 0..2 are ever sampled. u runs
    // 0..1 over 16 screen pixels (slightly fewer after the 2D mapping), so
    // columns 0..5 sample texel 0, 6..10 texel 1 (the key) and 11..15
    // texel 2.
    uint16_t const texture[8] = { 0x1111, 0x2222, 0x3333, 0x4444, 0xAAAA, 0xF810, 0xCCCC, 0xDDDD };
    swr_bind_texture(texture, 4, 2);
    swr_set_texture_key(0xF810, 1);
    sprite_quad({ 0, 0, 0, 0, 0, 8, 0, 1, 16, 8, 1, 1, 16, 0, 1, 0 });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint16_t const want = x <= 5 ? 0xAAAA : x <= 10 ? background_colour : 0xCCCC;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(count_not(background_colour), 8 * 11);
    // With no texture bound the same quad is drawn untextured, white.
    swr_bind_texture(nullptr, 0, 0);
    sprite_quad({ 0, 0, 0, 0, 0, 8, 0, 1, 16, 8, 1, 1, 16, 0, 1, 0 });
    EXPECT_EQ(count_equal(0xFFFF), 16 * 8);
}

TEST_F(SwrPipeline, TexturedColouredPolygon)
{
    uint16_t const texture[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    swr_bind_texture(texture, 2, 2);
    polygon({ 0, 0, 0, 0, .5f, .5f, .5f, 1, 0, 8, 0, 1, .5f, .5f, .5f, 1, 8, 8, 1, 1, .5f, .5f, .5f, 1 }, 1);
    // White texel at half colour: (15, 31, 15).
    EXPECT_EQ(pixel(0, 1), 0x7BEF);
    EXPECT_EQ(pixel(1, 6), 0x7BEF);
    EXPECT_EQ(pixel(0, 0), background_colour); // row 0 ends on the right edge at x = 0
    EXPECT_EQ(g_swr.rasterizer.varying_count(), 5);
}

// A unit cube with one colour per face, recorded into display lists (one
// per face pair), seen from (3, 2, 4) at the origin, depth-tested.
void record_cube(int32_t first)
{
    struct Face {
        float corner[4][3];
        float r, g, b;
    };
    Face const faces[6] = {
        { { { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } }, 1, 0, 0 },     // +z red
        { { { 1, -1, -1 }, { -1, -1, -1 }, { -1, 1, -1 }, { 1, 1, -1 } }, 0, 1, 0 }, // -z green
        { { { 1, -1, 1 }, { 1, -1, -1 }, { 1, 1, -1 }, { 1, 1, 1 } }, 0, 0, 1 },     // +x blue
        { { { -1, -1, -1 }, { -1, -1, 1 }, { -1, 1, 1 }, { -1, 1, -1 } }, 1, 1, 0 }, // -x yellow
        { { { -1, 1, 1 }, { 1, 1, 1 }, { 1, 1, -1 }, { -1, 1, -1 } }, 0, 1, 1 },     // +y cyan
        { { { -1, -1, -1 }, { 1, -1, -1 }, { 1, -1, 1 }, { -1, -1, 1 } }, 1, 0, 1 }, // -y magenta
    };
    for (int list = 0; list < 3; ++list) {
        std::vector<float> data;
        for (int f = 2 * list; f < 2 * list + 2; ++f) {
            Face const& face = faces[f];
            for (int k : { 0, 1, 2, 0, 2, 3 }) {
                data.insert(data.end(), face.corner[k], face.corner[k] + 3);
                data.insert(data.end(), { 0, 0, face.r, face.g, face.b, 1 });
            }
        }
        swr_begin_list(first + list);
        swr_draw_vertex_array(4, 12, data.data(), 1, 0, 0, 1, 0);
        swr_end_list(0);
    }
}

TEST_F(SwrPipeline, DepthTestedCubeThroughDisplayLists)
{
    int32_t const first = swr_gen_lists(3);
    record_cube(first);
    swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    swr_look_at(3, 2, 4, 0, 0, 0, 0, 1, 0);
    swr_set_cull_face(0);
    swr_set_depth_test(1);
    // Far faces first: the depth test alone must hide them.
    swr_call_lists(first, 3);
    save_png("cube");
    // Looked at: the red +z, blue +x and cyan +y faces meet at the corner
    // nearest the eye, near the screen centre. The far faces show only
    // where a depth ties with the near face's along the silhouette.
    int const hidden = count_equal(0x07E0) + count_equal(0xFFE0) + count_equal(0xF81F);
    EXPECT_LE(hidden, 4);
    EXPECT_GT(count_equal(0xF800), 3000);
    EXPECT_GT(count_equal(0x001F), 3000);
    EXPECT_GT(count_equal(0x07FF), 1000);
    EXPECT_EQ(pixel(160, 120), 0xF800);
    EXPECT_EQ(checksum(), 633827795u);
}

} // namespace
