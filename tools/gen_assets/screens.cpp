// Full-screen pictures: the level backgrounds, the splash and game-over
// screens and the menu sheet. World 1 is a sunny house, world 2 its leaking
// attic and cellar, the final level the night sky.
#include "tools/gen_assets/glyphs.h"
#include "tools/gen_assets/pictures.h"
#include "tools/gen_assets/writers.h"

#include <cstdio>

namespace gen {

namespace {

// The full-screen pictures are drawn at this size, and the floor and the hills are placed against
// its 240 rows.
constexpr int screen_w = 320, screen_h = 240;
// The glider crashes below y 200, with its 8 rows: the floor starts there.
constexpr int floor_y = 210;

// Each opaque source pixel becomes an s x s block, while transparent ones leave dst as it was;
// with s 3, source pixel (2, 1) fills dst columns x+6..x+8 and rows y+3..y+5.
void scale_blit(Canvas& dst, Canvas const& src, int x, int y, int s)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (src.is_opaque(i, j))
                dst.fill_rect(x + i * s, y + j * s, s, s, src.get(i, j));
}

// Four overlapping ellipses scaled by s; at s 1 the cloud spans roughly x-18 to x+20 and y-10 to
// y+6.
void soft_cloud(Canvas& c, double x, double y, double s, Rgb col)
{
    c.fill_ellipse(x, y, 14 * s, 6 * s, col);
    c.fill_ellipse(x - 9 * s, y + 1 * s, 9 * s, 5 * s, col);
    c.fill_ellipse(x + 10 * s, y + 1 * s, 10 * s, 5 * s, col);
    c.fill_ellipse(x + 2 * s, y - 4 * s, 8 * s, 6 * s, col);
}

void sky(Canvas& c, int x, int y, int w, int h, Rgb top, Rgb bottom)
{
    c.gradient_rect(x, y, w, h, top, bottom);
}

// A window with a frame, a cross bar and a view of the sky.
void window(Canvas& c, int x, int y, int w, int h, Rgb top, Rgb bottom, bool clouds)
{
    // The frame reaches 4 pixels beyond the pane: a one-pixel dark rim outside, then three light
    // rows around the sky.
    Rgb frame = rgb(0xF2EAD8), frame_dark = rgb(0x9C8A70);
    c.fill_rect(x - 4, y - 4, w + 8, h + 8, frame_dark);
    c.fill_rect(x - 3, y - 3, w + 6, h + 6, frame);
    sky(c, x, y, w, h, top, bottom);
    if (clouds) {
        // The clouds are drawn on a canvas the size of the pane, so ellipses running past it are
        // clipped to the pane. Blitting copies only cloud pixels, leaving the sky gradient around
        // them.
        Canvas view(w, h);
        soft_cloud(view, w * 0.3, h * 0.35, 0.7, rgb(0xFFFFFF));
        soft_cloud(view, w * 0.8, h * 0.7, 0.5, rgb(0xF4F8FF));
        c.blit(view, x, y);
    }
    // The cross bars come after the clouds so they lie over them.
    c.fill_rect(x + w / 2 - 1, y, 3, h, frame);
    c.fill_rect(x, y + h / 2 - 1, w, 3, frame);
    // The sill is a dark band below the frame, with a light top line that covers the frame's
    // bottom rim row.
    c.fill_rect(x - 6, y + h + 4, w + 12, 4, frame_dark);
    c.fill_rect(x - 6, y + h + 3, w + 12, 1, frame);
}

void wooden_floor(Canvas& c, Rgb wood)
{
    // The skirting board spans rows floor_y-5 to floor_y-2 and a shadow line fills floor_y-1, so
    // the wall meets the boards without a gap.
    c.fill_rect(0, floor_y - 5, screen_w, 4, rgb(0xF4EEE0)); // skirting board
    c.fill_rect(0, floor_y - 1, screen_w, 1, rgb(0xA09078));
    c.gradient_rect(0, floor_y, screen_w, screen_h - floor_y, shade(wood, 1.1), shade(wood, 0.75));
    // Four plank rows, 8 high from floor_y+2. Each row's seams start at row * 37 mod 60, which is
    // 0, 37, 14 and 51, so seams do not line up between rows.
    for (int row = 0; row < 4; ++row) {
        int y = floor_y + 2 + row * 8;
        c.fill_rect(0, y, screen_w, 1, shade(wood, 0.6));
        for (int x = (row * 37) % 60; x < screen_w; x += 60)
            c.fill_rect(x, y, 1, 8, shade(wood, 0.6));
    }
}

// Wallpaper of soft vertical stripes with a small motif between them.
void wallpaper(Canvas& c, Rgb base, Rgb stripe, Rgb motif)
{
    for (int y = 0; y < floor_y; ++y)
        for (int x = 0; x < screen_w; ++x) {
            // The stripes repeat every 32 columns, with the first 12 in the stripe colour. The
            // motif is a 3-pixel plus centred at column 22, row 11 of each 24-row block.
            Rgb col = (x % 32) < 12 ? stripe : base;
            if ((x % 32) == 22 && (y % 24) >= 10 && (y % 24) < 13)
                col = motif;
            if ((x % 32) >= 21 && (x % 32) <= 23 && (y % 24) == 11)
                col = motif;
            c.set(x, y, col);
        }
    // A darker band at the ceiling keeps the head-up display readable.
    c.gradient_rect(0, 0, screen_w, 12, shade(base, 0.55), shade(base, 0.85));
}

void picture_frame(Canvas& c, int x, int y, int w, int h)
{
    // A dark two-pixel border and a lighter two-pixel mount surround a small landscape of sky, a
    // green hill and a sun near the top right.
    c.fill_rect(x, y, w, h, rgb(0x8A5A2C));
    c.fill_rect(x + 2, y + 2, w - 4, h - 4, rgb(0xC89A50));
    sky(c, x + 4, y + 4, w - 8, h - 8, rgb(0x9AD0F0), rgb(0xE8F4D8));
    c.fill_ellipse(x + w / 2.0, y + h - 4, w / 2.0 - 4, h / 3.0, rgb(0x6CA050));
    c.fill_circle(x + w - 12, y + 11, 4, rgb(0xFFE890));
}

void clock(Canvas& c, int x, int y)
{
    c.fill_circle(x, y, 12, rgb(0x6A4424));
    c.fill_circle(x, y, 10, rgb(0xFAF6EA));
    // Twelve hour marks at radius 8, placed with dsin/dcos and truncated toward zero; the two
    // hands are fixed.
    for (int i = 0; i < 12; ++i)
        c.set(int(x + dcos(2 * pi * i / 12) * 8), int(y + dsin(2 * pi * i / 12) * 8), rgb(0x403020));
    c.line(x, y, x, y - 7, rgb(0x202020));
    c.line(x, y, x + 5, y + 1, rgb(0x202020));
}

// n 1 and 2 choose their rooms and every other n gets the evening room. The wallpaper goes first,
// the furniture over it, and the floor last.
Canvas room(int n)
{
    Canvas c(screen_w, screen_h);
    if (n == 1) {
        wallpaper(c, rgb(0xF6E8C8), rgb(0xF0DCB4), rgb(0xE2A88C));
        window(c, 22, 44, 60, 70, rgb(0x5AAEF0), rgb(0xC8ECFF), true);
        picture_frame(c, 226, 36, 48, 36);
        wooden_floor(c, rgb(0xC08A52));
    } else if (n == 2) {
        wallpaper(c, rgb(0xDCEEE4), rgb(0xCCE4D8), rgb(0x88B8A4));
        window(c, 238, 40, 56, 66, rgb(0x4AA0E8), rgb(0xB8E4FF), true);
        clock(c, 40, 48);
        picture_frame(c, 120, 30, 44, 32);
        wooden_floor(c, rgb(0xA8764A));
    } else {
        // Evening: warm light through a sunset window.
        wallpaper(c, rgb(0xF4D8B8), rgb(0xECC8A4), rgb(0xC88868));
        window(c, 130, 40, 64, 70, rgb(0x6A5AB0), rgb(0xFFB070), false);
        c.fill_circle(162, 98, 9, rgb(0xFFE0A0));
        c.fill_rect(130, 104, 64, 6, rgb(0x6A4A70));
        wooden_floor(c, rgb(0xA86E44));
        // Warm glow from the window.
        for (int y = 0; y < floor_y; ++y)
            for (int x = 0; x < screen_w; ++x) {
                // The weight 0.25 * (1 - d^2) falls off over an ellipse of 160 x 140 around (162,
                // 80): 0.25 at the centre, 0.1875 at (242, 80), and nothing outside.
                double dx = (x - 162) / 160.0, dy = (y - 80) / 140.0;
                double g = 1 - (dx * dx + dy * dy);
                if (g > 0)
                    c.set(x, y, mix(c.get(x, y), rgb(0xFFE8C0), g * 0.25));
            }
    }
    return c;
}

Canvas attic()
{
    Canvas c(screen_w, screen_h);
    c.gradient_rect(0, 0, screen_w, screen_h, rgb(0x2A2C54), rgb(0x54486A));
    // Roof boards and rafters, wet stains under the leaks.
    for (int x = 0; x < screen_w; x += 16)
        c.fill_rect(x, 0, 1, floor_y, rgb(0x242046));
    // Five rafters, 72 apart from x 18, with the last at 306..317 still inside the 320 columns;
    // each has a lighter two-pixel left edge.
    for (int k = 0; k < 5; ++k) {
        int x = 18 + k * 72;
        c.fill_rect(x, 0, 12, floor_y, rgb(0x4A3A48));
        c.fill_rect(x, 0, 2, floor_y, rgb(0x6A5460));
    }
    c.fill_rect(0, 14, screen_w, 8, rgb(0x4A3A48));
    c.fill_rect(0, 14, screen_w, 2, rgb(0x6A5460));
    int const stains[] = { 84, 104, 250 };
    for (int x : stains)
        c.fill_ellipse(x, 24, 9, 5, rgb(0x3A4A6A));
    // A round window with the moon.
    c.fill_circle(282, 70, 20, rgb(0x4A3A48));
    c.fill_circle(282, 70, 17, rgb(0x101838));
    c.fill_circle(288, 64, 6, rgb(0xF0F0D0));
    c.fill_rect(264, 69, 36, 2, rgb(0x4A3A48));
    c.fill_rect(281, 52, 2, 36, rgb(0x4A3A48));
    wooden_floor(c, rgb(0x6A5058));
    return c;
}

Canvas cellar()
{
    Canvas c(screen_w, screen_h);
    // The fixed seed gives the same stone shades on every run, and the order of the rnd calls is
    // part of that.
    Random rnd(0xCE11A7);
    c.fill(rgb(0x1E1A34));
    for (int row = 0; row * 14 < floor_y; ++row) {
        // Odd rows shift 14 pixels, half a stone, to the left; the stone cut at the left edge is
        // clipped by set. Rows run while row * 14 < floor_y, so there are 15 rows ending at row
        // 209.
        int off = (row % 2) * 14;
        for (int x = -off; x < screen_w; x += 28) {
            Rgb stone = mix(rgb(0x3C3660), rgb(0x50466E), rnd.unit());
            c.fill_rect(x + 1, row * 14 + 1, 26, 12, stone);
            c.fill_rect(x + 1, row * 14 + 1, 26, 1, shade(stone, 1.25));
        }
    }
    // This darker band goes over the stones, after them, so the head-up display reads on it as it
    // does on the wallpaper.
    c.gradient_rect(0, 0, screen_w, 12, rgb(0x141024), rgb(0x1E1A34));
    // A lamp's pool of light on the wall.
    for (int y = 0; y < floor_y; ++y)
        for (int x = 0; x < screen_w; ++x) {
            // The lamp's light mixes toward a warm colour with a weight of up to 0.3 at (240, 60),
            // fading to nothing at the edge of the 120 x 110 ellipse.
            double dx = (x - 240) / 120.0, dy = (y - 60) / 110.0;
            double g = 1 - (dx * dx + dy * dy);
            if (g > 0)
                c.set(x, y, mix(c.get(x, y), rgb(0xE8B070), g * 0.3));
        }
    c.gradient_rect(0, floor_y, screen_w, screen_h - floor_y, rgb(0x3A3450), rgb(0x1A1628));
    c.fill_rect(0, floor_y, screen_w, 1, rgb(0x5A5274));
    return c;
}

void stars(Canvas& c, int count, int max_y, uint32_t seed)
{
    Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        // Each star takes its rnd values in a fixed order (x, y, colour, then the plus chance), so
        // the seed alone fixes the field. Reordering these calls changes every star after it.
        int x = rnd.range(0, screen_w - 1), y = rnd.range(0, max_y);
        Rgb col = mix(rgb(0x9098C8), rgb(0xFFFFF0), rnd.unit());
        c.set(x, y, col);
        // About one star in ten gets four dimmer neighbours forming a plus; neighbours off the
        // canvas are dropped by set.
        if (rnd.range(0, 9) == 0) {
            c.set(x - 1, y, shade(col, 0.6));
            c.set(x + 1, y, shade(col, 0.6));
            c.set(x, y - 1, shade(col, 0.6));
            c.set(x, y + 1, shade(col, 0.6));
        }
    }
}

