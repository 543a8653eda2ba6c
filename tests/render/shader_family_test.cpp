// The sixteen shader variants on every kind of primitive: triangles on the
// affine and the perspective path, lines, and the perspective span by
// itself. Expected frames come from the per-pixel rules written out plainly
// below (a reference independent of the shader code) on interpolant values
// chosen so that every gradient, edge value and reciprocal involved is
// exact, plus pixel values worked out by hand for each variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/shader_variant.h"
#include "render/shaders/span_template.h"
#include "render/shaders/triangle_setup.h"
#include "render/swr.h"
#include "render/swr_state.h"
#include "render_fixture.h"

namespace {

using swr::ClipVertex;

constexpr uint16_t key_colour = 0xF810;
constexpr int32_t fx_one = 65536;

// Interpolants of one pixel or vertex, 16.16.
struct Attr {
    int32_t z, s, t, r, g, b, i;
};

int64_t floor_div(int64_t n, int64_t d)
{
    int64_t q = n / d;
    if (n % d != 0 && (n < 0) != (d < 0))
        --q;
    return q;
}

// A 4x4 texture, rows stored top to bottom. Element 9 (row 2, column 1)
// is the one the hand-worked pixel samples; element 10 is the key.
constexpr uint16_t texture_4x4[16] = {
    0x0841, 0x1082, 0x18C3,     0x2104, //
    0x2945, 0x3186, 0x39C7,     0x4208, //
    0x4A49, 0x8A52, key_colour, 0x5ACB, //
    0x630C, 0x6B4D, 0x738E,     0x7BCF, //
};

struct Outcome {
    bool colour_written;
    uint16_t colour;
    bool depth_written;
    int16_t depth;
};

// The per-pixel rules of variant k on one pixel, as the rules state them:
// depth test and write, texel and key, colour and light, store.
Outcome reference_pixel(int k, Attr const& a, int16_t stored)
{
    bool const textured = k & 8, coloured = k & 4, lit = k & 2, depth_tested = k & 1;
    Outcome out { false, 0, false, 0 };
    if (depth_tested) {
        int32_t const zd = a.z >> 16;
        if (stored < zd)
            return out;
        out.depth_written = true;
        out.depth = static_cast<int16_t>(zd);
    }
    uint32_t texel = 0;
    if (textured) {
        uint32_t const col = (3u * (static_cast<uint32_t>(a.s) & 0xFFFF)) >> 16;
        uint32_t const row = 3u - ((3u * (static_cast<uint32_t>(a.t) & 0xFFFF)) >> 16);
        texel = texture_4x4[row * 4 + col];
        if (texel == key_colour)
            return out;
    }
    uint32_t r8 = 255, g8 = 255, b8 = 255;
    if (textured) {
        r8 = (texel >> 11) * 8;
        g8 = ((texel >> 5) & 63) * 4;
        b8 = (texel & 31) * 8;
    }
    uint32_t const r = static_cast<uint32_t>(a.r), g = static_cast<uint32_t>(a.g), b = static_cast<uint32_t>(a.b);
    int32_t grey = a.i >> 16;
    grey = grey < 0 ? 0 : grey > 255 ? 255 : grey;
    uint32_t const l = static_cast<uint32_t>(grey);
    uint32_t pixel;
    if (!coloured && !lit)
        pixel = textured ? texel : 0xFFFF;
    else if (textured && !coloured)
        pixel = texel; // the light of a textured, uncoloured pixel is not used
    else if (coloured && !lit)
        pixel = (((r * r8) >> 19) << 11) + (((g * g8) >> 18) << 5) + ((b * b8) >> 19);
    else {
        uint32_t const rr = coloured ? (r * r8) >> 16 : 255;
        uint32_t const gg = coloured ? (g * g8) >> 16 : 255;
        uint32_t const bb = coloured ? (b * b8) >> 16 : 255;
        pixel = (((l * rr) >> 11) << 11) + (((l * gg) >> 10) << 5) + ((l * bb) >> 11);
    }
    out.colour_written = true;
    out.colour = static_cast<uint16_t>(pixel);
    return out;
}

// The interpolants of the affine triangle at pixel (c, r) of its own frame:
// every change per pixel is a multiple of 1/16 of the change over the
// 16-pixel legs, so the plane is exact at every sample point.
Attr plane(int c, int r)
{
    return Attr {
        ((100 + 2 * r + c) << 16) | 0x8000, // depth 100 + 2r + c
        32768 + 4096 * c,                   // s: columns 1, 2, then 0 after the wrap at c = 8
        16384 + 4096 * r,                   // t
        65536 - 2048 * c,                   // r
        16384 + 3072 * r,                   // g
        40000,                              // b
        (-5 + 18 * c + 40 * r) * fx_one,    // I: clamped below 0 and above 255
    };
}

// The perspective triangle varies by row only (every span step is then
// 0 and exact) and samples column 2, whose rows 2 to 6 hit the key.
Attr plane_by_row(int, int r)
{
    Attr a = plane(0, r);
    a.s = 45056;
    return a;
}

ClipVertex vertex(int32_t x, int32_t y, int32_t w, int k, Attr const& a)
{
    ClipVertex v = screen_vertex(x, y, a.z);
    v.w = w;
    int32_t* out = v.varying;
    if (k & 8) {
        *out++ = a.s;
        *out++ = a.t;
    }
    if (k & 4) {
        *out++ = a.r;
        *out++ = a.g;
        *out++ = a.b;
    }
    if (k & 2)
        *out = a.i;
    return v;
}

struct VariantCase {
    int k;
    // The pixel at (2, 3) of the triangle, worked out by hand from the
    // interpolants there: s = 0.625, t = 0.4375 (texel 9 = 0x8A52, that is
    // 17, 18, 18), r = 0.9375, g = 0.390625, b = 40000/65536, grey 151.
    uint16_t hand_pixel;
};

// 4, 5:   (61440*255)>>19 = 29, (25600*255)>>18 = 24, (40000*255)>>19 = 19.
// 2, 3:   151*255 = 38505: 18, 37, 18.
// 6, 7:   bytes 239, 99, 155; 151*239>>11 = 17, 151*99>>10 = 14, 151*155>>11 = 11.
// 12, 13: (61440*136)>>19 = 15, (25600*72)>>18 = 7, (40000*144)>>19 = 10.
// 14, 15: bytes 127, 28, 87; 151*127>>11 = 9, 151*28>>10 = 4, 151*87>>11 = 6.
VariantCase const variant_cases[] = {
    { 0, 0xFFFF },  { 1, 0xFFFF },  { 2, 0x94B2 },  { 3, 0x94B2 },  { 4, 0xEB13 },  { 5, 0xEB13 },
    { 6, 0x89CB },  { 7, 0x89CB },  { 8, 0x8A52 },  { 9, 0x8A52 },  { 10, 0x8A52 }, { 11, 0x8A52 },
    { 12, 0x78EA }, { 13, 0x78EA }, { 14, 0x4886 }, { 15, 0x4886 },
};

class ShaderFamily : public RenderTest, public ::testing::WithParamInterface<VariantCase> {
protected:
    static constexpr int frame_x = 20, frame_y = 30; // where the triangle's frame starts

