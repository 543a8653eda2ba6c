/*
 * Draws into an RGB canvas where every write goes through set, which clips to the bounds and marks
 * the pixel opaque. Because of this, the shape routines may run past the edges, and blit and
 * outline can tell drawn pixels from untouched ones. Colours are mixed and scaled through a
 * rounding clamp, and dither565 cuts each channel to 5-6-5 precision with a 4 x 4 ordered
 * threshold. Random is an xorshift generator and dsin/dcos evaluate a fixed series, so the pixels
 * depend only on this arithmetic.
 */
#include "tools/gen_assets/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace gen {

// Rounds half up after clamping: 127.5 gives 128, -3 gives 0 and 300 gives 255.
static int clamp255(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return int(v + 0.5);
}

// A t outside 0..1 extrapolates past a or b, and the clamp then holds each channel to 0..255.
Rgb mix(Rgb a, Rgb b, double t)
{
    return { clamp255(a.r + (b.r - a.r) * t), clamp255(a.g + (b.g - a.g) * t), clamp255(a.b + (b.b - a.b) * t) };
}

Rgb shade(Rgb c, double f)
{
    return { clamp255(c.r * f), clamp255(c.g * f), clamp255(c.b * f) };
}

// Every pixel starts as black Rgb{} and transparent, so a picture is opaque only where something
// was drawn.
Canvas::Canvas(int width, int height)
    : w(width)
    , h(height)
    , px(size_t(width) * height)
    , opaque(size_t(width) * height, 0)
{
}

// Writes outside the canvas are dropped, which lets shapes overhang any edge without checks in the
// callers.
void Canvas::set(int x, int y, Rgb c)
{
    if (!inside(x, y))
        return;
    px[size_t(y) * w + x] = c;
    opaque[size_t(y) * w + x] = 1;
}

// Only the opaque flag is cleared; the stored colour stays but is no longer copied by blit or seen
// by outline.
void Canvas::clear_pixel(int x, int y)
{
    if (inside(x, y))
        opaque[size_t(y) * w + x] = 0;
}

void Canvas::fill(Rgb c)
{
    fill_rect(0, 0, w, h, c);
}

// A zero or negative width or height draws nothing, and the parts off the canvas are clipped by
// set.
void Canvas::fill_rect(int x, int y, int rw, int rh, Rgb c)
{
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            set(i, j, c);
}

void Canvas::gradient_rect(int x, int y, int rw, int rh, Rgb top, Rgb bottom)
{
    for (int j = 0; j < rh; ++j) {
        // Row j gets t = j / (rh - 1), so a 5-row gradient uses t = 0, .25, .5, .75, 1 and the
        // last row is exactly bottom; a single row gets top.
        Rgb c = mix(top, bottom, rh > 1 ? double(j) / (rh - 1) : 0.0);
        for (int i = 0; i < rw; ++i)
            set(x + i, y + j, c);
    }
}

void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, Rgb c)
{
    // The bounding box is widened by one pixel and clamped to the canvas, so only pixels that can
    // be inside are tested.
    int x0 = std::max(0, int(cx - rx) - 1), x1 = std::min(w - 1, int(cx + rx) + 1);
    int y0 = std::max(0, int(cy - ry) - 1), y1 = std::min(h - 1, int(cy + ry) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres are tested against the normalised ellipse equation, so a pixel is
            // drawn when its centre lies inside.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                set(x, y, c);
        }
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c)
{
    // Integer Bresenham over all octants: err tracks the distance from the ideal line, and each
    // step moves in x, in y or in both; both endpoints are drawn.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::fill_triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c)
{
    int minx = std::max(0, int(std::min({ x0, x1, x2 })) - 1),
        maxx = std::min(w - 1, int(std::max({ x0, x1, x2 })) + 1);
    int miny = std::max(0, int(std::min({ y0, y1, y2 })) - 1),
        maxy = std::min(h - 1, int(std::max({ y0, y1, y2 })) + 1);
    // Twice the signed area; dividing the barycentric weights by it makes them positive inside for
    // either winding, and a degenerate triangle draws nothing.
    double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0)
        return;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) {
            double px_ = x + 0.5, py_ = y + 0.5;
            double a = ((x1 - px_) * (y2 - py_) - (x2 - px_) * (y1 - py_)) / area;
            double b = ((x2 - px_) * (y0 - py_) - (x0 - px_) * (y2 - py_)) / area;
            // The third weight follows from the first two because the three always sum to one.
            double g = 1.0 - a - b;
            if (a >= 0 && b >= 0 && g >= 0)
                set(x, y, c);
        }
}

