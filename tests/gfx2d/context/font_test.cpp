// Fonts: the built-in font picture, cutting pictures into glyphs, printing
// positions and wrapping of character codes, the font commands, and golden
// frames of text in the built-in font and in fonts cut from pictures (128 and
// 256 glyphs) that the test draws and writes itself.
#include "core/rt_string.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/font.h"
#include "sprites_test_support.h"

namespace {

constexpr uint16_t white = 0xFFFF;
constexpr uint16_t outline = 0x0841; // (8, 8, 8)

// The RGBA pixel (x, y) of a picture as one word R | G << 8 | B << 16 | A << 24.
uint32_t rgba_at(RgbaImage const& p, int x, int y)
{
    uint8_t const* q = p.data + (y * p.width + x) * 4;
    return q[0] | q[1] << 8 | q[2] << 16 | static_cast<uint32_t>(q[3]) << 24;
}

TEST(DefaultFont, LetterAIsWhiteOnADarkOutlineInItsCell)
{
    RgbaImage p;
    fnt_build_default_image(p);
    ASSERT_EQ(p.width, 128);
    ASSERT_EQ(p.height, 64);
    // 'A' (65) sits in column 1, row 4 of the 8 x 8 cells; its 5 x 6 rows
    // start one pixel in: .###. / .#.#. / .###. / .#.#. / .#.#. / (empty).
    char const* rows[8] = {
        "..ooo...", ".o###o..", ".o#o#o..", ".o###o..", ".o#o#o..", ".o#o#o..", "..o.o...", "........",
    };
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k) {
            uint32_t const expected = rows[j][k] == '#' ? 0xFFFFFFFFu : rows[j][k] == 'o' ? 0xFF080808u : 0u;
            EXPECT_EQ(rgba_at(p, 8 + k, 32 + j), expected) << "A at " << k << ", " << j;
        }
    // The blank and every control character stay fully transparent.
    for (int c : { 0, 10, 31, 32 })
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(rgba_at(p, 8 * (c % 16) + k, 8 * (c / 16) + j), 0u) << c;
    EXPECT_EQ(fnt_default_glyph_bits('A'), 0x00A5394Eu);
    EXPECT_EQ(fnt_default_glyph_bits(31), 0u);
    EXPECT_EQ(fnt_default_glyph_bits(128), 0u);
}

TEST(FontCut, CellSizeAndGlyphCountFollowThePictureShape)
{
    struct Case {
        int w, h, glyphs, cw, ch;
    } const cases[] = {
        { 256, 128, 128, 16, 16 }, { 128, 256, 256, 8, 16 }, { 256, 256, 128, 16, 32 }, // square counts as wide
        { 100, 50, 128, 6, 6 }, // remainders at the right and bottom are lost
        { 128, 64, 128, 8, 8 },
    };
    for (Case const& c : cases) {
        RgbaImage p;
        ASSERT_TRUE(p.resize(c.w, c.h));
        BitmapFont font;
        EXPECT_EQ(font.from_rgba(p), 1);
        EXPECT_EQ(font.glyph_count, c.glyphs) << c.w << "x" << c.h;
        EXPECT_EQ(font.char_width, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(font.char_height, c.ch) << c.w << "x" << c.h;
        EXPECT_EQ(font.glyphs[c.glyphs - 1].width, c.cw);
        EXPECT_EQ(font.glyphs[c.glyphs - 1].height, c.ch);
        if (c.glyphs == 128) {
            EXPECT_EQ(font.glyphs[128].pixels, nullptr);
        }
    }
}

TEST(FontCut, AFontOfTwoHundredFiftySixBecomesOneOfOneHundredTwentyEight)
{
    RgbaImage tall, wide;
    ASSERT_TRUE(tall.resize(32, 64));
    ASSERT_TRUE(wide.resize(32, 16));
    BitmapFont font;
    font.from_rgba(tall);
    ASSERT_NE(font.glyphs[200].pixels, nullptr);
    font.from_rgba(wide);
    // The old count's glyphs are emptied first, the high ones included.
    EXPECT_EQ(font.glyph_count, 128);
    EXPECT_EQ(font.glyphs[200].pixels, nullptr);
}

class Fonts : public ContextFixture {};

TEST_F(Fonts, TextAdvancesByTheCellWidthAndWrapsCodesAtTheGlyphCount)
{
    context->install_default_font(0);
    fnt_select(0);
    fnt_print(RtString("AB"), 10.9f, 20.0f); // the position is truncated
    // 'A' row 1 starts at column 2 of its cell, 'B' (.###.) likewise, 8 further.
    EXPECT_EQ(pixel_at(10 + 2, 20 + 1), white);
    EXPECT_EQ(pixel_at(10 + 1, 20 + 1), outline);
    EXPECT_EQ(pixel_at(18 + 2, 20 + 1), white);
    EXPECT_EQ(pixel_at(10 + 7, 20 + 1), 0); // column 7 is never drawn

    // Byte 200 of a 128-glyph font is glyph 72, 'H'.
    fnt_print(RtString("H"), 40, 40);
    fnt_print(RtString("\xC8"), 60, 40);
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(pixel_at(40 + k, 40 + j), pixel_at(60 + k, 40 + j));
    EXPECT_EQ(pixel_at(42, 41), white); // H's rows are .#.#.: its left bar at pattern column 1

    // An empty text and control characters draw nothing.
    std::vector<uint16_t> before(gfx_render_target.colour_buffer, gfx_render_target.colour_buffer + 160 * 120);
    fnt_print(RtString(""), 0, 0);
    fnt_print(RtString("\n\t "), 0, 60);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), gfx_render_target.colour_buffer));
}