Canvas night()
{
    Canvas c(screen_w, screen_h);
    c.gradient_rect(0, 0, screen_w, screen_h, rgb(0x0A0C2A), rgb(0x3A2E6A));
    stars(c, 160, 200, 0x57A85);
    c.fill_circle(250, 46, 16, rgb(0xFFF6D8));
    // A dark disc set up and to the right over the moon leaves a crescent.
    c.fill_circle(257, 41, 14, rgb(0x12143A)); // a crescent
    // Roofs of a town along the bottom.
    Random rnd(0x70E);
    for (int x = 0; x < screen_w;) {
        // Houses are 18 to 34 wide and 14 to 34 high. Each body reaches past the bottom and is
        // clipped there, and the roof triangle overhangs by 2 on each side and rises 10.
        int w = rnd.range(18, 34), h = rnd.range(14, 34);
        c.fill_rect(x, floor_y - h, w, screen_h, rgb(0x141030));
        c.fill_triangle(x - 2, floor_y - h, x + w + 2, floor_y - h, x + w / 2.0, floor_y - h - 10, rgb(0x141030));
        // Windows sit on a grid of 8 columns by 9 rows inside each house, and about one in four is
        // lit. The number of rnd calls depends on each house's size, and this still repeats
        // exactly for the fixed seed.
        for (int wy = floor_y - h + 5; wy < screen_h - 6; wy += 9)
            for (int wx = x + 4; wx < x + w - 5; wx += 8)
                if (rnd.range(0, 3) == 0)
                    c.fill_rect(wx, wy, 3, 4, rgb(0xFFD870));
        // The next house starts 0 to 4 pixels after this one; the loop ends once x passes the
        // right edge, and the last house is clipped.
        x += w + rnd.range(0, 4);
    }
    return c;
}

} // namespace