void Canvas::outline(Rgb c)
{
    // The flags are tested on a copy taken before drawing, so new outline pixels do not count as
    // opaque and the outline stays one pixel wide instead of spreading across the rows.
    std::vector<uint8_t> was = opaque;
    auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && was[size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!on(x, y) && (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1)))
                set(x, y, c);
}

void Canvas::blit(Canvas const& src, int x, int y)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (src.opaque[size_t(j) * src.w + i])
                set(x + i, y + j, src.px[size_t(j) * src.w + i]);
}

// The threshold for a pixel comes from this 4 x 4 table, indexed by the low two bits of y and x.
static int const bayer4[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };

static int dither_channel(int v, int bits, int threshold)
{
    // Example for a 5-bit channel: v 100 with threshold 0 gives q 12 and full 96 | 3 = 99; v 255
    // with threshold 15 adds 7, clamps to 255, gives q 31 and full 255.
    int step = 1 << (8 - bits);
    // Offset by the threshold, then cut to the channel's precision and
    // spread the top bits into the low ones as the screen conversion does.
    int q = std::min(255, v + (threshold * step) / 16) >> (8 - bits);
    // Copying the top bits into the freed low bits makes the largest q map to 255, not to 248 or
    // 252.
    int full = (q << (8 - bits)) | (q >> (2 * bits - 8));
    return std::min(full, 255);
}

Rgb dither565(Rgb c, int x, int y)
{
    int t = bayer4[y & 3][x & 3];
    return { dither_channel(c.r, 5, t), dither_channel(c.g, 6, t), dither_channel(c.b, 5, t) };
}

void dither565(Canvas& c)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.px[size_t(y) * c.w + x] = dither565(c.px[size_t(y) * c.w + x], x, y);
}

// Xorshift with shifts 13, 17 and 5; a zero state would stay zero, which the constructor prevents
// by turning seed 0 into 1.
uint32_t Random::next()
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

int Random::range(int lo, int hi)
{
    // The span is hi - lo + 1 values, taken by modulo, so range(0, 9) yields 0 through 9.
    return lo + int(next() % uint32_t(hi - lo + 1));
}

double Random::unit()
{
    // The top 24 bits are divided by 2^24, giving values from 0 up to just below 1.
    return (next() >> 8) / double(1 << 24);
}

double dsin(double x)
{
    // Reduce to [-pi, pi], then to [-pi/2, pi/2], then a Taylor series
    // good to about 1e-9 there.
    double turns = x / (2 * pi);
    // k is the nearest whole number of turns; for example x = 3pi/4 gives turns 0.375 and k 0, and
    // the fold below turns it into pi/4.
    long long k = (long long)(turns >= 0 ? turns + 0.5 : turns - 0.5);
    x -= double(k) * 2 * pi;
    if (x > pi / 2)
        x = pi - x;
    else if (x < -pi / 2)
        x = -pi - x;
    double x2 = x * x;
    double term = x, sum = x;
    // Eight more terms after x reach the x^17 term, with each term built from the previous one.
    for (int n = 1; n <= 8; ++n) {
        term *= -x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double dcos(double x)
{
    // The cosine is the sine shifted by a quarter turn, so both share the same reduction.
    return dsin(x + pi / 2);
}

} // namespace gen