TEST_F(Fonts, PrintNumberUsesTheNumberText)
{
    context->install_default_font(0);
    fnt_select(0);
    fnt_print_number(2.5f, 0, 0);
    fnt_print(RtString("2.5"), 0, 20);
    fnt_print_number(3.0f, 40, 0);
    fnt_print(RtString("3"), 40, 20);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ(pixel_at(x, y), pixel_at(x, y + 20)) << x << ", " << y;
    EXPECT_EQ(pixel_at(48, 0), 0); // "3" is one character
}

TEST_F(Fonts, SelectAndLoadClampTheSlotAndFallBackToTheBuiltInFont)
{
    struct Case {
        int32_t select, current;
    } const cases[] = { { 40, 31 }, { 31, 31 }, { 30, 30 }, { -2, 0 }, { 0, 0 }, { INT32_MIN, 0 } };
    for (Case const& c : cases)
        EXPECT_EQ(fnt_select(c.select), c.current);

    fnt_load_font_file(RtString("no-such-font.png"), 5);
    EXPECT_EQ(fnt_current_font, 5);
    float w = 0, h = 0;
    fnt_get_size(w, h);
    EXPECT_EQ(w, 8.0f);
    EXPECT_EQ(h, 8.0f);
    fnt_load_font_file(RtString(""), 40);
    EXPECT_EQ(fnt_current_font, 31);
    int32_t iw = 0, ih = 0;
    fnt_get_size_int(iw, ih);
    EXPECT_EQ(iw, 8);
    EXPECT_EQ(ih, 8);
    EXPECT_NE(context->fonts[31].glyphs['A'].pixels, nullptr);
    // A name longer than any path resolves to nothing: the built-in font.
    std::string const long_name(5000, 'x');
    fnt_load_font_file(RtString(long_name.c_str()), 7);
    EXPECT_EQ(context->fonts[7].char_width, 8);

    // Slots outside the table are ignored by the context's own operations.
    context->install_default_font(32);
    context->install_default_font(-1);
    EXPECT_EQ(context->load_font(99, "x"), 0);
    context->print_text(-5, "A", 0, 0);
    context->font_char_size(32, iw, ih);
    EXPECT_EQ(iw, 0);
}

// A 16 x 8 grid of 12 x 14 cells: glyph c is the built-in pattern of c drawn
// two pixels per bit, its rows shaded from orange to yellow, on black (the
// font's key). Glyphs 0..31 stay empty.
void make_font_128(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(16 * 12, 8 * 14));
    for (int c = 32; c < 128; ++c) {
        uint32_t const bits = fnt_default_glyph_bits(c);
        int const left = (c % 16) * 12, top = (c / 16) * 14;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 12; ++x) {
                int const bx = (x - 1) / 2, by = (y - 1) / 2;
                bool const on = x >= 1 && y >= 1 && bx < 5 && by < 6 && ((bits >> (5 * by + bx)) & 1);
                if (on)
                    set_rgba(p, left + x, top + y, 255, static_cast<uint8_t>(120 + y * 9), 0);
                else
                    set_rgba(p, left + x, top + y, 0, 0, 0);
            }
    }
}

