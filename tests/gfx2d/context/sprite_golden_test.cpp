// Golden frames of the sprite commands: pictures written by the test as BMP
// and PNG files, loaded into slots and drawn plain, keyed, translucent,
// additive, rotated, zoomed, stretched and as animation frames, and one frame
// of the cross-fade. The goldens were checked by eye.
#include "core/rt_string.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/sprite.h"
#include "sprites_test_support.h"

#include <cmath>

namespace {

// A 16 x 16 disc, yellow inside and red at the rim, on the key colour
// (255, 0, 128): keyed by colour, through the BMP reader.
void make_ball(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int const dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
            if (d <= 100)
                set_rgba(p, x, y, 255, 255, 0);
            else if (d <= 225)
                set_rgba(p, x, y, 255, 0, 0);
            else
                set_rgba(p, x, y, 255, 0, 128);
        }
}

// A 12 x 12 opaque tile: a blue frame around a green-to-white ramp.
void make_box(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(12, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            bool const edge = x == 0 || y == 0 || x == 11 || y == 11;
            uint8_t const v = static_cast<uint8_t>(x * 20);
            if (edge)
                set_rgba(p, x, y, 0, 0, 255);
            else
                set_rgba(p, x, y, v, 200, v);
        }
}

// A 24 x 12 arrow pointing right; transparent by alpha (PNG).
void make_arrow(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(24, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            bool const shaft = x < 16 && y >= 4 && y < 8;
            bool const head = x >= 16 && std::abs(2 * y - 11) <= 2 * (24 - x);
            if (shaft || head)
                set_rgba(p, x, y, 255, static_cast<uint8_t>(255 - x * 8), static_cast<uint8_t>(x * 10));
        }
}

// A 64 x 32 sheet of eight 16 x 16 frames: frame k shows k + 1 bars in its
// own colour on a transparent cell, so frames are told apart at a glance.
void make_sheet(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(64, 32));
    for (int k = 0; k < 8; ++k) {
        int const left = (k % 4) * 16, top = (k / 4) * 16;
        uint8_t const r = static_cast<uint8_t>(k & 1 ? 255 : 64);
        uint8_t const g = static_cast<uint8_t>(k & 2 ? 255 : 64);
        uint8_t const b = static_cast<uint8_t>(k & 4 ? 255 : 64);
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x) {
                bool const border = x == 1 || y == 1 || x == 14 || y == 14;
                bool const bar = y >= 4 && y < 12 && x >= 3 && (x - 3) % 2 == 0 && (x - 3) / 2 <= k;
                if (border || bar)
                    set_rgba(p, left + x, top + y, r, g, b);
            }
    }
}

class SpriteGolden : public ContextFixture {
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        RgbaImage ball, box, arrow, sheet;
        make_ball(ball);
        make_box(box);
        make_arrow(arrow);
        make_sheet(sheet);
        ASSERT_TRUE(write_rgb_bmp(dir.file("ball.bmp"), ball));
        ASSERT_TRUE(write_rgba_png(dir.file("box.png"), box));
        ASSERT_TRUE(write_rgba_png(dir.file("arrow.png"), arrow));
        ASSERT_TRUE(write_rgba_png(dir.file("sheet.png"), sheet));
        spr_load_file(RtString(dir.file("ball.bmp").c_str()), ball_slot);
        spr_load_file(RtString(dir.file("box.png").c_str()), box_slot);
        spr_load_file(RtString(dir.file("arrow.png").c_str()), arrow_slot);
        spr_load_anim_file(RtString(dir.file("sheet.png").c_str()), sheet_slot, 16, 16);
        ASSERT_EQ(context->sprites[ball_slot].width, 16);
        ASSERT_EQ(context->sprites[sheet_slot].width, 64);
    }

    // A dark checkerboard, so translucent and additive drawing show.
    void checkerboard()
    {
        for (int y = 0; y < 120; y += 8)
            for (int x = 0; x < 160; x += 8)
                gfx_fill_rect(x, y, 8, 8, ((x + y) / 8) % 2 ? 0x402020 : 0x204020);
    }

    TempDir dir;
    static constexpr int32_t ball_slot = 1;
    static constexpr int32_t box_slot = 2;
    static constexpr int32_t arrow_slot = 3;
    static constexpr int32_t sheet_slot = 65535;
};