    void SetUp() override
    {
        RenderTest::SetUp();
        swr_bind_texture(texture_4x4, 4, 4);
        swr_set_texture_key(key_colour, 1);
        // Column 4 holds depth 104: a pixel of depth 104 passes there (equal
        // depth), deeper ones fail.
        for (int y = 0; y < frame_height; ++y)
            depth[y * frame_width + frame_x + 4] = 104;
        use_variant(GetParam().k);
    }

    // The triangle with 16-pixel legs whose doubled area is 2^16, so the
    // area reciprocal is exactly 2^16: pixel (c, r) of its frame is covered
    // when c + r <= 15.
    void draw_triangle(Attr (*attr)(int, int), int32_t w)
    {
        int const k = GetParam().k;
        ClipVertex const a = vertex(16 * frame_x, 16 * frame_y, w, k, attr(0, 0));
        ClipVertex const b = vertex(16 * frame_x, 16 * (frame_y + 16), w, k, attr(0, 16));
        ClipVertex const c = vertex(16 * (frame_x + 16), 16 * frame_y, w, k, attr(16, 0));
        g_swr.rasterizer.draw_triangle(&a, &b, &c);
    }

    // The frame the reference rules give for the same triangle.
    void expect_triangle(Attr (*attr)(int, int))
    {
        std::vector<uint16_t> want_colour = before_colour;
        std::vector<int16_t> want_depth = before_depth;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c + r <= 15; ++c) {
                int const i = (frame_y + r) * frame_width + frame_x + c;
                Outcome const o = reference_pixel(GetParam().k, attr(c, r), before_depth[i]);
                if (o.colour_written)
                    want_colour[i] = o.colour;
                if (o.depth_written)
                    want_depth[i] = o.depth;
            }
        }
        expect_frame(want_colour, want_depth);
    }

    void expect_frame(std::vector<uint16_t> const& want_colour, std::vector<int16_t> const& want_depth)
    {
        int wrong = 0;
        for (size_t i = 0; i < colour.size() && wrong < 5; ++i) {
            if (colour[i] != want_colour[i] || depth[i] != want_depth[i]) {
                ADD_FAILURE() << "pixel " << i % frame_width << "," << i / frame_width << ": colour " << std::hex
                              << colour[i] << " want " << want_colour[i] << std::dec << ", depth " << depth[i]
                              << " want " << want_depth[i];
                ++wrong;
            }
        }
    }

    void remember() { before_colour = colour, before_depth = depth; }

    std::vector<uint16_t> before_colour;
    std::vector<int16_t> before_depth;
};

