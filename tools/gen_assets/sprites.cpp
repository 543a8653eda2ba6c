// The sprites of the game. Their sizes are chosen for the level layouts: the
// air columns are 20 wide, solid and a whole screen tall, because the levels
// test them at the glider's own height; the glider is small (20 x 8) so that
// the corridors between the obstacles can be flown; the shelf is a board
// at most 7 rows thick, because the low updraft under the shelf of level 1-4
// holds the glider at y 140 and lifts it to 137 before the shelf at y 130 is
// tested.
#include "tools/gen_assets/pictures.h"

#include <cstring>
#include <stdexcept>

namespace gen {

namespace {

struct Ink {
    char key;
    Rgb colour;
};

// A small picture from rows of characters; '.' is transparent.
Canvas from_rows(std::vector<char const*> const& rows, std::vector<Ink> const& inks)
{
    int w = int(std::strlen(rows[0]));
    Canvas c(w, int(rows.size()));
    for (int y = 0; y < c.h; ++y) {
        if (int(std::strlen(rows[y])) != w)
            throw std::logic_error("ragged sprite rows");
        for (int x = 0; x < w; ++x)
            for (Ink const& ink : inks)
                if (rows[y][x] == ink.key)
                    c.set(x, y, ink.colour);
    }
    return c;
}

Rgb const outline_navy = rgb(0x1C1E3E);

} // namespace

Canvas make_glider()
{
    return from_rows(
        {
            "oo..................",
            "owo.................",
            "owwo..........ooo...",
            "owwwoooooooooocccoo.",
            "owwwwwwwwwwwwwwwwwwo",
            ".orrrrrrrrrrrrrrrro.",
            "..oooggwwwwwwwgooo..",
            ".....oooooooooo.....",
        },
        { { 'o', outline_navy },
          { 'w', rgb(0xF8F8F0) },
          { 'r', rgb(0xE24048) },
          { 'c', rgb(0x78C8FA) },
          { 'g', rgb(0xB4BAC8) } });
}

// Three frames of 40 x 35 side by side: a bright flash, the fireball, smoke.
Canvas make_explosion()
{
    Canvas c(120, 35);
    Random rnd(0x5EED01);
    double const cx = 18, cy = 16;
    // Frame 0: flash with sparks.
    for (int i = 0; i < 14; ++i) {
        double a = 2 * pi * i / 14 + rnd.unit() * 0.2, r = 9 + rnd.unit() * 5;
        c.line(int(cx), int(cy), int(cx + dcos(a) * r), int(cy + dsin(a) * r), rgb(0xFFB030));
    }
    c.fill_circle(cx, cy, 8, rgb(0xFF9020));
    c.fill_circle(cx, cy, 6, rgb(0xFFE070));
    c.fill_circle(cx - 1, cy - 1, 3.5, rgb(0xFFFFE8));
    // Frame 1: the fireball, its edge broken up.
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 40; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = dx * dx + dy * dy;
            double wobble = 1.8 * dsin(dy * 0.9 + dx * 0.4) + 1.4 * dcos(dx * 1.1 - dy * 0.3);
            double r = 13.5 + wobble;
            if (d > r * r)
                continue;
            double t = d / (r * r);
            Rgb col = t < 0.25 ? rgb(0xFFF2B0) : t < 0.55 ? rgb(0xFFC840) : t < 0.8 ? rgb(0xF87820) : rgb(0xC83818);
            c.set(40 + x, y, col);
        }
    // Frame 2: puffs of smoke with a few embers.
    double const puffs[][3] = { { 14, 16, 7 }, { 23, 12, 6.5 }, { 20, 21, 7.5 }, { 11, 23, 5 }, { 28, 20, 5 } };
    for (auto const& p : puffs)
        c.fill_circle(80 + p[0], p[1], p[2], rgb(0x5A5262));
    for (auto const& p : puffs)
        c.fill_circle(80 + p[0] - 1.5, p[1] - 1.5, p[2] * 0.6, rgb(0x7E7688));
    for (int i = 0; i < 9; ++i) {
        // Two statements: the order of the two draws must not depend on the
        // compiler's order of evaluating arguments.
        int x = rnd.range(6, 30);
        int y = rnd.range(4, 24);
        c.set(80 + x, y, rgb(0xFFA030));
    }
    for (int f = 0; f < 3; ++f) {
        Canvas frame(40, 35);
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.is_opaque(f * 40 + x, y))
                    frame.set(x, y, c.get(f * 40 + x, y));
        frame.outline(rgb(0x3A1A1A));
        c.blit(frame, f * 40, 0);
    }
    return c;
}