Canvas make_background(int n)
{
    // n up to 3 goes to room, so 0 or a negative n also gets the evening room; 4 is the attic, 5
    // the cellar and anything above 5 the night.
    Canvas c = n <= 3 ? room(n) : n == 4 ? attic() : n == 5 ? cellar() : night();
    // The 16-bit screen would band the gradients, so the whole background is dithered after
    // drawing.
    dither565(c);
    return c;
}

Canvas make_splash(bool ready)
{
    Canvas c(screen_w, screen_h);
    c.gradient_rect(0, 0, screen_w, screen_h, rgb(0x3A6ED8), rgb(0xFFD8B0));
    c.fill_circle(70, 150, 26, rgb(0xFFE6A8));
    soft_cloud(c, 262, 96, 1.0, rgb(0xFFF4F0));
    soft_cloud(c, 60, 70, 0.8, rgb(0xFFE8E8));
    soft_cloud(c, 180, 110, 0.6, rgb(0xFFECE0));
    // Rolling hills.
    for (int x = 0; x < screen_w; ++x) {
        // Each column gets a far ridge near row 150 (±16) and a near ridge near row 185 (±19),
        // made from two sines each. The near hill is filled second, so it covers the far one.
        int far = 150 + int(10 * dsin(x / 37.0) + 6 * dsin(x / 13.0 + 1));
        int near = 185 + int(14 * dsin(x / 53.0 + 2) + 5 * dsin(x / 19.0));
        for (int y = far; y < screen_h; ++y)
            c.set(x, y, mix(rgb(0x7AB874), rgb(0x4A8A5A), (y - far) / 90.0));
        for (int y = near; y < screen_h; ++y)
            c.set(x, y, mix(rgb(0x5AA048), rgb(0x2E6A3A), (y - near) / 55.0));
    }
    std::string const title = "SORVEL";
    // The text is centred by integer halving of the free width; the title uses 6-pixel blocks and
    // a shadow 3 blocks deep.
    draw_text(c, (screen_w - text_width(title, 6)) / 2, 14, title, 6, rgb(0xFFF8D0), rgb(0xFF9A3C), rgb(0x2A1E4A), 3);
    std::string const sub = "Ein Segelflug durchs Haus";
    draw_text(c, (screen_w - text_width(sub, 1)) / 2, 64, sub, 1, rgb(0xFFFFFF), rgb(0xFFF0C8), rgb(0x2A1E4A));
    scale_blit(c, make_glider(), 34, 96, 3);
    // The ready screen gets a dark banner over rows 176..215 with the start text; the other screen
    // shows a small label at the bottom left instead.
    if (ready) {
        std::string const go = "LOS GEHT'S!";
        c.fill_rect(0, 176, screen_w, 40, rgb(0x2A1E4A));
        draw_text(c, (screen_w - text_width(go, 3)) / 2, 182, go, 3, rgb(0xFFFFFF), rgb(0xFFD060), rgb(0x000000), 2);
    } else {
        draw_text(c, 8, 228, "v1.0", 1, rgb(0xE8F0E0), rgb(0xE8F0E0), rgb(0x1E3A20));
    }
    dither565(c);
    return c;
}