TEST_P(ShaderFamily, AffineTriangle)
{
    int const k = GetParam().k;
    remember();
    draw_triangle(plane, fx_one);
    expect_triangle(plane);
    EXPECT_EQ(pixel(frame_x + 2, frame_y + 3), GetParam().hand_pixel);
    EXPECT_EQ(depth_at(frame_x + 2, frame_y + 3), (k & 1) ? 108 : 0x7F7F);
    if (k & 8) {
        // (5, 2) samples texel 10, the key: no colour, but its depth stays.
        EXPECT_EQ(pixel(frame_x + 5, frame_y + 2), background_colour);
        EXPECT_EQ(depth_at(frame_x + 5, frame_y + 2), (k & 1) ? 109 : 0x7F7F);
    }
}

TEST_P(ShaderFamily, PerspectiveTriangle)
{
    // w = 2 everywhere: the members divide every varying by w at the
    // vertices and multiply it back per piece; with even values both are
    // exact, so the frame is that of the rules on the plane.
    remember();
    g_swr.rasterizer.perspective = 1;
    draw_triangle(plane_by_row, 2 * fx_one);
    g_swr.rasterizer.perspective = 0;
    expect_triangle(plane_by_row);
}

TEST_P(ShaderFamily, Line)
{
    int const k = GetParam().k;
    remember();
    // From inside pixel (1, 1) to inside pixel (12, 5): x-major, 11 steps;
    // the far end carries the triangle's interpolants at (2, 3).
    Attr const from = plane(0, 0), to = plane(2, 3);
    ClipVertex const p = vertex(16 * 1 + 5, 16 * 1 + 9, fx_one, k, from);
    ClipVertex const q = vertex(16 * 12 + 15, 16 * 5, fx_one, k, to);
    g_swr.rasterizer.draw_line(&p, &q);

    std::vector<uint16_t> want_colour = before_colour;
    std::vector<int16_t> want_depth = before_depth;
    auto const lerp = [](int32_t a, int32_t b, int step) {
        return static_cast<int32_t>(a + floor_div(int64_t { step } * (int64_t { b } - a), 11));
    };
    for (int step = 1; step <= 11; ++step) {
        int const x = 1 + step, y = 1 + static_cast<int>(floor_div(4 * step, 11));
        Attr const a { lerp(from.z, to.z, step), lerp(from.s, to.s, step), lerp(from.t, to.t, step),
                       lerp(from.r, to.r, step), lerp(from.g, to.g, step), lerp(from.b, to.b, step),
                       lerp(from.i, to.i, step) };
        int const i = y * frame_width + x;
        Outcome const o = reference_pixel(k, a, before_depth[i]);
        if (o.colour_written)
            want_colour[i] = o.colour;
        if (o.depth_written)
            want_depth[i] = o.depth;
    }
    expect_frame(want_colour, want_depth);
    // The last pixel has exactly the far end's values; the first end's
    // pixel is not drawn.
    EXPECT_EQ(pixel(12, 5), GetParam().hand_pixel);
    EXPECT_EQ(pixel(1, 1), background_colour);
    EXPECT_EQ(count_not(background_colour), 11);
}

INSTANTIATE_TEST_SUITE_P(AllVariants, ShaderFamily, ::testing::ValuesIn(variant_cases),
                         [](auto const& info) { return "k" + std::to_string(info.param.k); });

class ShaderRules : public RenderTest {
protected:
    void flat_triangle(ClipVertex v)
    {
        ClipVertex a = v, b = v, c = v;
        a.x = 0, a.y = 0, b.x = 0, b.y = 160, c.x = 160, c.y = 0; // 55 pixels
        g_swr.rasterizer.draw_triangle(&a, &b, &c);
    }
};

TEST_F(ShaderRules, LitVariantsFillWhatTheirUnlitTwinsFill)
{
    // Whatever the light, a lit member covers the pixels and leaves the
    // depth of the member without light.
    swr_bind_texture(texture_4x4, 4, 4);
    for (int k : { 2, 3, 6, 7, 10, 11, 14, 15 }) {
        ClipVertex a = screen_vertex(37, 21, 50 << 16), b = screen_vertex(90, 1400, 900 << 16),
                   c = screen_vertex(2700, 400, 3000 << 16);
        for (int i = 0; i < 6; ++i) {
            a.varying[i] = 9000 * (i + 1);
            b.varying[i] = -70000 * i;
            c.varying[i] = 123456 + i;
        }
        auto const coverage = [&] {
            std::vector<bool> out(colour.size());
            for (size_t i = 0; i < colour.size(); ++i)
                out[i] = colour[i] != background_colour;
            return out;
        };
        use_variant(k - 2);
        g_swr.rasterizer.draw_triangle(&a, &b, &c);
        std::vector<int16_t> const unlit_depth = depth;
        std::vector<bool> const unlit = coverage();
        colour.assign(colour.size(), background_colour);
        depth.assign(depth.size(), 0x7F7F);
        int const light = 2 * (k >> 3) + 3 * ((k >> 2) & 1); // I follows s, t and r, g, b
        a.varying[light] = -3 * fx_one, b.varying[light] = 400 << 16, c.varying[light] = 77 << 16;
        use_variant(k);
        g_swr.rasterizer.draw_triangle(&a, &b, &c);
        EXPECT_EQ(depth, unlit_depth) << k;
        EXPECT_EQ(coverage(), unlit) << k;
        EXPECT_GT(std::count(unlit.begin(), unlit.end(), true), 2000) << k;
        colour.assign(colour.size(), background_colour);
        depth.assign(depth.size(), 0x7F7F);
    }
}

