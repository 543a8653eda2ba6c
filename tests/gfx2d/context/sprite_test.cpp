// The sprite commands away from the goldens: loading and emptying slots,
// sizes, animation cells and the quads handed to the pipeline (worked by
// hand), collisions of whole sprites and frames, grabbing, saving, the
// background picture, and slot numbers outside the table.
#include "core/rt_string.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/sprite.h"
#include "sprites_test_support.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint16_t K = 0xF810;

class Sprites : public ContextFixture {
protected:
    // A w x h picture of one opaque colour, with the key colour (255, 0, 128)
    // in the cells listed, written as a 24-bit BMP and loaded into slot n.
    void load_solid(int32_t n, int w, int h, std::initializer_list<std::pair<int, int>> keyed = {})
    {
        RgbaImage p;
        ASSERT_TRUE(p.resize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                set_rgba(p, x, y, 0, 200, 40);
        for (auto const& at : keyed)
            set_rgba(p, at.first, at.second, 255, 0, 128);
        std::string const path = dir.file(("s" + std::to_string(n) + ".bmp").c_str());
        ASSERT_TRUE(write_rgb_bmp(path, p));
        spr_load_file(RtString(path.c_str()), n);
        ASSERT_EQ(context->sprites[n].width, w);
    }

    TempDir dir;
};

TEST_F(Sprites, LoadSetsBothSizesAndAFailedLoadEmptiesTheSlotButKeepsItsFrames)
{
    load_solid(4, 10, 6, { { 0, 0 } });
    SpriteInfo const& info = context->sprite_info[4];
    EXPECT_EQ(info.stored_width, 10);
    EXPECT_EQ(info.stored_height, 6);
    EXPECT_EQ(info.logical_width, 10);
    EXPECT_EQ(info.logical_height, 6);
    EXPECT_EQ(context->sprites[4].has_key, 1);
    EXPECT_EQ(context->sprites[4].pixels[0], K);
    float w = 0, h = 0;
    spr_get_size(4.9f, w, h);
    EXPECT_EQ(w, 10.0f);
    EXPECT_EQ(h, 6.0f);
    EXPECT_EQ(spr_get_info_word(4), 0);

    context->set_anim_frame_size(4, 5, 3);
    spr_load_anim_file(RtString(dir.file("missing.png").c_str()), 4, 2, 2);
    EXPECT_EQ(context->sprites[4].pixels, nullptr);
    EXPECT_EQ(info.stored_width, -1);
    EXPECT_EQ(info.logical_width, 0);
    EXPECT_EQ(info.frame_width, 5); // not set by a failed load
    EXPECT_EQ(info.frame_height, 3);
    int32_t iw = -1, ih = -1;
    spr_get_size_int(4, iw, ih);
    EXPECT_EQ(iw, 0);
    EXPECT_EQ(ih, 0);

    // A name longer than the resolving buffer is not cut into another name.
    std::string const long_name = dir.path() + "/" + std::string(2000, 'a') + ".bmp";
    spr_load_file(RtString(long_name.c_str()), 4);
    EXPECT_EQ(context->sprites[4].pixels, nullptr);
}

TEST_F(Sprites, KeyedLoadUsesTheFixedKeyWhateverTheTransparentColour)
{
    RgbaImage p;
    ASSERT_TRUE(p.resize(2, 1));
    set_rgba(p, 0, 0, 255, 0, 128);
    set_rgba(p, 1, 0, 0, 0, 255);
    ASSERT_TRUE(write_rgb_bmp(dir.file("k.bmp"), p));
    gfx_set_transparent_colour(0xFF0000); // blue
    spr_load_file(RtString(dir.file("k.bmp").c_str()), 1);
    spr_load_file_keyed(RtString(dir.file("k.bmp").c_str()), 2);
    EXPECT_EQ(context->sprites[1].pixels[1], 0x001F); // blue is the key value now
    EXPECT_EQ(context->sprites[1].key_colour, 0x001F);
    EXPECT_EQ(context->sprites[2].key_colour, K);
    EXPECT_EQ(context->sprites[2].pixels[0], K);
}

TEST(FrameCells, GridRowByRowAndPicturesNarrowerThanAFrame)
{
    struct Case {
        int32_t lw, fw, fh, frame;
        int64_t x, y;
        int32_t per_row;
    } const cases[] = {
        { 64, 16, 16, 5, 16, 16, 4 },
        { 64, 16, 16, 0, 0, 0, 4 },
        { 64, 16, 16, 3, 48, 0, 4 },
        { 64, 16, 16, -1, -16, 0, 4 }, // C++ remainder: outside the picture
        { 8, 16, 16, 3, 48, 0, 0 },    // narrower than a frame: column k of row 0
        { 64, 16, 16, INT32_MAX, 16 * 3, int64_t { 16 } * (INT32_MAX / 4), 4 }, // no wrap
        { 3, 1, 5, INT32_MIN, -2, int64_t { 5 } * (INT32_MIN / 3), 3 },
    };
    for (auto const& c : cases) {
        FrameCell const cell = gfx_frame_cell(c.lw, c.fw, c.fh, c.frame);
        EXPECT_EQ(cell.per_row, c.per_row) << c.frame;
        EXPECT_EQ(cell.x, c.x) << c.frame;
        EXPECT_EQ(cell.y, c.y) << c.frame;
    }
}

TEST(FrameQuads, RotatedAndZoomedQuadWorkedByHand)
{
    QuadVertices q;
    // A 64 x 32 sheet of 16 x 16 frames; frame 5 is column 1 of row 1. The
    // half-texel insets: u from 0.5/64 + 16/64 to that + 16/64 - 1/64; v
    // (from the bottom) from 0.5/32 to that + 16/32 - 1/32.
    ASSERT_TRUE(gfx_anim_rotozoom_quad(64, 32, 64, 32, 16, 16, 5, 10, 20, 0.0f, 1.0f, q));
    float const expected[16] = {
        10, 20, 0.2578125f, 0.484375f, //
        10, 36, 0.2578125f, 0.015625f, //
        26, 36, 0.4921875f, 0.015625f, //
        26, 20, 0.4921875f, 0.484375f,
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.v[i], expected[i]) << i;

    // A quarter turn counter-clockwise at zoom 2: the picture's top-left
    // corner goes to the bottom-left of a 32 x 32 square about (18, 28).
    ASSERT_TRUE(gfx_anim_rotozoom_quad(64, 32, 64, 32, 16, 16, 5, 10, 20, 90.0f, 2.0f, q));
    float const turned[8] = { 2, 44, 34, 44, 34, 12, 2, 12 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.v[4 * i], turned[2 * i], 1e-5) << i;
        EXPECT_NEAR(q.v[4 * i + 1], turned[2 * i + 1], 1e-5) << i;
    }

