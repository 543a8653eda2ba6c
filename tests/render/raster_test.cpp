// The triangle walk and the per-pixel rules, against images worked out by
// hand from the sample-point rule: pixel (c, r) is covered when (16c, 16r)
// lies at or right of the left edge, left of the right edge, at or below
// the top vertex and above the bottom one.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "render/swr.h"
#include "render/swr_state.h"
#include "render_fixture.h"

namespace {

using swr::ClipVertex;
using Pixels = std::set<std::pair<int, int>>;

class SwrRaster : public RenderTest {
protected:
    void triangle(ClipVertex const& a, ClipVertex const& b, ClipVertex const& c)
    {
        g_swr.rasterizer.draw_triangle(&a, &b, &c);
    }
    void point(ClipVertex const& p) { g_swr.rasterizer.draw_point(&p); }
    Pixels covered() const
    {
        Pixels out;
        for (int y = 0; y < frame_height; ++y) {
            for (int x = 0; x < frame_width; ++x) {
                if (pixel(x, y) != background_colour)
                    out.insert({ x, y });
            }
        }
        return out;
    }
    void clear() { colour.assign(colour.size(), background_colour); }
};

TEST_F(SwrRaster, SmallRightTriangle)
{
    use_variant(0);
    triangle(screen_vertex(0, 0), screen_vertex(0, 160), screen_vertex(160, 0));
    // Rows 0..9, row r from column 0 to 9 - r; column 10 - r lies on the
    // right edge and row 10 on the bottom vertex: both stay untouched.
    Pixels expected;
    for (int r = 0; r <= 9; ++r) {
        for (int c = 0; c <= 9 - r; ++c)
            expected.insert({ c, r });
    }
    EXPECT_EQ(covered(), expected);
    EXPECT_EQ(pixel(0, 0), 0xFFFF);
}

TEST_F(SwrRaster, SharedDiagonalThroughSamplePoints)
{
    use_variant(0);
    // The square 0..160 split along x + y = 160, which passes exactly
    // through the sample points (16c, 160 - 16c).
    triangle(screen_vertex(0, 0), screen_vertex(0, 160), screen_vertex(160, 0));
    Pixels const first = covered();
    clear();
    triangle(screen_vertex(160, 0), screen_vertex(0, 160), screen_vertex(160, 160));
    Pixels const second = covered();
    Pixels expected_second;
    for (int r = 0; r <= 9; ++r) {
        for (int c = 10 - r; c <= 9; ++c)
            expected_second.insert({ c, r });
    }
    EXPECT_EQ(second, expected_second);
    EXPECT_EQ(first.size() + second.size(), 100u);
    for (auto const& p : first)
        EXPECT_EQ(second.count(p), 0u);
}

TEST_F(SwrRaster, SharedDiagonalOffTheGrid)
{
    use_variant(0);
    // Rectangle x 40..200, y 24..136 (28.4): columns 3..12, rows 2..8.
    triangle(screen_vertex(40, 24), screen_vertex(40, 136), screen_vertex(200, 24));
    Pixels const first = covered();
    clear();
    triangle(screen_vertex(200, 24), screen_vertex(40, 136), screen_vertex(200, 136));
    Pixels const second = covered();
    Pixels all = first;
    all.insert(second.begin(), second.end());
    EXPECT_EQ(first.size() + second.size(), all.size()); // no pixel twice
    Pixels expected;
    for (int r = 2; r <= 8; ++r) {
        for (int c = 3; c <= 12; ++c)
            expected.insert({ c, r });
    }
    EXPECT_EQ(all, expected);
}

TEST_F(SwrRaster, AreaLimitAndWinding)
{
    use_variant(0);
    triangle(screen_vertex(0, 0), screen_vertex(0, 1), screen_vertex(15, 0)); // doubled area 15
    EXPECT_EQ(count_not(background_colour), 0);
    triangle(screen_vertex(0, 0), screen_vertex(16, 0), screen_vertex(0, 1)); // area -16: other winding
    EXPECT_EQ(count_not(background_colour), 0);
    triangle(screen_vertex(0, 0), screen_vertex(0, 1), screen_vertex(16, 0)); // 16: pixel (0, 0)
    EXPECT_EQ(covered(), (Pixels { { 0, 0 } }));
}

TEST_F(SwrRaster, RowsBetweenSamplePointsDrawNothing)
{
    use_variant(0);
    triangle(screen_vertex(0, 33), screen_vertex(0, 47), screen_vertex(3000, 33));
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(SwrRaster, FirstRowOfNegativeY)
{
    use_variant(0);
    // Top at y = -15 starts at row 0; the same at -16 starts at row -1,
    // which the clip rectangle removes. Both must give the same rows >= 0.
    triangle(screen_vertex(0, -15), screen_vertex(0, 64), screen_vertex(64, -15));
    Pixels const from_15 = covered();
    EXPECT_EQ(from_15.count({ 0, 0 }), 1u);
    EXPECT_EQ(from_15.count({ 0, 3 }), 1u);
    EXPECT_EQ(from_15.count({ 0, 4 }), 0u);
}

TEST_F(SwrRaster, BoundingBoxRightOfTheClipRectangle)
{
    use_variant(0);
    g_swr.rasterizer.set_clip_rect(0, 0, 10, 10);
    // min x >> 4 equals clip x1: rejected before any arithmetic.
    triangle(screen_vertex(160, 0), screen_vertex(160, 160), screen_vertex(400, 0));
    EXPECT_EQ(count_not(background_colour), 0);
}

TEST_F(SwrRaster, ClipRectangleEdges)
{
    use_variant(0);
    g_swr.rasterizer.set_clip_rect(10, 20, 30, 40); // x 10..39, y 20..59
    triangle(screen_vertex(-1600, -1600), screen_vertex(-1600, 4800), screen_vertex(4800, -1600));
    Pixels expected;
    for (int y = 20; y < 60; ++y) {
        for (int x = 10; x < 40; ++x)
            expected.insert({ x, y });
    }
    EXPECT_EQ(covered(), expected);
}

TEST_F(SwrRaster, ViewportBeyondTheTargetStaysInside)
{
    use_variant(0);
    swr_set_viewport(-500, -700, 5000, 9000);
    auto const& r = g_swr.rasterizer;
    EXPECT_EQ(r.clip_x0, 0);
    EXPECT_EQ(r.clip_y0, 0);
    EXPECT_EQ(r.clip_x1, frame_width);
    EXPECT_EQ(r.clip_y1, frame_height);
    triangle(screen_vertex(INT32_MIN / 2, INT32_MIN / 2), screen_vertex(INT32_MIN / 2, 100000),
             screen_vertex(100000, INT32_MIN / 2));
    EXPECT_LE(count_not(background_colour), frame_width * frame_height);
}

TEST_F(SwrRaster, ClippedRowsAndColumnsKeepTheirValues)
{
    // The same coloured triangle drawn whole and with a clip rectangle that
    // cuts rows above and columns left of it: the visible pixels must be the
    // same, so values start exactly at the first visible row and column.
    use_variant(4);
    ClipVertex a = screen_vertex(8, 8), b = screen_vertex(40, 3000), c = screen_vertex(3100, 200);
    a.varying[0] = 0, a.varying[1] = 65536, a.varying[2] = 0;
    b.varying[0] = 65536, b.varying[1] = 0, b.varying[2] = 30000;
    c.varying[0] = 20000, c.varying[1] = 40000, c.varying[2] = 65536;
    triangle(a, b, c);
    std::vector<uint16_t> const whole = colour;
    clear();
    g_swr.rasterizer.set_clip_rect(37, 51, 200, 100);
    triangle(a, b, c);
    int compared = 0;
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < frame_width; ++x) {
            bool const inside = x >= 37 && x < 237 && y >= 51 && y < 151;
            uint16_t const want = inside ? whole[y * frame_width + x] : background_colour;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
            compared += inside && want != background_colour;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_F(SwrRaster, DepthPassAndFail)
{
    use_variant(1);
    // Stored depth 99, 100 or 101 by column; the triangle's depth is 100.
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < frame_width; ++x)
            depth[y * frame_width + x] = static_cast<int16_t>(99 + x % 3);
    }
    int32_t const z = (100 << 16) + 0x8000;
    triangle(screen_vertex(0, 0, z), screen_vertex(0, 160, z), screen_vertex(160, 0, z));
    for (int r = 0; r <= 9; ++r) {
        for (int c = 0; c <= 9 - r; ++c) {
            bool const passes = c % 3 != 0; // 100 and 101 are not nearer than 100
            EXPECT_EQ(pixel(c, r), passes ? 0xFFFF : background_colour) << c << "," << r;
            EXPECT_EQ(depth_at(c, r), passes ? 100 : 99);
        }
    }
    EXPECT_EQ(depth_at(10, 0), 100); // outside the triangle: as it was
}

TEST_F(SwrRaster, FailedDepthKeepsTheStepping)
{
    // A depth ramp drawn on a fresh buffer gives each pixel its depth; drawn
    // again with every third pixel blocked, the others get the same depths.
    use_variant(1);
    ClipVertex const a = screen_vertex(0, 0, 100 << 16), b = screen_vertex(0, 1600, 3000 << 16),
                     c = screen_vertex(2400, 16, 9000 << 16);
    triangle(a, b, c);
    std::vector<int16_t> const ramp = depth;
    depth.assign(depth.size(), 0x7F7F);
    for (size_t i = 0; i < depth.size(); i += 3)
        depth[i] = 0;
    triangle(a, b, c);
    int checked = 0;
    for (size_t i = 0; i < depth.size(); ++i) {
        if (i % 3 == 0) {
            ASSERT_EQ(depth[i], 0);
        } else {
            ASSERT_EQ(depth[i], ramp[i]) << i;
            checked += ramp[i] != 0x7F7F;
        }
    }
    EXPECT_GT(checked, 4000);
}

TEST_F(SwrRaster, RowMaskSkipsRowsButKeepsTheirValues)
{
    use_variant(4);
    ClipVertex a = screen_vertex(8, 8), b = screen_vertex(40, 2000), c = screen_vertex(3100, 200);
    a.varying[0] = 0, b.varying[1] = 65536, c.varying[2] = 65536;
    triangle(a, b, c);
    std::vector<uint16_t> const whole = colour;
    clear();
    g_swr.rasterizer.row_mask = 1;
    g_swr.rasterizer.row_offset = 1; // odd rows drawn, even rows skipped
    triangle(a, b, c);
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < frame_width; ++x)
            ASSERT_EQ(pixel(x, y), y % 2 == 1 ? whole[y * frame_width + x] : background_colour) << x << "," << y;
    }
}