// The menu sheet: item marks at rows 0 and 66 (128 x 14 each), the panel at
// row 80 (128 x 80). The menu draws the panel at (170, 140) and the mark of
// the selected item over it at (170, 140 + 22 x item); the marks' key-coloured
// pixels let the panel show through.
Canvas make_menu_sheet()
{
    // Rows 14..65 are never drawn, so they stay transparent between the two marks and the panel.
    Canvas c(128, 160);
    // Panel: a rounded dark board with the two items.
    Canvas panel(128, 80);
    panel.gradient_rect(0, 0, 128, 80, rgb(0x2E2A66), rgb(0x1A1840));
    // The light top and left edges and the dark bottom and right edges make the panel look raised.
    for (int x = 0; x < 128; ++x) {
        panel.set(x, 0, rgb(0x8C88D8));
        panel.set(x, 79, rgb(0x0E0C24));
    }
    for (int y = 0; y < 80; ++y) {
        panel.set(0, y, rgb(0x8C88D8));
        panel.set(127, y, rgb(0x0E0C24));
    }
    // Three pixels per corner, the corner and its two neighbours, are cleared to round the board.
    // They stay transparent in the sheet because blit skips them.
    int const corner[][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    for (auto const& p : corner) {
        panel.clear_pixel(p[0], p[1]);
        panel.clear_pixel(127 - p[0], p[1]);
        panel.clear_pixel(p[0], 79 - p[1]);
        panel.clear_pixel(127 - p[0], 79 - p[1]);
    }
    std::string const items[2] = { "Spiel starten", "Beenden" };
    // The items sit at y 3 and 25, 22 apart, which matches the menu's 22-pixel step for the mark,
    // so each 14-row mark frames its item's line.
    for (int i = 0; i < 2; ++i)
        draw_text(panel, (128 - text_width(items[i], 1)) / 2, 22 * i + 3, items[i], 1, rgb(0xFFFFFF), rgb(0xFFDC96),
                  rgb(0x0A0820));
    // A separator line at row 47, with the two help lines below it at rows 53 and 65.
    panel.fill_rect(8, 47, 112, 1, rgb(0x4A46A0));
    draw_text(panel, (128 - text_width("Pfeile: Auswahl", 1)) / 2, 53, "Pfeile: Auswahl", 1, rgb(0xB8B4F0),
              rgb(0x9490D8), rgb(0x0A0820));
    draw_text(panel, (128 - text_width("X / Enter: OK", 1)) / 2, 65, "X / Enter: OK", 1, rgb(0xB8B4F0), rgb(0x9490D8),
              rgb(0x0A0820));
    c.blit(panel, 0, 80);
    // Marks: a gold frame with an arrow at each end, open inside.
    for (int m = 0; m < 2; ++m) {
        // Both marks are the same drawing, gold on the top and left and darker on the bottom and
        // right. Their inside is never set, so it stays transparent.
        int y0 = m == 0 ? 0 : 66;
        Rgb gold = rgb(0xFFD24A), deep = rgb(0xB07818);
        for (int x = 2; x < 126; ++x) {
            c.set(x, y0, gold);
            c.set(x, y0 + 13, deep);
        }
        for (int y = 1; y < 13; ++y) {
            c.set(1, y0 + y, gold);
            c.set(126, y0 + y, deep);
        }
        // Arrows pointing at the item from both ends.
        for (int k = 0; k < 4; ++k)
            for (int y = 3 + k; y <= 10 - k; ++y) {
                // Column 4 + k spans rows 3 + k to 10 - k, so the left arrow narrows from 8 rows
                // to 2 and points right, toward the text. The right arrow mirrors it.
                c.set(4 + k, y0 + y, gold);
                c.set(123 - k, y0 + y, gold);
            }
    }
    return c;
}

// Drawn additively at half strength behind the panel: a soft violet glow.
Canvas make_menu_glow()
{
    Canvas c(132, 94);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double dx = (x + 0.5 - c.w / 2.0) / (c.w / 2.0), dy = (y + 0.5 - c.h / 2.0) / (c.h / 2.0);
            // Fourth powers give a squarer falloff than an ellipse; pixels with d of 1 or more
            // stay transparent.
            double d = dx * dx * dx * dx + dy * dy * dy * dy;
            if (d >= 1)
                continue;
            double g = 1 - d;
            // Each pixel is dithered as it is set, since this picture does not go through
            // dither565(Canvas&).
            c.set(x, y, dither565(mix(rgb(0x100818), rgb(0x6A50B0), g), x, y));
        }
    return c;
}