    // Nothing to draw: no frame size, no texture size, angles and zooms that
    // are no numbers.
    EXPECT_FALSE(gfx_anim_rotozoom_quad(64, 32, 64, 32, 0, 16, 1, 0, 0, 0.0f, 1.0f, q));
    EXPECT_FALSE(gfx_anim_rotozoom_quad(-1, -1, 0, 0, 16, 16, 1, 0, 0, 0.0f, 1.0f, q));
    EXPECT_FALSE(gfx_anim_rotozoom_quad(64, 32, 64, 32, 16, 16, 1, 0, 0, std::nanf(""), 1.0f, q));
    EXPECT_FALSE(
        gfx_anim_rotozoom_quad(64, 32, 64, 32, 16, 16, 1, 0, 0, 0.0f, std::numeric_limits<float>::infinity(), q));
}

TEST(FrameQuads, StretchedQuadWorkedByHand)
{
    QuadVertices q;
    // Frame 2 of the same sheet, no insets; the far edges a tenth further.
    ASSERT_TRUE(gfx_anim_stretched_quad(64, 32, 64, 32, 16, 16, 2, 5, 6, 30, 40, q));
    float const expected[16] = {
        5,     6,     0.5f,  1.0f, //
        5,     46.1f, 0.5f,  0.5f, //
        35.1f, 46.1f, 0.75f, 0.5f, //
        35.1f, 6,     0.75f, 1.0f,
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.v[i], expected[i]) << i;
    // An off-screen sprite: 100 x 3 used of a 128 x 4 texture, frames 50 x 3.
    ASSERT_TRUE(gfx_anim_stretched_quad(128, 4, 100, 3, 50, 3, 1, 0, 0, 10, 10, q));
    EXPECT_EQ(q.v[2], 50.0f / 128.0f);
    EXPECT_EQ(q.v[6], 50.0f / 128.0f);
    EXPECT_EQ(q.v[7], 0.0f);  // (3 - 1 * 3) / 4
    EXPECT_EQ(q.v[3], 0.75f); // + 3 / 4
    EXPECT_FALSE(gfx_anim_stretched_quad(64, 32, 64, 32, 16, 0, 2, 5, 6, 30, 40, q));
}