// A 16 x 16 grid of 8 x 16 cells, transparent by alpha: glyphs 32..127 the
// built-in pattern with doubled rows in cyan, glyphs 160..255 the same
// patterns cut out of a blue block.
void make_font_256(RgbaImage& p)
{
    ASSERT_TRUE(p.resize(16 * 8, 16 * 16));
    for (int g = 0; g < 256; ++g) {
        int const c = g & 127;
        if (c < 32)
            continue;
        uint32_t const bits = fnt_default_glyph_bits(c);
        int const left = (g % 16) * 8, top = (g / 16) * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                int const bx = x - 1, by = (y - 2) / 2;
                bool const on = x >= 1 && y >= 2 && bx < 5 && by < 6 && ((bits >> (5 * by + bx)) & 1);
                if (g < 128 && on)
                    set_rgba(p, left + x, top + y, 0, 255, 255);
                else if (g >= 128 && !on && x < 7 && y < 15)
                    set_rgba(p, left + x, top + y, 40, 60, 255);
            }
    }
}

TEST_F(Fonts, GoldenTextInTheBuiltInFont)
{
    make_context(160, 120, 0x3166);
    fnt_load_font_file(RtString(""), 0);
    for (int row = 0; row < 6; ++row) {
        char line[17];
        for (int i = 0; i < 16; ++i)
            line[i] = static_cast<char>(32 + row * 16 + i);
        line[16] = '\0';
        fnt_print(RtString(line), 16, 4 + 9 * row);
    }
    fnt_print(RtString("Leben 3  Score"), 4, 64);
    fnt_print_number(12345.5f, 120, 64);
    fnt_print(RtString("WORLD 1 COMPLETE"), 16, 80);
    gfx_set_alpha_mode(-0.5f);
    fnt_print(RtString("translucent"), 8, 96);
    gfx_set_alpha_mode(0.0f);
    fnt_print(RtString("cut at the edge"), 100, 112);
    fnt_print(RtString("left"), -12, 96);
    expect_back_buffer_matches_golden("text_builtin");
}

TEST_F(Fonts, GoldenTextInFontsCutFromPictures)
{
    make_context(160, 120, 0x2104);
    TempDir dir;
    RgbaImage font128, font256;
    make_font_128(font128);
    make_font_256(font256);
    ASSERT_TRUE(write_rgb_bmp(dir.file("big.bmp"), font128));
    ASSERT_TRUE(write_rgba_png(dir.file("tall.png"), font256));

    fnt_load_font_file(RtString(dir.file("big.bmp").c_str()), 1);
    ASSERT_EQ(context->fonts[1].glyph_count, 128);
    ASSERT_EQ(context->fonts[1].char_width, 12);
    fnt_print(RtString("Sorvel 2.5"), 2, 2);
    fnt_print(RtString("iiiWWW"), 2, 18);
    // Codes 128..255 wrap onto 0..127: "\xC1\xE2" draws "Ab".
    fnt_print(RtString("\xC1\xE2 = Ab"), 2, 34);

    fnt_load_font_file(RtString(dir.file("tall.png").c_str()), 2);
    ASSERT_EQ(context->fonts[2].glyph_count, 256);
    ASSERT_EQ(context->fonts[2].char_width, 8);
    ASSERT_EQ(context->fonts[2].char_height, 16);
    fnt_print(RtString("Glider! {fly}"), 2, 54);
    fnt_print(RtString("\xC7\xEC\xE9\xE4\xE5\xF2 256"), 2, 72);

    fnt_select(0); // empty slot: nothing drawn, nothing advanced
    fnt_print(RtString("invisible"), 2, 90);
    fnt_select(2);
    fnt_print(RtString("fixed 8px"), 2, 92);
    expect_back_buffer_matches_golden("text_fonts");
}

} // namespace
