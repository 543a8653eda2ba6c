// The drawing commands on the graphics context: viewport, pixels,
// rectangles, reads, alpha modes, backgrounds, polygons and off-screen
// targets, on a 320 x 240 back buffer.
#include "app/app.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/context/polygon.h"
#include "tests/gfx2d/gfx2d_test_support.h"

#include <memory>
#include <set>

namespace {

// The 16-bit key value. The transparent colour 0x8000FF set in SetUp turns into K when drawn, as
// the off-screen test shows.
constexpr uint16_t K = 0xF810;

// One context serves the whole suite, and each test resets the state it touches.
class ContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = new OpenGLHalcyon; }
    static void TearDownTestSuite()
    {
        delete context;
        context = nullptr;
    }
    // Each test gets a zeroed 320 x 240 back buffer, the whole-screen viewport, 0x8000FF as the
    // transparent colour and the plain store mode.
    void SetUp() override
    {
        reset_back_buffer(320, 240);
        gfx_context = context;
        context->set_viewport(0, 0, 0, 0);
        context->set_transparent_colour(0x8000FF);
        gfx_set_alpha_mode(0);
    }
    void TearDown() override
    {
        gfx_set_alpha_mode(0);
        // gfx_context is global, so it is cleared after every test, before the suite deletes the
        // context.
        gfx_context = nullptr;
    }
    static OpenGLHalcyon* context;
};

OpenGLHalcyon* ContextTest::context = nullptr;

TEST_F(ContextTest, ViewportKeepsTheCallersCornerAndShiftsTheBufferOrigin)
{
    struct Case {
        int x, y, w, h;
        int sx, sy, sw, sh; // ScreenInfo viewport
        int ox, oy, vw, vh; // back buffer origin and size
    };
    // A width or height of 0 or less means the whole 320 x 240 screen. The reported viewport keeps
    // the caller's corner, while the buffer origin is clamped into the buffer and the size is cut
    // to what fits: 300, 230 with 100 x 100 leaves 20 x 10, and -10, -10 gives origin 0, 0 with
    // the full 100 x 100.
    Case const cases[] = {
        { 10, 20, 0, 50, 10, 20, 320, 240, 10, 20, 310, 220 },
        { -10, -10, 100, 100, -10, -10, 100, 100, 0, 0, 100, 100 },
        { 300, 230, 100, 100, 300, 230, 100, 100, 300, 230, 20, 10 },
        { 0, 0, 0, 0, 0, 0, 320, 240, 0, 0, 320, 240 },
        { 5, 6, 7, -1, 5, 6, 320, 240, 5, 6, 315, 234 },
    };
    for (Case const& c : cases) {
        gfx_set_viewport(c.x, c.y, c.w, c.h);
        int32_t x, y, w, h;
        gfx_get_viewport_int(x, y, w, h);
        EXPECT_EQ((std::vector<int> { x, y, w, h }), (std::vector<int> { c.sx, c.sy, c.sw, c.sh }))
            << c.x << "," << c.y;
        RenderTarget const& t = gfx_render_target;
        EXPECT_EQ((std::vector<int> { t.origin_x, t.origin_y, t.viewport_width, t.viewport_height }),
                  (std::vector<int> { c.ox, c.oy, c.vw, c.vh }))
            << c.x << "," << c.y;
    }
    // The float getter reports the same full width after the last case.
    float fx, fy, fw, fh;
    gfx_get_viewport(fx, fy, fw, fh);
    EXPECT_EQ(fw, 320.0f);
}