TEST_F(Sprites, AnimationFramesNeedAFrameSizeToDrawButNotToCollide)
{
    load_solid(7, 64, 32);
    context->set_anim_frame_size(7, 0, 16);
    spr_draw_anim(7, 0, 0, 0);
    EXPECT_EQ(pixel_at(0, 0), 0);
    spr_draw_anim_rotozoom(7, 0, 0, 0, 0.0f, 1.0f);
    spr_draw_anim_stretched(7, 0, 0, 0, 10, 10);
    EXPECT_EQ(pixel_at(5, 5), 0);
    // Without a frame width the collision takes the whole logical picture.
    load_solid(8, 4, 4);
    EXPECT_EQ(spr_collide_anim(7, 3, 0, 0, 8, 0, 60, 28), 1);
    EXPECT_EQ(spr_collide_anim(7, 3, 0, 0, 8, 0, 65, 28), 0);

    // With 16 x 16 frames, frame 5 is the cell at (16, 16): a 16 x 16 block.
    context->set_anim_frame_size(7, 16, 16);
    spr_draw_anim(7, 5, 100, 100);
    EXPECT_EQ(pixel_at(100, 100), gfx_colour_to_rgb565(0x28C800));
    EXPECT_EQ(pixel_at(115, 115), gfx_colour_to_rgb565(0x28C800));
    EXPECT_EQ(pixel_at(116, 116), 0);
}