TEST_F(SwrRaster, PerspectivePathCoversTheSamePixels)
{
    ClipVertex a = screen_vertex(8, 8), b = screen_vertex(40, 3000), c = screen_vertex(3100, 200);
    for (ClipVertex* v : { &a, &b, &c })
        v->varying[0] = v->varying[1] = v->varying[2] = 32768;
    use_variant(4);
    triangle(a, b, c);
    std::vector<uint16_t> const affine = colour;
    clear();
    g_swr.rasterizer.perspective = 1;
    triangle(a, b, c);
    g_swr.rasterizer.perspective = 0;
    EXPECT_EQ(colour, affine);
    EXPECT_EQ(count_equal(0x7BEF), count_not(background_colour));
}

// Points carry the per-pixel rules every primitive shares.
class SwrPoints : public SwrRaster {};

TEST_F(SwrPoints, PositionAndClip)
{
    use_variant(0);
    g_swr.rasterizer.set_clip_rect(10, 10, 20, 20); // x1 = y1 = 30
    point(screen_vertex(16 * 30 - 1, 16 * 15));     // column 29
    point(screen_vertex(16 * 30, 16 * 16));         // column 30: outside
    point(screen_vertex(16 * 15, 16 * 10 - 1));     // row 9: outside
    EXPECT_EQ(covered(), (Pixels { { 29, 15 } }));
    g_swr.rasterizer.set_clip_rect(0, 0, 20, 20);
    point(screen_vertex(-1, 16 * 3)); // column -1
    EXPECT_EQ(count_not(background_colour), 1);
}