TEST_F(ShaderRules, LitModulationOfAWhiteTexel)
{
    uint16_t const white[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    swr_bind_texture(white, 2, 2);
    struct Case {
        int k;
        int32_t light;
        uint16_t pixel;
    };
    // Full colour: 248, 252, 248 scaled by 31 gives 3, 7, 3; by 255 it
    // gives 30, 62, 30; a negative light gives black.
    Case const cases[] = {
        { 14, 31 * fx_one, 0x18E3 }, { 14, 255 * fx_one, 0xF7DE }, { 14, 300 * fx_one, 0xF7DE },
        { 14, -fx_one, 0x0000 },     { 15, -fx_one, 0x0000 },      { 10, -fx_one, 0xFFFF },
    };
    for (Case const& c : cases) {
        use_variant(c.k);
        ClipVertex v = screen_vertex(0, 0, 60 << 16);
        int const light = (c.k & 4) ? 5 : 2;
        v.varying[0] = v.varying[1] = 0;
        v.varying[2] = v.varying[3] = v.varying[4] = fx_one;
        v.varying[light] = c.light;
        colour.assign(colour.size(), background_colour);
        depth.assign(depth.size(), 0x7F7F);
        flat_triangle(v);
        EXPECT_EQ(count_equal(c.pixel), 55) << c.k << " " << c.light;
        EXPECT_EQ(depth_at(3, 3), (c.k & 1) ? 60 : 0x7F7F);
    }
}

TEST_F(ShaderRules, ColourAboveOneCarries)
{
    uint16_t const texel[1] = { 0xFFFF }; // 31, 63, 31
    swr_bind_texture(texel, 1, 1);
    use_variant(12);
    struct Case {
        int32_t r, g, b;
        uint16_t pixel;
    };
    Case const cases[] = {
        { fx_one, fx_one, fx_one, 0xFFFF },
        { 2 * fx_one, 0, 0, 0xF000 }, // R = 62: the pixel keeps its low five bits, 30
        { 0, 2 * fx_one, 0, 0x0FC0 }, // G = 126: one carries into red
        { 0, 0, 2 * fx_one, 0x003E }, // B = 62: one carries into green
        { 0, 0, 0, 0x0000 },
    };
    for (Case const& c : cases) {
        ClipVertex v = screen_vertex(0, 0);
        v.varying[2] = c.r, v.varying[3] = c.g, v.varying[4] = c.b;
        flat_triangle(v);
        EXPECT_EQ(count_equal(c.pixel), 55) << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(ShaderRules, TexelAddressingOfA4x4Texture)
{
    swr_bind_texture(texture_4x4, 4, 4);
    swr_set_texture_key(key_colour, 0);
    use_variant(8);
    struct Case {
        int32_t s, t;
        uint16_t texel;
    };
    Case const cases[] = {
        { 32768, 16384, texture_4x4[13] },          // column 1, row 3
        { 32768, 49152, texture_4x4[5] },           // t = 0.75: row 1
        { fx_one + 32768, 16384, texture_4x4[13] }, // s + 1.0: the same texel
        { -16384, 0, texture_4x4[14] },             // s = -0.25 is 0.75: column 2
        { 65535, 65535, texture_4x4[6] },           // column 2 and row 1 at most
        { 43691, 43690, key_colour },               // column 2, row 2: the key, drawn while it is off
    };
    for (Case const& c : cases) {
        ClipVertex v = screen_vertex(0, 0);
        v.varying[0] = c.s, v.varying[1] = c.t;
        flat_triangle(v);
        EXPECT_EQ(count_equal(c.texel), 55) << c.s << "," << c.t;
    }
}

// Lines by their walk alone (k = 0) and by their values (k = 4).
class ShaderLines : public RenderTest {
protected:
    using Pixel = std::pair<int, int>;
    void line(int x0, int y0, int x1, int y1)
    {
        ClipVertex const p = screen_vertex(16 * x0 + 8, 16 * y0 + 8), q = screen_vertex(16 * x1 + 8, 16 * y1 + 8);
        g_swr.rasterizer.draw_line(&p, &q);
    }
    std::vector<Pixel> drawn() const
    {
        std::vector<Pixel> out;
        for (int y = 0; y < frame_height; ++y) {
            for (int x = 0; x < frame_width; ++x) {
                if (pixel(x, y) != background_colour)
                    out.push_back({ x, y });
            }
        }
        return out;
    }
    void clear() { colour.assign(colour.size(), background_colour); }
};

TEST_F(ShaderLines, EndPixels)
{
    use_variant(0);
    line(5, 5, 5, 5); // one pixel: nothing
    EXPECT_TRUE(drawn().empty());
    ClipVertex const p = screen_vertex(16 * 5, 16 * 5), q = screen_vertex(16 * 5 + 15, 16 * 5 + 15);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_TRUE(drawn().empty());
    line(5, 5, 6, 5); // neighbours: exactly the second
    EXPECT_EQ(drawn(), (std::vector<Pixel> { { 6, 5 } }));
    clear();
    line(2, 5, 9, 5);
    EXPECT_EQ(drawn(), (std::vector<Pixel> { { 3, 5 }, { 4, 5 }, { 5, 5 }, { 6, 5 }, { 7, 5 }, { 8, 5 }, { 9, 5 } }));
    clear();
    line(9, 5, 2, 5);
    EXPECT_EQ(drawn(), (std::vector<Pixel> { { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 }, { 6, 5 }, { 7, 5 }, { 8, 5 } }));
    clear();
    line(0, 0, 3, 3); // a diagonal walks along y
    EXPECT_EQ(drawn(), (std::vector<Pixel> { { 1, 1 }, { 2, 2 }, { 3, 3 } }));
}

TEST_F(ShaderLines, MinorCoordinateByFloorDivision)
{
    use_variant(0);
    struct Case {
        int x0, x1;
        int columns[10]; // on rows 1..10
    };
    Case const cases[] = {
        { 0, 3, { 0, 0, 0, 1, 1, 1, 2, 2, 2, 3 } },
        { 5, 2, { 4, 4, 4, 3, 3, 3, 2, 2, 2, 2 } }, // leaves its start column at the first step
        { 0, 1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } },
        { 5, 4, { 4, 4, 4, 4, 4, 4, 4, 4, 4, 4 } },
    };
    for (Case const& c : cases) {
        clear();
        line(c.x0, 0, c.x1, 10);
        std::vector<Pixel> want;
        for (int r = 1; r <= 10; ++r)
            want.push_back({ c.columns[r - 1], r });
        std::vector<Pixel> got = drawn();
        std::sort(got.begin(), got.end(), [](Pixel a, Pixel b) { return a.second < b.second; });
        EXPECT_EQ(got, want) << c.x0 << " to " << c.x1;
    }
}

TEST_F(ShaderLines, ClipRectangleInAllFourDirections)
{
    use_variant(0);
    g_swr.rasterizer.set_clip_rect(10, 20, 30, 40); // x 10..39, y 20..59
    struct Case {
        int x0, y0, x1, y1;
    };
    for (Case const& c :
         { Case { 0, 30, 60, 30 }, Case { 60, 30, 0, 30 }, Case { 25, 0, 25, 80 }, Case { 25, 80, 25, 0 } }) {
        clear();
        line(c.x0, c.y0, c.x1, c.y1);
        std::vector<Pixel> const got = drawn();
        bool const horizontal = c.y0 == c.y1;
        ASSERT_EQ(got.size(), horizontal ? 30u : 40u);
        for (Pixel const& p : got)
            EXPECT_TRUE(p.first >= 10 && p.first < 40 && p.second >= 20 && p.second < 60);
    }
}

TEST_F(ShaderLines, FarOutsideTheScreen)
{
    // Endpoints 2^26 pixels away: only the visible part is drawn, exactly
    // where the whole walk would put it, without any overflow.
    use_variant(0);
    int32_t const far = 1 << 26;
    ClipVertex p = screen_vertex(-16 * far, 16 * 7 + 8), q = screen_vertex(16 * far, 16 * 7 + 8);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_EQ(count_not(background_colour), frame_width);
    EXPECT_EQ(pixel(0, 7), 0xFFFF);
    EXPECT_EQ(pixel(319, 7), 0xFFFF);
    clear();
    // Steep, from far above to far below, drifting one column per 2^24 rows.
    p = screen_vertex(16 * 100, -16 * far), q = screen_vertex(16 * 104, 16 * far);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_EQ(count_not(background_colour), frame_height);
    EXPECT_EQ(pixel(102, 0), 0xFFFF);
    EXPECT_EQ(pixel(102, 239), 0xFFFF);
    clear();
    p = screen_vertex(INT32_MIN, INT32_MIN), q = screen_vertex(INT32_MAX, INT32_MAX);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_LE(count_not(background_colour), frame_height);
}

TEST_F(ShaderLines, ValuesAreExactAtEveryStep)
{
    // Vertical, 7 rows, red and blue from 0 to 1.0: after step k both are
    // floor(65536 k / 7), the remainder carried from step to step.
    use_variant(4);
    ClipVertex p = screen_vertex(16 * 3, 16 * 2), q = screen_vertex(16 * 3, 16 * 9);
    p.varying[0] = 0, q.varying[0] = fx_one;
    p.varying[1] = q.varying[1] = 0;
    p.varying[2] = 0, q.varying[2] = fx_one;
    g_swr.rasterizer.draw_line(&p, &q);
    // Step k: red = blue = floor(65536 k / 7), so R5 = B5 = floor(k * 65536 / 7) * 255 >> 19.
    for (int k = 1; k <= 7; ++k) {
        uint32_t const v = static_cast<uint32_t>(65536 * k / 7);
        uint32_t const five = (v * 255) >> 19;
        EXPECT_EQ(pixel(3, 2 + k), (five << 11) | five) << k;
    }
    EXPECT_EQ(pixel(3, 9), 0xF81F); // exactly 1.0 at the end
    EXPECT_EQ(pixel(3, 2), background_colour);
}

TEST_F(ShaderLines, RowMaskSkipsRowsButNotTheWalk)
{
    use_variant(0);
    g_swr.rasterizer.row_mask = 1;
    line(0, 0, 3, 10);
    EXPECT_EQ(drawn(), (std::vector<Pixel> { { 0, 2 }, { 1, 4 }, { 1, 6 }, { 2, 8 }, { 3, 10 } }));
}

TEST_F(ShaderLines, DepthTestedLine)
{
    use_variant(1);
    depth[5 * frame_width + 4] = 30; // equal: passes and is rewritten
    depth[5 * frame_width + 5] = 29; // nearer: the line fails there
    ClipVertex p = screen_vertex(16 * 2, 16 * 5, 30 << 16), q = screen_vertex(16 * 6, 16 * 5, 30 << 16);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_EQ(pixel(4, 5), 0xFFFF);
    EXPECT_EQ(depth_at(4, 5), 30);
    EXPECT_EQ(pixel(5, 5), background_colour);
    EXPECT_EQ(depth_at(5, 5), 29);
    EXPECT_EQ(depth_at(6, 5), 30);
}

// The perspective span by itself, on hand-built edge records. A 257 x 1
// texture whose texel is its column + 1 shows bits 8 to 15 of s: the
// column is (256 * (s & 0xFFFF)) >> 16.
class PerspectiveSpan : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int c = 0; c < 257; ++c)
            strip[c] = static_cast<uint16_t>(c + 1);
        swr_bind_texture(strip, 257, 1);
        swr_set_texture_key(key_colour, 0);
        left = {};
        right = {};
        gradients = {};
        left.gradients = &gradients;
        left.row = span_row;
    }

    // Slots of k = 8: 0 1/w, 2 s/w, 3 t/w (t stays 0).
    void span(int32_t x_left, int32_t x_right, int32_t q, int32_t dq, int32_t sw, int32_t dsw, int32_t clip_x0 = 0,
              int32_t clip_x1 = frame_width)
    {
        left.x = x_left;
        right.x = x_right;
        left.value[0] = q, gradients.d_dx[0] = dq;
        left.value[2] = sw, gradients.d_dx[2] = dsw;
        swr::RasterizerSubdivAffine::span_template<swr::VariantOf<8>>(&left, &right, clip_x0, clip_x1);
    }
    std::vector<int> columns() const
    {
        std::vector<int> out;
        for (int x = 0; x < frame_width; ++x) {
            if (pixel(x, span_row) != background_colour)
                out.push_back(pixel(x, span_row) - 1);
        }
        return out;
    }

    static constexpr int span_row = 7;
    uint16_t strip[257];
    swr::TriangleEdge left, right;
    swr::PlaneGradients gradients;
};