TEST_F(ContextTest, PixelsClipToTheBufferRectanglesToTheViewport)
{
    // Pixel coordinates are shifted by the viewport's x, so x -1 lands in column 4, left of the
    // viewport.
    gfx_set_viewport(5, 0, 10, 10);
    gfx_set_pixel(-1, 0, 0xFFFFFF); // column 4: outside the viewport, inside the buffer
    EXPECT_EQ(pixel_at(4, 0), 0xFFFF);
    gfx_set_pixel(-6, 0, 0xFFFFFF);  // column -1: nothing
    gfx_set_pixel(315, 0, 0xFFFFFF); // column 320: nothing
    // Reads widen the 5-6-5 pixel back, so 0xFFFF reads as 0x00F8FCF8; a read outside the buffer
    // gives 0.
    EXPECT_EQ(gfx_get_pixel(-1, 0), 0x00F8FCF8);
    EXPECT_EQ(gfx_get_pixel(-6, 0), 0);
    EXPECT_EQ(gfx_get_pixel(0, 240), 0);
    // Colours are 0xBBGGRR, so 0x0000FF is red and is stored as 0xF800. The line is shifted by the
    // viewport and clipped only to the buffer.
    gfx_draw_line(-5, 1, 0, 1, 0x0000FF); // columns 0..5 of the buffer
    EXPECT_EQ(pixel_at(0, 1), 0xF800);
    EXPECT_EQ(pixel_at(5, 1), 0xF800);
    EXPECT_EQ(pixel_at(6, 1), 0);

    gfx_set_viewport(0, 0, 0, 0);
    reset_back_buffer(320, 240);
    // A negative width or height reaches back from the corner: 10, 10 with -5 x -5 fills columns
    // and rows 6 to 10, five of each.
    gfx_fill_rect(10, 10, -5, -5, 0xFFFFFF); // includes column and row 10
    std::set<std::pair<int, int>> filled;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (pixel_at(x, y))
                filled.insert({ x, y });
    std::set<std::pair<int, int>> expected;
    for (int y = 6; y <= 10; ++y)
        for (int x = 6; x <= 10; ++x)
            expected.insert({ x, y });
    EXPECT_EQ(filled, expected);
    reset_back_buffer(320, 240);
    // A zero width draws nothing.
    gfx_fill_rect(10, 10, 0, 5, 0xFFFFFF);
    EXPECT_EQ(back_buffer_pixels(), std::vector<uint16_t>(320 * 240, 0));
}

TEST_F(ContextTest, AlphaModeWeightsAndPolygonAlphaFactor)
{
    struct Case {
        float a;
        int32_t alpha;
        PixelOperator op;
        float factor;
    };
    // The sign picks the operator: positive is additive, negative is translucent and zero is
    // store. The magnitude times 255 becomes alpha, truncated (-0.5 gives -127); a small value
    // such as 0.001 still gives 1, and 2.0 saturates at 255. alpha_factor is the magnitude capped
    // at 1.
    Case const cases[] = {
        { -0.5f, -127, &RenderTarget::op_translucent, 0.5f },
        { 2.0f, 255, &RenderTarget::op_additive, 1.0f },
        { 0.001f, 1, &RenderTarget::op_additive, 0.001f },
        { -1.0f, -255, &RenderTarget::op_translucent, 1.0f },
        { -0.001f, -1, &RenderTarget::op_translucent, 0.001f },
        { 200.0f, 1, &RenderTarget::op_additive, 1.0f }, // 51000 wraps to -14536 in 16 bits
        { 1e20f, 1, &RenderTarget::op_additive, 1.0f },  // saturates, then wraps to -1
        { 0.0f, 0, &RenderTarget::op_store, 1.0f },
    };
    for (Case const& c : cases) {
        gfx_set_alpha_mode(c.a);
        EXPECT_EQ(gfx_render_target.alpha, c.alpha) << c.a;
        EXPECT_EQ(gfx_render_target.pixel_operator, c.op) << c.a;
        EXPECT_EQ(context->alpha_factor, c.factor) << c.a;
    }
}