Canvas make_game_over()
{
    Canvas c(screen_w, screen_h);
    c.gradient_rect(0, 0, screen_w, screen_h, rgb(0x1A0A24), rgb(0x4A1830));
    Random rnd(0x6A3E);
    for (int i = 0; i < 90; ++i) {
        int x = rnd.range(0, screen_w - 1), y = rnd.range(-10, 180);
        // Ninety streaks slant 3 pixels left over 9 rows; those starting above the top are clipped
        // by line's calls to set.
        c.line(x, y, x - 3, y + 9, rgb(0x5A4A80));
    }
    for (int x = 0; x < screen_w; ++x) {
        // The hill line runs near row 168 (±12), with each column shaded darker toward the bottom.
        int hill = 168 + int(8 * dsin(x / 29.0) + 4 * dsin(x / 11.0));
        for (int y = hill; y < screen_h; ++y)
            c.set(x, y, mix(rgb(0x2A1830), rgb(0x120814), (y - hill) / 70.0));
    }
    std::string const title = "GAME OVER";
    draw_text(c, (screen_w - text_width(title, 5)) / 2, 60, title, 5, rgb(0xFFD0C0), rgb(0xE03040), rgb(0x000000), 3);
    std::string const hint = "Enter: weiter";
    draw_text(c, (screen_w - text_width(hint, 1)) / 2, 120, hint, 1, rgb(0xE0C8D8), rgb(0xC0A0B8), rgb(0x000000));
    dither565(c);
    return c;
}