TEST_F(PerspectiveSpan, ReciprocalsOfPowersOfTwoAreExact)
{
    // The cases below lean on these.
    EXPECT_EQ(swr_recip(131072), 32768);
    EXPECT_EQ(swr_recip(65536), 65536);
    EXPECT_EQ(swr_recip(32768), 131072);
    EXPECT_EQ(swr_recip(8192), 524288);
    EXPECT_EQ(swr_recip(4 << 16), 16384);
}

// The columns of the row the next two cases draw: the piece of 16, s step
// 512 (every second column), then the last piece of four, s step 8192.
std::vector<int> one_piece_and_a_last_piece_of_four()
{
    std::vector<int> want;
    for (int j = 0; j < 16; ++j)
        want.push_back(2 * j);
    for (int s : { 8192, 16384, 24576, 32768 })
        want.push_back(s >> 8);
    return want;
}

TEST_F(PerspectiveSpan, OnePieceAndALastPieceOfFour)
{
    // 20 pixels, w going 0.5, 2, 8 at columns 0, 16, 20 (1/w 131072 - 6144 x).
    // Piece: s from 0 * 32768 = 0 to (16 * 256) * 2 = 8192, step 512.
    // Last piece: s from 4096 * 2 = 8192 to 5120 * 8 = 40960, step
    // 32768 (x) recip(4 << 16) = 8192.
    span(10, 30, 131072, -6144, 0, 256);
    EXPECT_EQ(columns(), one_piece_and_a_last_piece_of_four());
    EXPECT_EQ(pixel(9, span_row), background_colour);
    EXPECT_EQ(pixel(30, span_row), background_colour);
}

