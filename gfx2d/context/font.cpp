// Bitmap fonts: cutting a picture into glyphs, the built-in font picture,
// printing, and the font slots of the graphics context with the fnt_
// commands over them.
#include "gfx2d/context/font.h"

#include "core/num_text.h"
#include "core/rt_string.h"
#include "files/file_pack.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/context/sprite.h"

#include <algorithm>

int32_t fnt_current_font = 0;

namespace {

// Entry e is the glyph of character 32 + e: bit 5 * row + column of a 5 x 6
// cell (row 0 at the top, column 0 at the left).
constexpr uint32_t default_glyphs[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080, 0x08210880,
    0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100, 0x00E5294E, 0x004210C4,
    0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E, 0x00E5394E, 0x00E4394E, 0x00020080,
    0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E, 0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E,
    0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E, 0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842,
    0x015AD6BF, 0x00A5294E, 0x00E5294E, 0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A,
    0x0045294A, 0x01FAD6B5, 0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144,
    0x00E00000, 0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800, 0x04E51800,
    0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400, 0x00A22800, 0x1C872800,
    0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

constexpr int32_t default_image_width = 128;
constexpr int32_t default_image_height = 64;
constexpr int32_t default_cell = 8;

bool valid_font(int32_t slot)
{
    return slot >= 0 && slot < OpenGLHalcyon::font_count;
}

int32_t clamp_font(int32_t n)
{
    return std::clamp(n, 0, OpenGLHalcyon::font_count - 1);
}

// Foreground pixel (k, j) of character c's 8 x 8 cell: the 5 x 6 pattern sits
// one pixel in from the top-left, leaving room for the outline.
bool foreground(uint32_t bits, int32_t k, int32_t j)
{
    if (k < 1 || k > 5 || j < 1 || j > 6)
        return false;
    return (bits >> (5 * (j - 1) + (k - 1))) & 1u;
}

} // namespace

uint32_t fnt_default_glyph_bits(int32_t c)
{
    return c >= 32 && c < 128 ? default_glyphs[c - 32] : 0;
}

void BitmapFont::clear()
{
    for (int32_t g = 0; g < glyph_count; ++g)
        glyphs[g].clear();
    char_width = 0;
    char_height = 0;
}

int32_t BitmapFont::from_rgba(RgbaImage const& picture)
{
    clear();
    // The cell size comes from the low 16 bits of the picture size, as int16.
    int32_t const w = static_cast<int16_t>(picture.width);
    int32_t const h = static_cast<int16_t>(picture.height);
    int32_t const cw = w / 16;
    int32_t ch;
    if (picture.width < picture.height) {
        ch = h / 16;
        glyph_count = 256;
    } else {
        ch = h / 8;
        glyph_count = 128;
    }
    for (int32_t g = 0; g < glyph_count; ++g) {
        // A cell of size 0 (a picture under 16 pixels wide) has a right edge
        // left of its left one: no glyph rather than a one-pixel-short cut.
        if (cw <= 0 || ch <= 0)
            break;
        ImageRect cell;
        cell.left = (g % 16) * cw;
        cell.right = cell.left + cw - 1;
        cell.top = (g / 16) * ch;
        cell.bottom = cell.top + ch - 1;
        glyphs[g].from_rgba(picture, 0, &cell);
    }
    char_width = static_cast<int16_t>(cw);
    char_height = static_cast<int16_t>(ch);
    return 1;
}

int32_t BitmapFont::load_file(char const* name, int32_t key)
{
    clear();
    RgbaImage picture;
    if (!picture.read_bmp(name, key) && !picture.read_png(name, key))
        return 0;
    return from_rgba(picture);
}

void BitmapFont::print(char const* text, int32_t x, int32_t y) const
{
    if (!text)
        return;
    int64_t column = x;
    for (auto const* p = reinterpret_cast<unsigned char const*>(text); *p; ++p) {
        // A text running past the int32 range has left every viewport.
        if (column > INT32_MAX || column < INT32_MIN)
            return;
        Image const& glyph = glyphs[*p % glyph_count];
        glyph.blit(static_cast<int32_t>(column), y, 0, 0, glyph.width, glyph.height);
        column += char_width;
    }
}

void fnt_build_default_image(RgbaImage& out)
{
    if (!out.resize(default_image_width, default_image_height))
        return;
    auto put = [&](int32_t x, int32_t y, uint8_t grey) {
        uint8_t* p = out.data + (y * default_image_width + x) * 4;
        p[0] = p[1] = p[2] = grey;
        p[3] = 255;
    };
    for (int32_t c = 32; c < 128; ++c) {
        uint32_t const bits = default_glyphs[c - 32];
        int32_t const left = default_cell * (c % 16);
        int32_t const top = default_cell * (c / 16);
        // Column 7 stays empty: it spaces the letters.
        for (int32_t j = 0; j < default_cell; ++j) {
            for (int32_t k = 0; k < 7; ++k) {
                if (foreground(bits, k, j)) {
                    put(left + k, top + j, 255);
                } else if (foreground(bits, k - 1, j) || foreground(bits, k + 1, j) || foreground(bits, k, j - 1)
                           || foreground(bits, k, j + 1)) {
                    // Not pure black: black is the glyphs' key colour, and
                    // (8, 8, 8) is the darkest grey that survives RGB565.
                    put(left + k, top + j, 8);
                }
            }
        }
    }
}

void OpenGLHalcyon::install_default_font(int32_t slot)
{
    if (!valid_font(slot))
        return;
    RgbaImage picture;
    fnt_build_default_image(picture);
    fonts[slot].from_rgba(picture);
}

int32_t OpenGLHalcyon::load_font(int32_t slot, char const* name)
{
    if (!valid_font(slot))
        return 0;
    return fonts[slot].load_file(name, screen.font_transparent_colour);
}

void OpenGLHalcyon::print_text(int32_t slot, char const* text, float x, float y)
{
    if (valid_font(slot))
        fonts[slot].print(text, num_float_to_int(x), num_float_to_int(y));
}

void OpenGLHalcyon::font_char_size(int32_t slot, int32_t& width, int32_t& height) const
{
    width = valid_font(slot) ? fonts[slot].char_width : 0;
    height = valid_font(slot) ? fonts[slot].char_height : 0;
}

int32_t fnt_select(int32_t n)
{
    fnt_current_font = clamp_font(n);
    return fnt_current_font;
}

void fnt_get_size_int(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (gfx_context)
        gfx_context->font_char_size(fnt_current_font, width, height);
}

void fnt_get_size(float& width, float& height)
{
    int32_t w, h;
    fnt_get_size_int(w, h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

void fnt_print(RtString const& text, float x, float y)
{
    if (gfx_context)
        gfx_context->print_text(fnt_current_font, text.data, x, y);
}

void fnt_print_number(float value, float x, float y)
{
    fnt_print(RtString::from_float(value), x, y);
}

void fnt_load_font_file(RtString const& name, int32_t slot)
{
    fnt_select(slot);
    if (!gfx_context)
        return;
    char resolved[file_path_room];
    if (!gfx_resolve_resource(name.data, resolved) || !gfx_context->load_font(fnt_current_font, resolved))
        gfx_context->install_default_font(fnt_current_font);
}