bool write_pictures(std::string const& out)
{
    struct Item {
        char const* name;
        Canvas picture;
    };
    // Every picture in the table is drawn when the array is built, before any file is written. All
    // of them are held in memory together.
    Item const pngs[] = {
        { "gfx/splash.png", make_splash(false) },  { "gfx/splash2.png", make_splash(true) },
        { "gfx/explosion.png", make_explosion() }, { "gfx/plane.png", make_glider() },
        { "gfx/up.png", make_column(true) },       { "gfx/down.png", make_column(false) },
        { "gfx/tisch.png", make_table() },         { "gfx/regal.png", make_shelf() },
        { "gfx/stachel.png", make_spike() },       { "gfx/globus.png", make_globe() },
        { "gfx/tropfen.png", make_drop() },        { "gfx/enemy.png", make_enemy() },
        { "gfx/schalter.png", make_switch() },     { "gfx/1up.png", make_extra_life() },
        { "gfx/up1.png", make_switch_overlay() },  { "gfx/ring.png", make_ring() },
        { "gfx/menu.png", make_menu_sheet() },     { "gfx/menbg.png", make_menu_glow() },
        { "gfx/gameover.png", make_game_over() },  { "smalfont.png", make_font_picture() },
    };
    for (Item const& item : pngs)
        if (!write_png(out + "/" + item.name, item.picture)) {
            std::fprintf(stderr, "gen_assets: cannot write %s/%s\n", out.c_str(), item.name);
            return false;
        }
    for (int n = 1; n <= 6; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "gfx/back%d.bmp", n);
        // The backgrounds are written as BMP files named back1 to back6, each drawn and written in
        // turn.
        if (!write_bmp(out + "/" + name, make_background(n))) {
            std::fprintf(stderr, "gen_assets: cannot write %s/%s\n", out.c_str(), name);
            return false;
        }
    }
    return true;
}

} // namespace gen