TEST_F(SwrPoints, RowMask)
{
    use_variant(0);
    g_swr.rasterizer.row_mask = 1;
    point(screen_vertex(16 * 4, 16 * 5));
    point(screen_vertex(16 * 4, 16 * 6));
    EXPECT_EQ(covered(), (Pixels { { 4, 6 } }));
}

TEST_F(SwrPoints, DepthEqualPassesLargerFails)
{
    use_variant(1);
    depth[5 * frame_width + 5] = 40;
    point(screen_vertex(16 * 5, 16 * 5, 40 << 16));
    EXPECT_EQ(pixel(5, 5), 0xFFFF);
    colour[5 * frame_width + 5] = background_colour;
    point(screen_vertex(16 * 5, 16 * 5, 41 << 16));
    EXPECT_EQ(pixel(5, 5), background_colour);
    EXPECT_EQ(depth_at(5, 5), 40);
}

TEST_F(SwrPoints, TexelAddressing)
{
    // 64 x 32 texture whose texel is (row << 8) | column.
    std::vector<uint16_t> texture(64 * 32);
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 64; ++c)
            texture[r * 64 + c] = static_cast<uint16_t>((r << 8) | c);
    }
    swr_bind_texture(texture.data(), 64, 32);
    swr_set_texture_key(0xF810, 0);
    use_variant(8);
    struct Case {
        int32_t s, t;
        int column, row;
    };
    Case const cases[] = {
        { 0, 0, 0, 31 },    { 65536, 0, 0, 31 },      { 65535, 0, 62, 31 },
        { 0, 65535, 0, 1 }, { 32768, 32768, 31, 16 }, { -65536 + 32768, 3 * 65536 + 32768, 31, 16 },
    };
    for (Case const& k : cases) {
        ClipVertex p = screen_vertex(16 * 7, 16 * 7);
        p.varying[0] = k.s;
        p.varying[1] = k.t;
        point(p);
        EXPECT_EQ(pixel(7, 7), (k.row << 8) | k.column) << k.s << "," << k.t;
    }
}