TEST_F(Sprites, WholeSpriteCollisions)
{
    load_solid(1, 8, 8); // keyless
    load_solid(2, 8, 8); // keyless
    load_solid(3, 8, 8, { { 7, 0 }, { 7, 1 }, { 7, 2 }, { 7, 3 }, { 7, 4 }, { 7, 5 }, { 7, 6 }, { 7, 7 } });
    struct Case {
        int32_t a, ax, ay, b, bx, by, hit;
        char const* what;
    } const cases[] = {
        { 1, 0, 0, 2, 8, 0, 1, "keyless rectangles that only touch" },
        { 1, 0, 0, 2, 9, 0, 0, "one column apart" },
        { 3, 0, 0, 2, 8, 0, 0, "keyed: touching edges share no pixel" },
        { 3, 0, 0, 2, 7, 0, 0, "only the keyed column overlaps" },
        { 3, 0, 0, 2, 6, 3, 1, "one opaque column overlaps" },
        { 2, 6, 3, 3, 0, 0, 1, "the same, keyless first" },
        { 1, 0, 0, 9, 4, 4, 1, "an empty slot inside a keyless sprite" },
        { 1, 0, 0, 9, 8, 8, 1, "an empty slot on its corner" },
        { 3, 0, 0, 9, 4, 4, 0, "an empty slot inside a keyed sprite" },
        { -1, 0, 0, 2, 0, 0, 0, "slot below the table" },
        { 1, 0, 0, 65536, 0, 0, 0, "slot above the table" },
        { 1, INT32_MAX, 0, 2, INT32_MIN, 0, 0, "positions at the ends of the range" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(spr_collide(c.a, c.ax, c.ay, c.b, c.bx, c.by), c.hit) << c.what;
}

TEST_F(Sprites, FrameCollisionsUseTheFrameCellsOnTheScreen)
{
    // A 32 x 16 sheet of two 16 x 16 frames: frame 0 opaque only in its left
    // half (columns 8..15 keyed), frame 1 wholly opaque.
    RgbaImage p;
    ASSERT_TRUE(p.resize(32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x >= 8 && x < 16)
                set_rgba(p, x, y, 255, 0, 128);
            else
                set_rgba(p, x, y, 10, 20, 30);
        }
    ASSERT_TRUE(write_rgb_bmp(dir.file("two.bmp"), p));
    spr_load_anim_file(RtString(dir.file("two.bmp").c_str()), 5, 16, 16);
    load_solid(6, 4, 4);
    // The 4 x 4 block at (50 + 10, 0): inside frame 0's keyed half, frame 1's opaque part.
    EXPECT_EQ(spr_collide_anim(5, 0, 50, 0, 6, 0, 60, 0), 0);
    EXPECT_EQ(spr_collide_anim(5, 1, 50, 0, 6, 0, 60, 0), 1);
    EXPECT_EQ(spr_collide_anim(5, 0, 50, 0, 6, 0, 54, 0), 1);
    // Outside the frame rectangle the picture does not count.
    EXPECT_EQ(spr_collide_anim(5, 1, 50, 0, 6, 0, 66, 0), 0);
    // Frames outside the picture are transparent, however far.
    EXPECT_EQ(spr_collide_anim(5, 2, 50, 0, 6, 0, 54, 0), 0);
    EXPECT_EQ(spr_collide_anim(5, -1, 50, 0, 6, 0, 54, 0), 0);
    EXPECT_EQ(spr_collide_anim(5, INT32_MAX, 50, 0, 6, 0, 54, 0), 0);
    // Narrower than a frame: the collision takes row k of column 0.
    context->set_anim_frame_size(5, 40, 8);
    EXPECT_EQ(spr_collide_anim(5, 1, 0, 0, 6, 0, 20, 0), 1); // row 1 is picture rows 8..15, at x 20: opaque
    EXPECT_EQ(spr_collide_anim(5, 2, 0, 0, 6, 0, 20, 0), 0); // row 2 is below the picture
}

TEST_F(Sprites, GrabbedPixelsCollideAndTheTransparentColourIsTheirKey)
{
    gfx_fill_rect(0, 0, 16, 16, 0x8000FF);
    gfx_fill_rect(4, 4, 4, 4, 0x00FF00);
    EXPECT_EQ(spr_grab(10, 0, 0, 16, 16), 1);
    EXPECT_EQ(context->sprite_info[10].stored_width, 16);
    EXPECT_EQ(context->sprite_info[10].logical_height, 16);
    load_solid(11, 2, 2);
    EXPECT_EQ(spr_collide(10, 0, 0, 11, 0, 0), 0);
    EXPECT_EQ(spr_collide(10, 0, 0, 11, 5, 5), 1);
    EXPECT_EQ(spr_collide(10, 0, 0, 11, 8, 8), 0);
}

TEST_F(Sprites, ZoomedDrawGrowsAboutTheCentreAndRotozoomSizesItsSquare)
{
    load_solid(1, 10, 10);
    spr_draw_zoomed(1, 50, 50, 2.0f, 2.0f);
    uint16_t const c = gfx_colour_to_rgb565(0x28C800);
    EXPECT_EQ(pixel_at(45, 45), c);
    EXPECT_EQ(pixel_at(64, 64), c);
    EXPECT_EQ(pixel_at(44, 45), 0);
    EXPECT_EQ(pixel_at(65, 64), 0);

    // At 0 degrees the picture sits centred in its 14 x 14 square, which
    // is drawn around the 10 x 10 rectangle at (100, 20): key pixels round it.
    make_context(160, 120);
    load_solid(1, 10, 10);
    spr_draw_rotated(1, 100, 20, 360.0f);
    EXPECT_EQ(pixel_at(100, 20), c);
    EXPECT_EQ(pixel_at(109, 29), c);
    EXPECT_EQ(pixel_at(99, 20), 0);
    EXPECT_EQ(pixel_at(110, 29), 0);
    // Zoom 2: the square stretched to 28 x 28 at (91, 51). The truncated
    // step (65536 / 28) samples column (j * 14 * 2340) >> 16, so the picture's
    // columns 2..11 land on j = 5..24.
    spr_draw_rotozoom(1, 100, 60, 0.0f, 2.0f);
    EXPECT_EQ(pixel_at(96, 56), c);
    EXPECT_EQ(pixel_at(115, 75), c);
    EXPECT_EQ(pixel_at(95, 56), 0);
    EXPECT_EQ(pixel_at(116, 75), 0);
    // Angles and zooms at the ends of the float range draw without overflow.
    spr_draw_rotozoom(1, 0, 0, 3.0e38f, 3.0e38f);
    spr_draw_rotozoom(1, INT32_MAX, INT32_MIN, -3.0e38f, -3.0e38f);
    spr_draw_rotozoom(1, 0, 0, std::nanf(""), std::nanf(""));
    spr_draw_zoomed(1, INT32_MAX, INT32_MIN, 3.0e38f, -3.0e38f);
    spr_draw_stretched(1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
}

TEST_F(Sprites, SavedSpritesReadBackWithTheirKeyPixels)
{
    load_solid(3, 5, 3, { { 1, 1 } });
    for (char const* name : { "out.png", "out.PNG", "out.bmp" }) {
        EXPECT_EQ(spr_save(RtString(dir.file(name).c_str()), 3), 1) << name;
        RgbaImage back;
        bool const png = name[4] != 'b';
        ASSERT_EQ(png ? back.read_png(dir.file(name).c_str(), -1) : back.read_bmp(dir.file(name).c_str(), -1), 1);
        ASSERT_EQ(back.width, 5);
        ASSERT_EQ(back.height, 3);
        uint8_t const* key = back.data + (1 * 5 + 1) * 4;
        uint8_t const* opaque = back.data;
        if (png) {
            EXPECT_EQ(key[3], 0) << name;
        } else {
            EXPECT_EQ(key[0], 255);
            EXPECT_EQ(key[1], 0);
            EXPECT_EQ(key[2], 128);
        }
        EXPECT_EQ(opaque[0], 0);
        EXPECT_EQ(opaque[1], 200);
        EXPECT_EQ(opaque[2], 40);
        EXPECT_EQ(opaque[3], 255);
    }
    // No pixels, sizes the Image does not have, or no slot: nothing written.
    EXPECT_EQ(spr_save(RtString(dir.file("empty.png").c_str()), 9), 0);
    spr_grab(12, 10, 10, -4, -4);
    EXPECT_EQ(context->sprite_info[12].stored_width, -4);
    EXPECT_EQ(spr_save(RtString(dir.file("negative.png").c_str()), 12), 0);
    EXPECT_EQ(spr_save(RtString(dir.file("x.png").c_str()), 65536), 0);

    // The screen: 160 x 120, the key colour where the transparent colour is.
    gfx_fill_rect(0, 0, 1, 1, 0x8000FF);
    EXPECT_EQ(gfx_save_screen(RtString(dir.file("screen.png").c_str())), 1);
    RgbaImage screen;
    ASSERT_EQ(screen.read_png(dir.file("screen.png").c_str(), -1), 1);
    EXPECT_EQ(screen.width, 160);
    EXPECT_EQ(screen.data[3], 0);
}

TEST_F(Sprites, BackgroundPictureIsDrawnAtOnceOrDroppedWithAClearedScreen)
{
    RgbaImage p;
    ASSERT_TRUE(p.resize(4, 2));
    for (int x = 0; x < 4; ++x) {
        set_rgba(p, x, 0, 255, 255, 255);
        set_rgba(p, x, 1, 255, 0, 128); // not a key: backgrounds have none
    }
    ASSERT_TRUE(write_rgb_bmp(dir.file("bg.bmp"), p));
    gfx_fill_rect(0, 0, 160, 120, 0x404040);
    gfx_load_background_file(RtString(dir.file("bg.bmp").c_str()));
    EXPECT_EQ(context->extra_images[0].width, 4);
    EXPECT_EQ(pixel_at(0, 0), 0xFFFF);
    EXPECT_EQ(pixel_at(3, 1), K);
    EXPECT_EQ(pixel_at(4, 0), gfx_colour_to_rgb565(0x404040));

    gfx_load_background_file(RtString(dir.file("none.bmp").c_str()));
    EXPECT_EQ(context->extra_images[0].pixels, nullptr);
    EXPECT_EQ(pixel_at(4, 0), 0);
}

TEST_F(Sprites, SlotNumbersOutsideTheTableAreIgnored)
{
    load_solid(0, 4, 4);
    for (int32_t n : { -1, 65536, INT32_MIN, INT32_MAX }) {
        spr_load_file(RtString(dir.file("s0.bmp").c_str()), n);
        spr_load_anim_file(RtString(dir.file("s0.bmp").c_str()), n, 2, 2);
        spr_draw(n, 0, 0);
        spr_draw_stretched(n, 0, 0, 4, 4);
        spr_draw_zoomed(n, 0, 0, 2, 2);
        spr_draw_rotated(n, 0, 0, 10);
        spr_draw_anim(n, 0, 0, 0);
        spr_draw_anim_rotozoom(n, 0, 0, 0, 10, 1);
        spr_draw_anim_stretched(n, 0, 0, 0, 4, 4);
        EXPECT_EQ(spr_grab(n, 0, 0, 4, 4), 1);
        context->set_anim_frame_size(n, 1, 1);
        context->free_sprite(n);
        EXPECT_EQ(spr_get_info_word(n), 0);
        int32_t w = -1, h = -1;
        spr_get_size_int(n, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(context->load_extra_image(n, dir.file("s0.bmp").c_str()), 0);
    }
    EXPECT_EQ(pixel_at(0, 0), 0);
    EXPECT_EQ(context->sprites[0].width, 4);
}

} // namespace
