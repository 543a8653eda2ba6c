// A small pixel canvas for drawing the game's pictures from code: 8-bit RGB
// with a per-pixel opaque flag, plus the few shapes and colour helpers the
// pictures are made of. Everything is integer or plain double arithmetic so
// that the same build writes the same bytes every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gen {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

constexpr Rgb rgb(uint32_t hex)
{
    return { int(hex >> 16) & 255, int(hex >> 8) & 255, int(hex) & 255 };
}

// Linear mix of a and b: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);
// Scales every channel by f (1 = unchanged), clamped to 0..255.
Rgb shade(Rgb c, double f);

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    std::vector<uint8_t> opaque; // 1 = drawn, 0 = transparent

    Canvas(int width, int height);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void set(int x, int y, Rgb c);
    Rgb get(int x, int y) const { return px[size_t(y) * w + x]; }
    bool is_opaque(int x, int y) const { return inside(x, y) && opaque[size_t(y) * w + x]; }
    void clear_pixel(int x, int y);

    void fill(Rgb c);
    void fill_rect(int x, int y, int rw, int rh, Rgb c);
    // Vertical gradient over the rectangle, top colour to bottom colour.
    void gradient_rect(int x, int y, int rw, int rh, Rgb top, Rgb bottom);
    void fill_ellipse(double cx, double cy, double rx, double ry, Rgb c);
    void fill_circle(double cx, double cy, double r, Rgb c) { fill_ellipse(cx, cy, r, r, c); }
    void line(int x0, int y0, int x1, int y1, Rgb c);
    void fill_triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c);
    // A one-pixel outline around every opaque pixel (4-neighbourhood) in colour c.
    void outline(Rgb c);
    // Copies src with its top-left at (x, y); only src's opaque pixels.
    void blit(Canvas const& src, int x, int y);
};

// Ordered 4 x 4 dithering of c to RGB565 precision at pixel (x, y): the
// screen is 16-bit, and gradients dithered here do not band there.
Rgb dither565(Rgb c, int x, int y);
void dither565(Canvas& c);

// Deterministic pseudo-random numbers (xorshift32).
struct Random {
    uint32_t s;
    explicit Random(uint32_t seed)
        : s(seed ? seed : 1)
    {
    }
    uint32_t next();
    int range(int lo, int hi); // lo .. hi inclusive
    double unit();             // 0 .. 1
};

// Sine and cosine of radians from our own polynomial, so that no libm
// difference changes a byte of the output.
double dsin(double x);
double dcos(double x);
constexpr double pi = 3.14159265358979323846;

} // namespace gen