// An air column, 20 x 240 and solid: a soft horizontal gradient with
// chevrons that point the way the air moves.
Canvas make_column(bool up)
{
    Canvas c(20, 240);
    Rgb centre = up ? rgb(0xA8E8F4) : rgb(0xF4A8B8);
    Rgb edge = up ? rgb(0x4C9CCC) : rgb(0xB85C84);
    Rgb arrow = up ? rgb(0xE8FCFF) : rgb(0xFFE4EA);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 20; ++x) {
            double t = (x + 0.5 - 10) / 10;
            Rgb col = mix(centre, edge, t * t);
            // Chevrons every 24 rows, 3 rows thick.
            int phase = y % 24;
            double d = (x + 0.5 - 10) < 0 ? 10 - (x + 0.5) : (x + 0.5) - 10;
            int apex = up ? int(5 + d * 0.7) : int(14 - d * 0.7);
            if (x >= 3 && x <= 16 && phase >= apex && phase < apex + 3)
                col = mix(col, arrow, 0.75);
            if (x == 0 || x == 19)
                col = shade(edge, 0.8);
            c.set(x, y, col);
        }
    return c;
}

// Drawn over the downdraft of level 2-4 while its switch is off: a dashed
// yellow frame and lightning marks that say this column can be switched.
Canvas make_switch_overlay()
{
    Canvas c(20, 240);
    Rgb yellow = rgb(0xFFDC50), dark = rgb(0x4A3A10);
    for (int y = 0; y < 240; ++y)
        if ((y / 4) % 2 == 0) {
            c.set(1, y, yellow);
            c.set(18, y, yellow);
        }
    for (int k = 0; k < 4; ++k) {
        int y0 = 24 + k * 60;
        Canvas bolt = from_rows({ "...##", "..##.", ".####", "..##.", ".##..", "##..." }, { { '#', yellow } });
        bolt.outline(dark);
        c.blit(bolt, 6, y0);
    }
    return c;
}

Canvas make_table()
{
    Canvas c(56, 40);
    Rgb wood = rgb(0xB8783C), light = rgb(0xDCA060), darkw = rgb(0x7C4A24);
    c.fill_rect(1, 1, 54, 5, wood);
    c.fill_rect(1, 1, 54, 1, light);
    c.fill_rect(1, 5, 54, 1, darkw);
    c.fill_rect(4, 6, 48, 4, darkw);
    c.fill_rect(6, 6, 5, 33, wood);
    c.fill_rect(45, 6, 5, 33, wood);
    c.fill_rect(6, 6, 1, 33, light);
    c.fill_rect(45, 6, 1, 33, light);
    for (int x = 4; x < 52; x += 9)
        c.set(x, 3, rgb(0xA06830)); // grain
    c.outline(rgb(0x3C2414));
    return c;
}

Canvas make_shelf()
{
    Canvas c(50, 6);
    Rgb wood = rgb(0xC88C50);
    c.fill_rect(1, 1, 48, 4, wood);
    c.fill_rect(1, 1, 48, 1, rgb(0xECB878));
    c.fill_rect(1, 4, 48, 1, rgb(0x8C5A30));
    for (int x = 5; x < 48; x += 11)
        c.set(x, 2, rgb(0xB07840));
    c.outline(rgb(0x3C2414));
    return c;
}

// A burr of steel thorns around a violet core.
Canvas make_spike()
{
    Canvas c(22, 22);
    double const cx = 11, cy = 11;
    for (int i = 0; i < 8; ++i) {
        double a = 2 * pi * i / 8 + pi / 8;
        double tx = cx + dcos(a) * 10, ty = cy + dsin(a) * 10;
        double bx = dcos(a + pi / 2) * 2.6, by = dsin(a + pi / 2) * 2.6;
        double mx = cx + dcos(a) * 4, my = cy + dsin(a) * 4;
        c.fill_triangle(mx + bx, my + by, mx - bx, my - by, tx, ty, rgb(0xDCDCEC));
    }
    c.fill_circle(cx, cy, 5.5, rgb(0x7A3C9C));
    c.fill_circle(cx - 1.5, cy - 1.5, 2.2, rgb(0xB478D8));
    c.outline(rgb(0x281436));
    return c;
}