TEST_F(SpriteGolden, PlainKeyedTranslucentAdditiveRotatedZoomedAndFrames)
{
    checkerboard();
    // Plain, keyed, translucent and additive; the tile has no key pixels.
    spr_draw(box_slot, 4, 4);
    spr_draw(ball_slot, 20, 2);
    gfx_set_alpha_mode(-0.5f);
    spr_draw(ball_slot, 40, 2);
    spr_draw(box_slot, 60, 4);
    gfx_set_alpha_mode(0.5f);
    spr_draw(ball_slot, 80, 2);
    spr_draw(box_slot, 100, 4);
    gfx_set_alpha_mode(0.0f);
    // Cut at the edges of the viewport.
    spr_draw(ball_slot, -8, 104);
    spr_draw(ball_slot, 152, -8);
    spr_draw(box_slot, 120, 4);

    // Rotated about the centre of the picture's rectangle, and zoomed.
    spr_draw_rotated(arrow_slot, 4, 30, 30.0f);
    spr_draw_rotated(arrow_slot, 40, 30, -135.0f);
    spr_draw_rotozoom(arrow_slot, 80, 30, 90.0f, 1.5f);
    spr_draw_rotozoom(arrow_slot, 120, 30, 0.0f, -1.0f);

    // Zoomed about the centre, and stretched into a rectangle.
    spr_draw_zoomed(ball_slot, 12, 60, 2.0f, 0.5f);
    spr_draw_zoomed(box_slot, 50, 60, 0.5f, 2.0f);
    spr_draw_stretched(arrow_slot, 70, 58, 40, 20);
    spr_draw_stretched(box_slot, 150, 60, -10, 12); // not mirrored

    // The eight frames of the sheet, then frames that are not in it.
    for (int k = 0; k < 8; ++k)
        spr_draw_anim(sheet_slot, k, 4 + 19 * k, 86);
    spr_draw_anim(sheet_slot, -1, 4, 104);
    spr_draw_anim(sheet_slot, 8, 24, 104);
    spr_draw_anim(sheet_slot, 2147483647, 44, 104);

    expect_back_buffer_matches_golden("sprites");
}

TEST_F(SpriteGolden, FadeFrameAddsTheOldScreenAndThePictureByTheirWeights)
{
    // Old screen: the sprite scene on a checkerboard; new picture: a ramp.
    checkerboard();
    spr_draw(ball_slot, 30, 30);
    spr_draw_rotozoom(arrow_slot, 80, 60, 45.0f, 2.0f);
    context->grab_screen(2);
    Image& picture = context->extra_images[1];
    ASSERT_TRUE(picture.allocate(160, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.pixels[y * 160 + x] = static_cast<uint16_t>(((x * 31 / 159) << 11) | ((y * 63 / 119) << 5) | 0x10);
    gfx_render_target.clear();
    gfx_fade_compose(0.6f);
    // Worked by hand at (0, 0): the checker colour 0x204020 (RGB565 fields
    // 4, 16, 4) added at weight 153 (0.6 x 255) onto black gives 2, 9, 2; the
    // ramp's blue 16 added at weight 101 (0.39999998 x 255, truncated) gives
    // 2 + 6 = 8.
    EXPECT_EQ(pixel_at(0, 0), (2 << 11) | (9 << 5) | 8);
    expect_back_buffer_matches_golden("fade");
}

TEST_F(SpriteGolden, AnimationFramesAsTexturedQuadsThroughThePipeline)
{
    checkerboard();
    for (int k = 0; k < 4; ++k)
        spr_draw_anim_stretched(sheet_slot, k, 4 + 38 * k, 4, 32, 24);
    spr_draw_anim_rotozoom(sheet_slot, 5, 20, 50, 0.0f, 1.0f);
    spr_draw_anim_rotozoom(sheet_slot, 6, 60, 50, 30.0f, 2.0f);
    spr_draw_anim_rotozoom(sheet_slot, 7, 110, 50, -90.0f, 1.5f);
    spr_draw_anim_stretched(sheet_slot, 3, 150, 90, 20, 20); // cut at the edges
    expect_back_buffer_matches_golden("anim_quads");
}

} // namespace