TEST_F(SwrPoints, KeyedTexelLeavesItsDepth)
{
    uint16_t const texture[4] = { 0xF810, 0xF810, 0xF810, 0xF810 };
    swr_bind_texture(texture, 2, 2);
    use_variant(9);
    point(screen_vertex(16 * 3, 16 * 3, 77 << 16));
    EXPECT_EQ(pixel(3, 3), background_colour);
    EXPECT_EQ(depth_at(3, 3), 77);
    swr_set_texture_key(0xF810, 0); // key off: drawn like any texel
    point(screen_vertex(16 * 3, 16 * 3, 77 << 16));
    EXPECT_EQ(pixel(3, 3), 0xF810);
}

TEST_F(SwrPoints, VertexColour)
{
    use_variant(4);
    struct Case {
        int32_t r, g, b;
        uint16_t pixel;
    };
    Case const cases[] = {
        { 65536, 65536, 65536, 0xFFFF },
        { 32768, 32768, 32768, 0x7BEF },
        { 65536, 0, 0, 0xF800 },
        { 0, 65536, 0, 0x07E0 },
        { 0, 0, 65536, 0x001F },
        { 0, 0, 0, 0x0000 },
        { 2056, 0, 0, 0x0000 },
        { 2057, 0, 0, 0x0800 },
        { 0, 1028, 0, 0x0000 },
        { 0, 1029, 0, 0x0020 },
        { 63737, 0, 0, 0xF800 },
        { 131072, 0, 0, 0xF800 },
        { 0, 131072, 0, 0x0FE0 },
        { 0, 0, 131072, 0x003F },
        { -1, 0, 0, 0xF800 },
        { 0, -1, 0, 0xFFE0 },
        { 0, 0, -1, 0x1FFF },
    };
    for (Case const& k : cases) {
        ClipVertex p = screen_vertex(16, 16);
        p.varying[0] = k.r, p.varying[1] = k.g, p.varying[2] = k.b;
        point(p);
        EXPECT_EQ(pixel(1, 1), k.pixel) << k.r << "," << k.g << "," << k.b;
    }
}

TEST_F(SwrPoints, GreyFromLight)
{
    use_variant(2);
    struct Case {
        int32_t grey;
        uint16_t pixel;
    };
    Case const cases[] = { { -3, 0x0000 },  { 0, 0x0000 },   { 1, 0x0000 },   { 15, 0x0861 }, { 31, 0x18E3 },
                           { 128, 0x7BEF }, { 254, 0xFFFF }, { 255, 0xFFFF }, { 300, 0xFFFF } };
    for (Case const& k : cases) {
        ClipVertex p = screen_vertex(16, 16);
        p.varying[0] = k.grey * 65536;
        point(p);
        EXPECT_EQ(pixel(1, 1), k.pixel) << k.grey;
    }
    use_variant(6);
    ClipVertex p = screen_vertex(16, 16);
    p.varying[0] = 65536, p.varying[1] = 32768, p.varying[2] = 0, p.varying[3] = 255 << 16;
    point(p);
    EXPECT_EQ(pixel(1, 1), 0xFBE0);
}

TEST_F(SwrPoints, TexturedVariantsModulate)
{
    uint16_t const texture[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    swr_bind_texture(texture, 2, 2);
    ClipVertex p = screen_vertex(16, 16);
    use_variant(10); // textured and lit: the plain texel whatever the light
    p.varying[2] = -5 * 65536;
    point(p);
    EXPECT_EQ(pixel(1, 1), 0xFFFF);
    use_variant(12); // textured and coloured: black vertices give black
    p.varying[2] = p.varying[3] = p.varying[4] = 0;
    point(p);
    EXPECT_EQ(pixel(1, 1), 0x0000);
    // A white texel at half colour: (32768 * 248) >> 19 = 15, (32768 * 252) >> 18 = 31.
    p.varying[2] = p.varying[3] = p.varying[4] = 32768;
    point(p);
    EXPECT_EQ(pixel(1, 1), (15 << 11) | (31 << 5) | 15);
}

} // namespace