// A globe lamp hanging on its cord from the top of the screen.
Canvas make_globe()
{
    Canvas c(32, 40);
    double const cx = 16, cy = 24.5, r = 14;
    c.fill_rect(15, 0, 2, 9, rgb(0x40384C));
    c.fill_rect(12, 8, 8, 3, rgb(0xD8A840));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x) {
            double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            double d = dx * dx + dy * dy;
            if (d > 1)
                continue;
            // Continents from a few overlapping waves, lit from the top left.
            double land = dsin(dx * 5.0 + 1.3) + dcos(dy * 4.0 - dx * 2.0) + 0.6 * dsin(dx * 9.0 + dy * 7.0);
            Rgb base = land > 0.9 ? rgb(0x6CB45A) : rgb(0x4682D6);
            double light = 1.15 - 0.55 * ((dx + 0.45) * (dx + 0.45) + (dy + 0.45) * (dy + 0.45));
            c.set(x, y, shade(base, light < 0.55 ? 0.55 : light));
        }
    c.fill_circle(cx - 5, cy - 6, 2.5, rgb(0xE6F4FF));
    c.outline(rgb(0x1C2448));
    return c;
}

Canvas make_drop()
{
    Canvas c(8, 12);
    c.fill_circle(4, 7.8, 3.4, rgb(0x78B4FF));
    c.fill_triangle(4, 0.8, 0.8, 7.5, 7.2, 7.5, rgb(0x78B4FF));
    c.set(3, 6, rgb(0xE8F4FF));
    c.set(3, 7, rgb(0xE8F4FF));
    c.set(4, 4, rgb(0xB8D8FF));
    // The outline may not grow the picture: keep it inside 8 x 12.
    Canvas inner(8, 12);
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 7; ++x)
            if (c.is_opaque(x, y))
                inner.set(x, y, c.get(x, y));
    inner.outline(rgb(0x1E3C8C));
    return inner;
}

// A bat, flying left.
Canvas make_enemy()
{
    return from_rows(
        {
            "..........o..o..........",
            "..........obbo..........",
            "oo.......obbbbo.......oo",
            "owo.....obrbbrbo.....owo",
            "owwo...obbbbbbbbo...owwo",
            "owwwooobbbbbbbbbbooowwwo",
            "owwwwwwwbbbbbbbbwwwwwwwo",
            ".owwwwwwwbbbbbbwwwwwwwo.",
            "..owwowwwwbbbbwwwwowwo..",
            "...oo.owwo.bb.owwo.oo...",
            "......oo...oo...oo......",
        },
        { { 'o', rgb(0x140A1E) }, { 'w', rgb(0x58387A) }, { 'b', rgb(0x7A52A0) }, { 'r', rgb(0xFF4040) } });
}

Canvas make_switch()
{
    Canvas c(14, 20);
    c.line(7, 15, 4, 5, rgb(0xB4B4C0));
    c.line(8, 15, 5, 5, rgb(0x8C8C9C));
    c.fill_circle(4.5, 4.5, 3, rgb(0xE83838));
    c.set(3, 3, rgb(0xFFB0B0));
    c.fill_rect(2, 14, 10, 5, rgb(0x9696AA));
    c.fill_rect(2, 14, 10, 1, rgb(0xC8C8D8));
    c.set(4, 16, rgb(0x505064));
    c.set(9, 16, rgb(0x505064));
    c.outline(rgb(0x202030));
    return c;
}

Canvas make_extra_life()
{
    Canvas c(16, 16);
    Rgb red = rgb(0xEC3C5A);
    c.fill_circle(4.6, 5.2, 3.8, red);
    c.fill_circle(11.4, 5.2, 3.8, red);
    c.fill_triangle(1.0, 6.2, 15.0, 6.2, 8.0, 14.2, red);
    c.fill_circle(4.5, 4.5, 1.4, rgb(0xFFB4C4));
    c.outline(rgb(0x5A1428));
    return c;
}

// A golden hoop; the glider rides in it at its top left.
Canvas make_ring()
{
    Canvas c(28, 24);
    double const cx = 14, cy = 12;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 28; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double outer = (dx / 13) * (dx / 13) + (dy / 11) * (dy / 11);
            double inner = (dx / 9.5) * (dx / 9.5) + (dy / 7.5) * (dy / 7.5);
            if (outer <= 1 && inner > 1)
                c.set(x, y, mix(rgb(0xFFF0A0), rgb(0xE09A28), (dy + 11) / 22));
        }
    Canvas ring(28, 24);
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 27; ++x)
            if (c.is_opaque(x, y))
                ring.set(x, y, c.get(x, y));
    ring.outline(rgb(0x8A5410));
    return ring;
}

} // namespace gen
