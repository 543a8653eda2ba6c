// Fixed-width bitmap fonts: glyph Images cut from one picture laid out as a
// grid of 16 columns of character cells, and the built-in 8 x 8 font drawn
// from a table of 5 x 6 glyph patterns. The graphics context holds 32 font
// slots; the fnt_ commands print with the current one.
#pragma once

#include "gfx2d/image.h"

#include <cstdint>

class RtString;

struct BitmapFont {
    static constexpr int32_t max_glyphs = 256;

    int16_t char_width = 0; // advance and cell width; 0 when empty
    int16_t char_height = 0;
    // Character code c draws glyphs[c mod glyph_count]; the entries from
    // glyph_count up stay empty.
    Image glyphs[max_glyphs];
    int32_t glyph_count = 128; // 128 or 256

    BitmapFont() = default;
    BitmapFont(BitmapFont const&) = delete;
    BitmapFont& operator=(BitmapFont const&) = delete;

    // Empties glyphs 0..glyph_count - 1; the cell size becomes 0.
    void clear();
    // Cuts the picture into 16 x 8 cells (128 glyphs) when it is at least as
    // wide as high, else into 16 x 16 cells (256 glyphs). Black is the
    // glyphs' key colour. 1.
    int32_t from_rgba(RgbaImage const& picture);
    // Empties the font, then reads the picture (BMP, else PNG) with the colour
    // key (0x00BBGGRR) and cuts it. 1 when a picture was read, else 0 (the
    // font stays empty).
    int32_t load_file(char const* name, int32_t key);
    // One glyph per byte from (x, y), advancing by the cell width; clipped by
    // the ordinary keyed blit.
    void print(char const* text, int32_t x, int32_t y) const;
};

// The 128 x 64 picture of the built-in font: white 5 x 6 letters with a
// one-pixel dark outline on transparent black, characters 32..127.
void fnt_build_default_image(RgbaImage& out);
// The built-in glyph pattern of character c (32..127): bit 5 * row + column
// of a 5 x 6 cell; 0 for other characters.
uint32_t fnt_default_glyph_bits(int32_t c);

// The font the text commands use, 0..31.
extern int32_t fnt_current_font;

// Current font := n clamped to 0..31; returns it.
int32_t fnt_select(int32_t n);
void fnt_get_size(float& width, float& height);
void fnt_get_size_int(int32_t& width, int32_t& height);
// Prints with the current font at the truncated position.
void fnt_print(RtString const& text, float x, float y);
// The number by the number-to-text rule ("2.5", "3"), printed as fnt_print.
void fnt_print_number(float value, float x, float y);
// Selects the slot (clamped) and loads the picture into it; a name that does
// not resolve or a picture that does not load gives the built-in font.
void fnt_load_font_file(RtString const& name, int32_t slot);
