// The game's lettering: one 5 x 9 bitmap per character 32..126 (capitals
// and digits 7 rows high, two rows below the line for descenders), used both
// for the font picture the engine loads and for the titles drawn into the
// pictures.
#pragma once

#include "tools/gen_assets/canvas.h"

#include <string>

namespace gen {

constexpr int glyph_w = 5, glyph_h = 9;
// Font cells: narrow enough that the longest line of the game (the end
// screen's score and time, some 43 characters at x 10) fits the 320-pixel
// screen with room to spare, and 10 rows for the end screen's 10-pixel
// line pitch.
constexpr int font_cell_w = 6, font_cell_h = 10;

// True when pixel (x, y) of character ch's bitmap is set.
bool glyph_bit(unsigned char ch, int x, int y);

// The font picture: 16 x 8 cells of 6 x 10 pixels for characters 0..127 on
// black, which the engine treats as transparent in glyphs.
Canvas make_font_picture();

// Draws text with each bitmap pixel as a scale x scale block, coloured from
// top to bottom over the cap height, with a drop shadow one block down and
// right (no shadow when shadow_depth is 0).
void draw_text(Canvas& c, int x, int y, std::string const& text, int scale, Rgb top, Rgb bottom, Rgb shadow,
               int shadow_depth = 1);
int text_width(std::string const& text, int scale);

} // namespace gen