TEST_F(PerspectiveSpan, RightClipEndsTheLastPiece)
{
    // The same row clipped at column 20 from the right.
    span(0, 100, 131072, -6144, 0, 256, 0, 20);
    EXPECT_EQ(columns(), one_piece_and_a_last_piece_of_four());
}

TEST_F(PerspectiveSpan, NegativeStepsTruncateTowardZero)
{
    // Exactly 16 pixels, one piece: first = 63 (x) 32768 = 31, last =
    // (63 - 64) (x) 131072 = -2; (-33) / 16 truncates to -2 (a floor would
    // give -3 and reach s < 0, column 255, at pixel 11).
    span(40, 56, 131072, -6144, 63, -4);
    EXPECT_EQ(columns(), std::vector<int>(16, 0));
    EXPECT_EQ(pixel(56, span_row), background_colour);
}

TEST_F(PerspectiveSpan, LeftClipAdvancesEverySlot)
{
    // Left x = -5 with clip x0 = 0: columns 0..15 start from the slots at
    // column 0, s = 5 * 1024; one piece, step 1024.
    span(-5, 16, fx_one, 0, 0, 1024);
    std::vector<int> want;
    for (int j = 0; j < 16; ++j)
        want.push_back((5120 + 1024 * j) >> 8);
    EXPECT_EQ(columns(), want);
}