TEST_F(ContextTest, TranslucentRectangleOverWhite)
{
    // Black contributes nothing, so only white's 129/256 share remains.
    reset_back_buffer(320, 240, 0xFFFF);
    gfx_set_alpha_mode(-0.5f); // alpha -127: source 127/256, destination 129/256
    gfx_fill_rect(0, 0, 1, 1, 0x000000);
    // red 0xF800 * 129 >> 8 = 0x7CF8 -> 0x7800; green 0x7E0 * 129 >> 8 = 0x3F7 -> 0x3E0; blue 0xF
    EXPECT_EQ(pixel_at(0, 0), 0x7BEF);
}

TEST_F(ContextTest, BackgroundCommands)
{
    reset_back_buffer(320, 240, 0x1234);
    // The copy is unkeyed and goes to extra image 0, which draw_extra_image(0) puts back on
    // screen.
    gfx_screen_to_background();
    Image& background = context->extra_images[0];
    ASSERT_EQ(background.width, 320);
    ASSERT_NE(background.pixels, nullptr);
    EXPECT_EQ(background.pixels[0], 0x1234);
    EXPECT_EQ(background.has_key, 0);
    reset_back_buffer(320, 240);
    context->draw_extra_image(0);
    EXPECT_EQ(pixel_at(319, 239), 0x1234);
    // Indices 8 and -1 are outside the extra-image table and change nothing.
    context->draw_extra_image(8); // outside the table: ignored
    context->free_extra_image(-1);
    // Dropping the background frees its pixels and leaves the screen pixel black again.
    gfx_drop_background();
    EXPECT_EQ(background.pixels, nullptr);
    EXPECT_EQ(pixel_at(319, 239), 0);
}

TEST_F(ContextTest, PolygonVerticesCarryTextureCoordinatesColourAndAlpha)
{
    // Sprite 7: a 6 x 5 picture in an 8 x 8 texture.
    ASSERT_TRUE(context->sprites[7].allocate(8, 8));
    context->sprite_info[7].stored_width = 8;
    context->sprite_info[7].stored_height = 8;
    context->sprite_info[7].logical_width = 6;
    context->sprite_info[7].logical_height = 5;
    gfx_set_alpha_mode(-0.25f);
    // Beginning a polygon reserves room for at least 512 vertices and remembers the texture
    // sprite.
    gfx_poly_begin(7);
    EXPECT_GE(gfx_polygon_buffer.vertices.capacity, 512);
    EXPECT_EQ(gfx_polygon_buffer.texture_sprite, 7);
    // u is the texel column over the stored width, 2 / 8 = 0.25. v counts up from the logical
    // bottom, so 1 becomes (5 - 1) / 8 and 5 becomes 0. Colour bytes are read low as red and high
    // as blue, each over 255, and alpha is the alpha factor, 0.25 here.
    gfx_poly_vertex(10, 20, 2, 1, 0x804020);
    gfx_poly_vertex(-3, 4, 6, 5, 0x8000FF); // the transparent colour: alpha 0
    ASSERT_EQ(gfx_polygon_buffer.vertices.count, 2);
    PolygonVertex const& a = gfx_polygon_buffer.vertices[0];
    EXPECT_EQ(a.x, 10.0f);
    EXPECT_EQ(a.y, 20.0f);
    EXPECT_EQ(a.u, 0.25f);
    EXPECT_EQ(a.v, 0.5f); // (5 - 1) / 8
    EXPECT_EQ(a.r, static_cast<float>(0x20 / 255.0));
    EXPECT_EQ(a.g, static_cast<float>(0x40 / 255.0));
    EXPECT_EQ(a.b, static_cast<float>(0x80 / 255.0));
    EXPECT_EQ(a.a, 0.25f);
    PolygonVertex const& b = gfx_polygon_buffer.vertices[1];
    EXPECT_EQ(b.u, 0.75f);
    EXPECT_EQ(b.v, 0.0f);
    EXPECT_EQ(b.a, 0.0f);
    // A new begin empties the buffer, and with no texture (-1) u stays 0.
    gfx_poly_begin(-1);
    EXPECT_EQ(gfx_polygon_buffer.vertices.count, 0);
    gfx_poly_vertex(1, 1, 5, 5, 0);
    EXPECT_EQ(gfx_polygon_buffer.vertices[0].u, 0.0f);
    context->sprites[7].clear();
}

