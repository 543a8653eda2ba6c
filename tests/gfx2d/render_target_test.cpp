// The back buffer: colour conversion, alpha modes and the three pixel
// operators worked by hand, rectangle and line clipping, depth clear, present.
#include "gfx2d/colour.h"
#include "gfx2d/render_target.h"
#include "gfx2d_test_support.h"

#include <SDL.h>

#include <cstring>
#include <set>
#include <utility>

namespace {

using Points = std::set<std::pair<int, int>>;

// Every pixel that is not 0, as (column, row).
Points drawn_pixels()
{
    Points out;
    for (int y = 0; y < gfx_render_target.height; ++y)
        for (int x = 0; x < gfx_render_target.width; ++x)
            if (pixel_at(x, y) != 0)
                out.insert({ x, y });
    return out;
}

Points rect_points(int x0, int y0, int x1, int y1) // inclusive
{
    Points out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({ x, y });
    return out;
}

TEST(Rgb565, CommandColourToRgb565AndBack)
{
    struct Case {
        uint32_t colour; // 0x00BBGGRR
        uint16_t rgb565;
        int32_t back;
    };
    Case const cases[] = {
        { 0x000000, 0x0000, 0x000000 }, { 0xFFFFFF, 0xFFFF, 0xF8FCF8 },
        { 0x0000FF, 0xF800, 0x0000F8 }, // red lives in the low byte
        { 0x00FF00, 0x07E0, 0x00FC00 }, { 0xFF0000, 0x001F, 0xF80000 },
        { 0x8000FF, 0xF810, 0x8000F8 },                                   // the default transparent colour
        { 0x070307, 0x0000, 0x000000 },                                   // below each channel's first step
        { 0x080408, 0x0821, 0x080408 },                                   // exactly one step of each
        { 0xF8FCF8, 0xFFFF, 0xF8FCF8 }, { 0xFF0000FF, 0xF800, 0x0000F8 }, // bits above the blue byte are ignored
    };
    for (Case const& c : cases) {
        EXPECT_EQ(gfx_colour_to_rgb565(c.colour), c.rgb565) << std::hex << c.colour;
        EXPECT_EQ(gfx_rgb565_to_colour(c.rgb565), c.back) << std::hex << c.colour;
    }
}

TEST(AlphaMode, NarrowsClampsAndPicksTheOperator)
{
    struct Case {
        int32_t a;
        int32_t alpha;
        PixelOperator op;
    };
    Case const cases[] = {
        { 0, 0, &RenderTarget::op_store },
        { 1, 1, &RenderTarget::op_additive },
        { -1, -1, &RenderTarget::op_translucent },
        { 255, 255, &RenderTarget::op_additive },
        { 256, 255, &RenderTarget::op_additive },
        { 300, 255, &RenderTarget::op_additive },
        { -255, -255, &RenderTarget::op_translucent },
        { -256, -255, &RenderTarget::op_translucent },
        { -300, -255, &RenderTarget::op_translucent },
        { 65536, 0, &RenderTarget::op_store },        // low 16 bits are 0
        { 65535, -1, &RenderTarget::op_translucent }, // 0xFFFF is -1 as int16
        { 32768, -255, &RenderTarget::op_translucent },
        { 65537, 1, &RenderTarget::op_additive },
    };
    RenderTarget& t = gfx_render_target;
    for (Case const& c : cases) {
        t.set_alpha_mode(c.a);
        EXPECT_EQ(t.alpha, c.alpha) << c.a;
        EXPECT_EQ(t.pixel_operator, c.op) << c.a;
    }
    t.set_alpha_mode(0);
}

// Each case worked channel by channel: red = s & 0xF800 etc., products of
// the masked channel shifted right by 8 on their own, then masked again.
TEST(PixelOperators, ExactArithmetic)
{
    struct Case {
        int32_t alpha;
        uint16_t destination;
        uint16_t source;
        uint16_t expected;
    };
    Case const cases[] = {
        { 0, 0x1234, 0xABCD, 0xABCD },
        // Translucent: n = -A on the source, m = 256 + A on the destination.
        { -128, 0xFFFF, 0x0000, 0x7BEF }, // 0x7800 | 0x03E0 | 0x000F
        { -128, 0x0000, 0xFFFF, 0x7BEF },
        { -255, 0x0000, 0xFFFF, 0xF7DE }, // 0xF708 & F800, 0x7DE & 7E0, 0x1E
        { -1, 0xFFFF, 0xFFFF, 0xFFDE },   // red 0xF8 + 0xF708; green 7 + 0x7D8 = 0x7DF -> 0x7C0
        { -1, 0x0000, 0xFFFF, 0x0000 },   // a weight of 1/256 drops every channel
        { -64, 0xF800, 0x001F, 0xB807 },  // red 0xF800*192>>8 = 0xBA00 -> 0xB800; blue 0x1F*64>>8 = 7
        // Additive: destination + (source * A >> 8), saturating per channel.
        { 255, 0x8000, 0xF800, 0xF800 },
        { 1, 0x0000, 0x001F, 0x0000 },
        { 128, 0x0841, 0xFFFF, 0x8430 }, // red 0x8400 & F800, green 0x430 & 7E0, blue 0x10
        { 255, 0x07E0, 0x07E0, 0x07E0 }, // green saturates without touching red
        { 255, 0x001F, 0x0001, 0x001F }, // 0x1F + 0 stays
        { 200, 0x0000, 0x0020, 0x0000 }, // 0x20 * 200 >> 8 = 0x19: below green's step
    };
    RenderTarget& t = gfx_render_target;
    for (Case const& c : cases) {
        t.set_alpha_mode(c.alpha);
        uint16_t d = c.destination;
        t.pixel_operator(&d, c.source);
        EXPECT_EQ(d, c.expected) << "alpha " << c.alpha << " d " << std::hex << c.destination << " s " << c.source;
    }
    t.set_alpha_mode(0);
}

TEST(FillRect, NormalisesAndClipsToTheViewport)
{
    struct Case {
        int vx, vy, vw, vh; // viewport origin and size
        int x, y, w, h;
        Points expected;
    };
    Case const cases[] = {
        { 0, 0, 16, 12, 10, 10, -5, -5, rect_points(5, 5, 9, 9) },
        { 0, 0, 16, 12, -3, 0, 10, 1, rect_points(0, 0, 6, 0) },
        { 0, 0, 16, 12, 16, 0, 5, 5, {} },
        { 0, 0, 16, 12, 14, 10, 5, 5, rect_points(14, 10, 15, 11) },
        { 0, 0, 16, 12, 3, 3, 0, 5, {} },
        { 2, 3, 5, 4, -1, -1, 3, 3, rect_points(2, 3, 3, 4) },
        { 2, 3, 5, 4, 3, 2, 10, 10, rect_points(5, 5, 6, 6) },
        { 2, 3, 5, 4, 5, 0, 1, 1, {} }, // at the viewport's right edge
        { 0, 0, 16, 12, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {} },
        { 0, 0, 16, 12, -2, -2, INT32_MAX, INT32_MAX, rect_points(0, 0, 15, 11) },
    };
    for (Case const& c : cases) {
        reset_back_buffer(16, 12);
        RenderTarget& t = gfx_render_target;
        t.origin_x = c.vx;
        t.origin_y = c.vy;
        t.viewport_width = c.vw;
        t.viewport_height = c.vh;
        t.fill_rect(c.x, c.y, c.w, c.h, 0x1234);
        EXPECT_EQ(drawn_pixels(), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(FillRect, GoesThroughTheOperatorWhenAlphaIsSet)
{
    reset_back_buffer(4, 1, 0xFFFF);
    gfx_render_target.set_alpha_mode(-128);
    gfx_render_target.fill_rect(1, 0, 2, 1, 0x0000);
    EXPECT_EQ(back_buffer_pixels(), (std::vector<uint16_t> { 0xFFFF, 0x7BEF, 0x7BEF, 0xFFFF }));
    gfx_render_target.set_alpha_mode(255);
    gfx_render_target.fill_rect(0, 0, 1, 1, 0xF800);
    EXPECT_EQ(pixel_at(0, 0), 0xFFFF);
    gfx_render_target.set_alpha_mode(0);
}

TEST(FillRect, NothingBeforeTheBufferExists)
{
    RenderTarget empty;
    empty.fill_rect(0, 0, 10, 10, 1); // no buffers: must not touch anything
    EXPECT_EQ(empty.colour_buffer, nullptr);
}

TEST(DrawLine, BresenhamStepsAndBufferClipping)
{
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    Case const cases[] = {
        { 0, 0, 4, 2, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 } } },
        // Drawn from the other end, an error of exactly 0 takes no minor step.
        { 4, 2, 0, 0, { { 4, 2 }, { 3, 2 }, { 2, 1 }, { 1, 1 }, { 0, 0 } } },
        { 0, 0, 2, 4, { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 }, { 2, 4 } } },
        { 3, 3, 3, 3, { { 3, 3 } } },
        { 2, 5, 2, 1, { { 2, 5 }, { 2, 4 }, { 2, 3 }, { 2, 2 }, { 2, 1 } } },
        { 0, 0, 3, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { -5, 0, 5, 0, rect_points(0, 0, 5, 0) },
        { 14, 11, 20, 11, rect_points(14, 11, 15, 11) },
    };
    for (Case const& c : cases) {
        reset_back_buffer(16, 12);
        gfx_render_target.draw_line(c.x1, c.y1, c.x2, c.y2, 0x07E0);
        EXPECT_EQ(drawn_pixels(), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(DrawLine, ClipsToTheBufferNotTheViewport)
{
    reset_back_buffer(16, 12);
    RenderTarget& t = gfx_render_target;
    t.origin_x = 2;
    t.origin_y = 2;
    t.viewport_width = 3;
    t.viewport_height = 3;
    t.draw_line(5, 5, 7, 5, 0x0001);
    t.draw_line(-4, -2, -2, -2, 0x0001); // lands at columns -2..0 of row 0
    EXPECT_EQ(drawn_pixels(), (Points { { 7, 7 }, { 8, 7 }, { 9, 7 }, { 0, 0 } }));
    EXPECT_EQ(t.read_pixel(5, 5), 0x0001);
    EXPECT_EQ(t.read_pixel(-3, 0), 0); // column -1
    EXPECT_EQ(t.read_pixel(14, 0), 0); // column 16
}

TEST(DepthBuffer, ClearedOnlyWhenDirty)
{
    reset_back_buffer(8, 4);
    RenderTarget& t = gfx_render_target;
    EXPECT_EQ(t.depth_dirty, 0);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(t.depth_buffer[i], 0x7F7F);
    t.depth_buffer[5] = 123;
    t.clear_depth();
    EXPECT_EQ(t.depth_buffer[5], 123);
    t.depth_dirty = 1;
    t.clear_depth();
    EXPECT_EQ(t.depth_buffer[5], 0x7F7F);
    EXPECT_EQ(t.depth_dirty, 0);
}

TEST(Present, CopiesRowsByPitchAndStartsTheFrameInStoreMode)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Surface* surface = SDL_SetVideoMode(320, 240, 16, SDL_DOUBLEBUF);
    ASSERT_NE(surface, nullptr);
    // A back buffer narrower than the surface: each row must land at the
    // surface's own pitch, and nothing beyond either buffer is touched.
    reset_back_buffer(300, 250);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x)
            pixel_at(x, y) = static_cast<uint16_t>(x * 7 + y * 13);
    gfx_render_target.set_alpha_mode(-40);
    gfx_render_target.present();
    EXPECT_EQ(gfx_render_target.alpha, 0);
    EXPECT_EQ(gfx_render_target.pixel_operator, &RenderTarget::op_store);
    SDL_LockSurface(surface);
    auto const* bytes = static_cast<uint8_t const*>(surface->pixels);
    int mismatches = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x) {
            uint16_t p;
            std::memcpy(&p, bytes + y * surface->pitch + x * 2, 2);
            mismatches += p != static_cast<uint16_t>(x * 7 + y * 13);
        }
    SDL_UnlockSurface(surface);
    EXPECT_EQ(mismatches, 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RenderTarget, SizeAndRotateCopy)
{
    reset_back_buffer(3, 2);
    RenderTarget& t = gfx_render_target;
    int32_t w, h;
    t.swapped = 1;
    t.size(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(2, 3));
    t.swapped = 0;
    t.size(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(3, 2));
    // 3 x 2:  1 2 3 / 4 5 6  turned counter-clockwise is 2 x 3: 3 6 / 2 5 / 1 4.
    uint16_t p[6] = { 1, 2, 3, 4, 5, 6 };
    t.rotate_copy(p);
    EXPECT_EQ(std::vector<uint16_t>(p, p + 6), (std::vector<uint16_t> { 3, 6, 2, 5, 1, 4 }));
}

} // namespace