TEST_F(PerspectiveSpan, EmptySpansWriteNothing)
{
    span(50, 50, fx_one, 0, 0, 1024);
    span(60, 40, fx_one, 0, 0, 1024);
    span(-30, -2, fx_one, 0, 0, 1024);
    span(30, 40, fx_one, 0, 0, 1024, 45, frame_width);
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(PerspectiveSpan, DepthOfAShortLastPiece)
{
    // k = 1, 15 pixels, no full piece: depth starts at z and steps
    // (15 dz) (x) recip(15 << 16) per pixel.
    swr::TriangleEdge l {}, r {};
    swr::PlaneGradients g {};
    l.gradients = &g;
    l.row = span_row;
    l.x = 100;
    r.x = 115;
    l.value[1] = 10 << 16;
    g.d_dx[1] = 3 * fx_one + 1234;
    swr::RasterizerSubdivAffine::span_template<swr::VariantOf<1>>(&l, &r, 0, frame_width);
    int32_t const step = swr::fx_mul(15 * g.d_dx[1], swr_recip(15 << 16));
    for (int j = 0; j < 15; ++j)
        EXPECT_EQ(depth_at(100 + j, span_row), ((10 << 16) + j * step) >> 16) << j;
    EXPECT_EQ(depth_at(115, span_row), 0x7F7F);
    // A 16-pixel piece steps by exactly dz.
    l.x = 200, r.x = 216;
    swr::RasterizerSubdivAffine::span_template<swr::VariantOf<1>>(&l, &r, 0, frame_width);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(depth_at(200 + j, span_row), ((10 << 16) + j * g.d_dx[1]) >> 16) << j;
}

TEST_F(PerspectiveSpan, TrianglesPickThePathByArea)
{
    // A receding textured triangle: on the perspective path the texture is
    // foreshortened, below the minimum area it takes the affine path; both
    // cover the same pixels.
    ClipVertex a = screen_vertex(0, 0), b = screen_vertex(0, 16 * 40), c = screen_vertex(16 * 200, 0);
    a.w = fx_one, b.w = fx_one, c.w = 8 * fx_one;
    a.varying[0] = 0, b.varying[0] = 0, c.varying[0] = 65535;
    use_variant(8);
    g_swr.rasterizer.perspective = 1;
    g_swr.rasterizer.min_perspective_area = 16 * 40 * 16 * 200 + 1; // one above this area
    g_swr.rasterizer.draw_triangle(&a, &b, &c);
    std::vector<uint16_t> const affine = colour;
    colour.assign(colour.size(), background_colour);
    g_swr.rasterizer.min_perspective_area = 16 * 40 * 16 * 200;
    g_swr.rasterizer.draw_triangle(&a, &b, &c);
    g_swr.rasterizer.perspective = 0;
    int same_coverage = 0, differ = 0;
    for (size_t i = 0; i < colour.size(); ++i) {
        same_coverage += (colour[i] == background_colour) == (affine[i] == background_colour);
        differ += colour[i] != affine[i];
    }
    EXPECT_EQ(same_coverage, frame_width * frame_height);
    EXPECT_GT(differ, 1000);
    // Row 0 halfway across: affine s is about 0.5, perspective s about
    // (0.5 / 8) / (0.5 + 0.5 / 8) = 1/9, well left in the strip.
    EXPECT_NEAR(affine[100] - 1, 128, 2);
    EXPECT_NEAR(pixel(100, 0) - 1, 256 / 9, 2);
}

// The lighting flag of the state is the seam that reaches the lit members
// through the pipeline.
TEST_F(ShaderRules, LitVariantsThroughTheLightingSeam)
{
    struct LightsOffAfterwards {
        ~LightsOffAfterwards()
        {
            g_swr.lighting = 0;
            g_swr.light_dir[0] = g_swr.light_dir[1] = g_swr.light_dir[2] = 0;
        }
    } const restore;
    g_swr.lighting = 1;
    g_swr.light_dir[0] = g_swr.light_dir[1] = 0;
    g_swr.light_dir[2] = fx_one;
    swr_set_cull_face(0);
    // x, y, z, nx, ny, nz, u, v, r, g, b, a: normals facing the light give
    // (0.5 + 0.5) * 31 = grey 31, and a white texel at full colour 3, 7, 3.
    float const quad[] = {
        10, 10, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, //
        10, 30, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, //
        40, 10, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, //
    };
    swr_draw_vertex_array(4, 3, quad, 1, 1, 0, 1, 1); // k = 6
    int const covered = count_not(background_colour);
    EXPECT_GT(covered, 250);
    EXPECT_EQ(count_equal(0x18E3), covered);
    uint16_t const white[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    swr_bind_texture(white, 2, 2);
    colour.assign(colour.size(), background_colour);
    swr_draw_vertex_array(4, 3, quad, 1, 1, 1, 1, 1); // k = 14
    EXPECT_EQ(count_equal(0x18E3), covered);
}

TEST_F(ShaderRules, DrawListInstallsTheLineMember)
{
    float const tri[] = { 10, 10, 0, 0, 10, 30, 0, 0, 40, 10, 0, 0 };
    swr_set_cull_face(0);
    swr_draw_vertex_array(4, 3, tri, 0, 0, 0, 0, 0);
    ASSERT_NE(g_swr.rasterizer.line_fn, nullptr);
    colour.assign(colour.size(), background_colour);
    ClipVertex const p = screen_vertex(16 * 50, 16 * 50), q = screen_vertex(16 * 60, 16 * 50);
    g_swr.rasterizer.draw_line(&p, &q);
    EXPECT_EQ(count_equal(0xFFFF), 10);
}

} // namespace

namespace {

// A checkered floor receding from the eye, through the whole pipeline with
// the perspective flag set: the squares must shrink with distance and their
// edges stay straight lines. The frames were looked at (SORVEL_RENDER_SAVE)
// and their checksums recorded; the affine frame of the same floor bends
// the diagonals of the squares and covers exactly the same pixels.
TEST_F(ShaderRules, PerspectiveFloorGolden)
{
    uint16_t checker[8 * 8];
    for (int i = 0; i < 64; ++i)
        checker[i] = ((i / 8 + i % 8) % 2) ? 0xFFE0 : 0x001F; // yellow and blue
    swr_bind_texture(checker, 8, 8);
    swr_set_cull_face(0);
    swr_set_depth_test(1);
    swr_load_identity();
    swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    swr_look_at(0, 2, 4, 0, 0, -10, 0, 1, 0);
    // x, y, z, u, v: two triangles of a floor 20 wide and 40 deep, the
    // texture repeated 4 times across and 8 times along.
    float const floor[] = {
        -10, 0, 2, 0, 0, 10, 0, 2,   4, 0, 10,  0, -38, 4, 8, //
        -10, 0, 2, 0, 0, 10, 0, -38, 4, 8, -10, 0, -38, 0, 8, //
    };
    g_swr.rasterizer.perspective = 1;
    swr_draw_vertex_array(4, 6, floor, 1, 0, 1, 0, 0);
    g_swr.rasterizer.perspective = 0;
    save_png("perspective_floor");
    std::vector<uint16_t> const perspective = colour;
    uint32_t const perspective_sum = checksum();

    colour.assign(colour.size(), background_colour);
    depth.assign(depth.size(), 0x7F7F);
    swr_draw_vertex_array(4, 6, floor, 1, 0, 1, 0, 0);
    save_png("affine_floor");
    for (size_t i = 0; i < colour.size(); ++i)
        ASSERT_EQ(colour[i] == background_colour, perspective[i] == background_colour) << i;
    EXPECT_NE(checksum(), perspective_sum);
    EXPECT_EQ(perspective_sum, 0x3818D110u) << std::hex << perspective_sum;
}

} // namespace