TEST_F(ContextTest, PolygonsDrawCounterClockwiseTrianglesOnly)
{
    // Counter-clockwise on the screen (y down): (10,10), (10,30), (30,10).
    gfx_poly_begin(-1);
    // Winding decides whether a triangle is drawn. The counter-clockwise one fills about half its
    // 20 x 20 box, and the clockwise one below draws nothing, as does an empty vertex list.
    gfx_poly_vertex(10, 10, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(10, 30, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(30, 10, 0, 0, 0xFFFFFF);
    gfx_poly_end();
    int drawn = 0;
    for (uint16_t p : back_buffer_pixels())
        drawn += p != 0;
    EXPECT_GT(drawn, 150); // about half of a 20 x 20 square
    EXPECT_NE(pixel_at(12, 12), 0);
    // (28, 28) lies beyond the edge from (10, 30) to (30, 10).
    EXPECT_EQ(pixel_at(28, 28), 0);
    reset_back_buffer(320, 240);
    gfx_poly_begin(-1);
    gfx_poly_vertex(10, 10, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(30, 10, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(10, 30, 0, 0, 0xFFFFFF);
    gfx_poly_end();
    EXPECT_EQ(back_buffer_pixels(), std::vector<uint16_t>(320 * 240, 0));
    gfx_poly_begin(-1);
    gfx_poly_end(); // no vertices: nothing
    EXPECT_EQ(back_buffer_pixels(), std::vector<uint16_t>(320 * 240, 0));
}

TEST_F(ContextTest, PolygonsUseTheCallersViewportCornerTexturesAndKeys)
{
    // The rendering layer keeps the viewport's -10: a vertex at (0, 0) lands
    // at column -10, while a pixel at (0, 0) lands at column 0.
    gfx_set_viewport(-10, -10, 100, 100);
    gfx_poly_begin(-1);
    gfx_poly_vertex(0, 0, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(0, 30, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(30, 0, 0, 0, 0xFFFFFF);
    gfx_poly_end();
    EXPECT_NE(pixel_at(2, 2), 0);
    EXPECT_EQ(pixel_at(17, 2), 0); // inside (0,0)-(30,0)-(0,30), outside it shifted by -10
    gfx_set_viewport(0, 0, 0, 0);
    reset_back_buffer(320, 240);

    // An 8 x 8 texture whose left half is key: the quad shows only the right.
    Image& texture = context->sprites[9];
    ASSERT_TRUE(texture.allocate(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.pixels[y * 8 + x] = x < 4 ? K : 0x07E0;
    std::fill_n(texture.row_key_flags, 8, uint8_t { 1 });
    texture.has_key = 1;
    SpriteInfo& info = context->sprite_info[9];
    info.stored_width = info.stored_height = info.logical_width = info.logical_height = 8;
    // The quad maps u 0 to 8 across 64 pixels, so column 8 samples a key texel and column 56 a
    // 0x07E0 one.
    gfx_poly_begin(9);
    gfx_poly_vertex(0, 0, 0, 0, 0xFFFFFF);
    gfx_poly_vertex(0, 64, 0, 8, 0xFFFFFF);
    gfx_poly_vertex(64, 64, 8, 8, 0xFFFFFF);
    gfx_poly_vertex(64, 0, 8, 0, 0xFFFFFF);
    gfx_poly_end();
    EXPECT_EQ(pixel_at(8, 32), 0); // key texels are not drawn
    EXPECT_NE(pixel_at(56, 32), 0);
    gfx_poly_end(); // the vertices stay: drawing again draws the same
    EXPECT_EQ(pixel_at(8, 32), 0);
    // Emptying slot 9 frees its texture so later tests start without it.
    context->empty_sprite_slot(9);
    gfx_poly_begin(-1);
}

TEST_F(ContextTest, OffscreenTargetBecomesASpriteAndTheScreenComesBack)
{
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            pixel_at(x, y) = static_cast<uint16_t>(0x0100 + x);
    pixel_at(50, 1) = K; // a transparent-coloured pixel under the target
    // Slot 5 becomes a keyed texture rounded up to 128 x 4 and filled with K, with logical size
    // 100 x 3.
    gfx_create_offscreen(0, 5, 100, 3);
    Image const& sprite = context->sprites[5];
    ASSERT_EQ(sprite.width, 128);
    ASSERT_EQ(sprite.height, 4);
    EXPECT_EQ(sprite.has_key, 1);
    EXPECT_EQ(sprite.pixels[0], K);
    EXPECT_EQ(context->sprite_info[5].logical_width, 100);
    EXPECT_EQ(context->sprite_info[5].logical_height, 3);
    gfx_create_offscreen(32, 6, 10, 10); // outside the slot table: nothing
    EXPECT_EQ(context->sprites[6].pixels, nullptr);

    // Using the target swaps it into the back buffer. The viewport becomes 100 wide and the
    // top-left shows the target's K, while column 100 still holds the screen.
    gfx_use_offscreen(0);
    EXPECT_EQ(gfx_render_target.viewport_width, 100);
    EXPECT_EQ(pixel_at(0, 0), K);              // the target starts transparent
    gfx_fill_rect(0, 0, 1000, 1000, 0x0000FF); // clipped to the 100 x 3 target
    // Filling with the transparent colour writes K, so that pixel of the sprite becomes
    // transparent.
    gfx_fill_rect(2, 1, 1, 1, 0x8000FF);
    EXPECT_EQ(pixel_at(100, 0), 0x0100 + 100);
    // Switching back trims the sprite to its logical 100 x 3, stored size included. It keeps the
    // red fill and the K pixel, restores the screen, and resets the viewport and the current slot.
    gfx_use_offscreen(-1);

    ASSERT_EQ(sprite.width, 100);
    ASSERT_EQ(sprite.height, 3);
    EXPECT_EQ(context->sprite_info[5].stored_width, 100);
    EXPECT_EQ(sprite.pixels[0], 0xF800);
    EXPECT_EQ(sprite.pixels[100 + 2], K);
    EXPECT_EQ(sprite.has_key, 1);
    EXPECT_EQ(pixel_at(0, 0), 0x0100); // the screen drawn back
    EXPECT_EQ(pixel_at(99, 2), 0x0100 + 99);
    EXPECT_EQ(pixel_at(50, 1), 0); // its transparent-coloured pixel stays black
    EXPECT_EQ(gfx_render_target.viewport_width, 320);
    EXPECT_EQ(context->current_offscreen_slot, -1);
    // Slot 65503 is beyond the table and is ignored.
    context->empty_sprite_slot(5);
    context->empty_sprite_slot(65503);
}

// Out-of-range slot numbers are ignored by every sprite call, and grab_sprite returns 0 for them.
// The no-op commands return their argument.
TEST_F(ContextTest, SlotNumbersOutsideTheTablesAreIgnored)
{
    context->bind_sprite_texture(65536);
    context->draw_sprite(-1, 0, 0);
    context->draw_sprite(70000, 0, 0);
    EXPECT_EQ(context->grab_sprite(65536, 0, 0, 4, 4), 0);
    context->grab_screen(8);
    gfx_use_offscreen(40);
    EXPECT_EQ(context->current_offscreen_slot, -1);
    EXPECT_EQ(gfx_noop_command(17), 17);
    EXPECT_EQ(context->ignored_switch(3), 3);
}

} // namespace
