// Image: clipped and keyed blits, stretch sampling, rotation, grabs, copies
// and the pixel-exact collision test, each against hand-worked pixels.
#include "gfx2d/image.h"
#include "gfx2d/rotation.h"
#include "gfx2d_test_support.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint16_t K = 0xF810; // key

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { reset_back_buffer(8, 6); }
    void TearDown() override { gfx_render_target.set_alpha_mode(0); }
};

std::vector<uint16_t> row_of(int row, int from, int to)
{
    std::vector<uint16_t> out;
    for (int x = from; x <= to; ++x)
        out.push_back(pixel_at(x, row));
    return out;
}

using Row = std::vector<uint16_t>;

TEST_F(ImageTest, BlitClipsAtEveryEdgeOfTheViewport)
{
    Image im;
    make_image(im, 3, { 1, 2, 3, 4, 5, 6 });
    im.blit(-1, -1, 0, 0, 3, 2); // only pixel row 1, columns 1..2 remain
    EXPECT_EQ(row_of(0, 0, 2), (Row { 5, 6, 0 }));
    im.blit(6, 5, 0, 0, 3, 2); // right and bottom cut
    EXPECT_EQ(row_of(5, 5, 7), (Row { 0, 1, 2 }));
    im.blit(8, 0, 0, 0, 3, 2); // at the viewport width: nothing
    im.blit(0, 6, 0, 0, 3, 2);
    im.blit(-3, 0, 0, 0, 3, 2);
    EXPECT_EQ(row_of(1, 0, 7), Row(8, 0));
}

TEST_F(ImageTest, BlitOfASourceRectangleInsideAnOffsetViewport)
{
    Image im;
    make_image(im, 4, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    RenderTarget& t = gfx_render_target;
    t.origin_x = 2;
    t.origin_y = 1;
    t.viewport_width = 3;
    t.viewport_height = 2;
    // Frame (1,1)-(3,3) at (1, 0): pixels 6 7 / 10 11 at buffer columns 3, 4.
    im.blit(1, 0, 1, 1, 3, 3);
    EXPECT_EQ(row_of(1, 2, 6), (Row { 0, 6, 7, 0, 0 }));
    EXPECT_EQ(row_of(2, 2, 6), (Row { 0, 10, 11, 0, 0 }));
    // A frame that starts left of the picture (negative frame number) reads
    // nothing outside it.
    // Source columns -2..1 at 0: only picture column 0 (at drawing column 2)
    // exists, and column 1 would land beyond the viewport's width of 3.
    im.blit(0, 0, -2, 0, 2, 1);
    EXPECT_EQ(row_of(1, 2, 6), (Row { 0, 6, 1, 0, 0 }));
}

TEST_F(ImageTest, BlitSkipsKeyPixelsInStoreAndOperatorModes)
{
    Image im;
    make_image(im, 3, { 1, K, 3, 0xFFFF, 0x0000, 0xF800 });
    reset_back_buffer(8, 6, 0x0841);
    im.blit(0, 0, 0, 0, 3, 2);
    EXPECT_EQ(row_of(0, 0, 2), (Row { 1, 0x0841, 3 }));
    EXPECT_EQ(row_of(1, 0, 2), (Row { 0xFFFF, 0x0000, 0xF800 }));
    gfx_render_target.set_alpha_mode(128);
    im.blit(4, 0, 0, 0, 3, 2);
    // Additive 128 onto 0x0841: 1 adds 1 * 128 >> 8 = 0 blue, 3 adds 1; the
    // key is skipped; 0xFFFF adds 0x7C00, 0x3F0 and 0xF, each sum masked to
    // its channel (red 0x8400 -> 0x8000, green 0x430 -> 0x420); 0xF800 adds
    // red only.
    EXPECT_EQ(row_of(0, 4, 6), (Row { 0x0841, 0x0841, 0x0842 }));
    EXPECT_EQ(row_of(1, 4, 6), (Row { 0x8430, 0x0841, 0x8041 }));
}

TEST_F(ImageTest, BlitUnderAlphaDrawsKeyColouredPixelsOfKeylessImages)
{
    Image im;
    make_image(im, 2, { K, 1 }, 0xFFFF); // has-key 0: K is an ordinary colour
    gfx_render_target.set_alpha_mode(-255);
    im.blit(0, 0, 0, 0, 2, 1);
    EXPECT_NE(pixel_at(0, 0), 0);
}

TEST_F(ImageTest, BlitFullCopiesABufferSizedImageWhole)
{
    Image bg;
    ASSERT_TRUE(bg.allocate(8, 6));
    for (int i = 0; i < 48; ++i)
        bg.pixels[i] = K;
    bg.has_key = 1;
    std::fill_n(bg.row_key_flags, 6, uint8_t { 1 });
    gfx_render_target.set_alpha_mode(100);
    gfx_render_target.origin_x = 3;
    gfx_render_target.viewport_width = 2;
    bg.blit_full(); // ignores viewport, alpha and key
    EXPECT_EQ(back_buffer_pixels(), std::vector<uint16_t>(48, K));
    Image small;
    make_image(small, 1, { 7 });
    small.blit_full();                 // other sizes: a blit at 0, 0 of the viewport
    EXPECT_EQ(pixel_at(3, 0), 0xF812); // additive: blue 0x10 + (7 * 100 >> 8)
}

TEST_F(ImageTest, StretchSamplesWithTheTruncated1616Step)
{
    struct Case {
        int width; // of the picture 0, 1, 2, ...
        int x0, x1;
        Row expected; // columns 0..7 of row 0 (0 = untouched)
    };
    // The pixel values are column + 1, so each drawn value names its sample.
    Case const cases[] = {
        { 2, 0, 4, { 1, 1, 2, 2, 0, 0, 0, 0 } },
        { 3, 0, 5, { 1, 1, 2, 2, 3, 0, 0, 0 } },
        // Identity size: 65536 / 3 = 21845, and 3 * 21845 >> 16 = 0, so the
        // middle column repeats the first.
        { 3, 0, 3, { 1, 1, 2, 0, 0, 0, 0, 0 } },
        { 3, 3, 0, { 1, 1, 2, 0, 0, 0, 0, 0 } },  // corners swapped: not mirrored
        { 4, -2, 6, { 2, 2, 3, 3, 4, 4, 0, 0 } }, // two columns cut on the left
        { 4, 5, 13, { 0, 0, 0, 0, 0, 1, 1, 2 } }, // cut on the right
        { 2, 8, 12, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (Case const& c : cases) {
        SetUp();
        Image im;
        std::vector<uint16_t> px;
        for (int x = 0; x < c.width; ++x)
            px.push_back(static_cast<uint16_t>(x + 1));
        ASSERT_TRUE(im.allocate(c.width, 1));
        std::copy(px.begin(), px.end(), im.pixels);
        im.key_colour = 0xFFFF;
        im.blit_stretched(c.x0, 0, c.x1, 1);
        EXPECT_EQ(row_of(0, 0, 7), c.expected) << c.width << " into " << c.x0 << ".." << c.x1;
    }
}

TEST_F(ImageTest, StretchRowsAndKeys)
{
    Image im;
    make_image(im, 2, { 1, K, 3, 4 });
    im.blit_stretched(0, 4, 4, 0); // y corners swapped; 2 x 2 into 4 x 4
    EXPECT_EQ(row_of(0, 0, 3), (Row { 1, 1, 0, 0 }));
    EXPECT_EQ(row_of(1, 0, 3), (Row { 1, 1, 0, 0 }));
    EXPECT_EQ(row_of(3, 0, 3), (Row { 3, 3, 4, 4 }));
    SetUp();
    im.blit_stretched(0, 2, 4, 2); // no height: nothing
    EXPECT_EQ(back_buffer_pixels(), std::vector<uint16_t>(48, 0));
    // Under an alpha mode the key value is skipped even without has-key:
    // a keyless picture's 0xFFFF pixels stay out.
    Image white;
    make_image(white, 2, { 0xFFFF, 0x0001 }, 0xFFFF);
    white.has_key = 0;
    white.row_key_flags[0] = 0;
    gfx_render_target.set_alpha_mode(255);
    white.blit_stretched(0, 0, 2, 1);
    EXPECT_EQ(row_of(0, 0, 1), (Row { 0, 0 })); // 1 * 255 >> 8 = 0
    gfx_render_target.set_alpha_mode(0);
    white.blit_stretched(0, 0, 2, 1);
    EXPECT_EQ(row_of(0, 0, 1), (Row { 0xFFFF, 1 }));
}

TEST(Rotation, SineOfTheParabolicApproximation)
{
    struct Case {
        float angle;
        int32_t sin16;
    };
    Case const cases[] = {
        { 0.0f, 0 },      { 180.0f, 0 },    { 360.0f, 0 },      { -360.0f, 0 },
        { 720.0f, 0 },    { 90.0f, 65536 }, { 270.0f, -65536 }, { -90.0f, -65536 },
        { 30.0f, 32768 }, { 45.0f, 46387 }, { 450.0f, 65536 },  { -270.0f, 65536 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(gfx_sine16(c.angle), c.sin16) << c.angle;
}

TEST(Rotation, AnyAngleIsNormalisedWithoutALoopAsLongAsIt)
{
    EXPECT_EQ(gfx_normalise_angle(725.0f), 5.0f);
    EXPECT_EQ(gfx_normalise_angle(720.0f), 360.0f); // whole turns stay 360, as turn by turn
    EXPECT_EQ(gfx_normalise_angle(-725.0f), 355.0f);
    EXPECT_EQ(gfx_normalise_angle(-720.0f), 0.0f);
    float const huge = gfx_normalise_angle(1e30f);
    EXPECT_TRUE(huge >= 0.0f && huge <= 360.0f);
    EXPECT_EQ(gfx_normalise_angle(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(gfx_normalise_angle(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(gfx_sine16(-std::numeric_limits<float>::infinity()), 0);
}

TEST(Rotation, QuarterTurnIsCounterClockwiseOnTheScreen)
{
    // 4 x 2 picture, S = 4 * 142 / 100 = 5, H = 2. At 90 degrees sin16 =
    // 65536 and cos16 = 0: target (i, j) reads source (H - j + 2, i - H + 1).
    Image src, dst;
    make_image(src, 4, { 1, 2, 3, 4, 5, 6, 7, 8 });
    src.rotate_into(90.0f, dst);
    ASSERT_EQ(dst.width, 5);
    ASSERT_EQ(dst.height, 5);
    std::vector<uint16_t> const expected = {
        K, K, K, K, K, //
        K, 4, 8, K, K, // the right column of the source is now the top row
        K, 3, 7, K, K, //
        K, 2, 6, K, K, //
        K, 1, 5, K, K, // top-left went to the bottom-left
    };
    EXPECT_EQ(std::vector<uint16_t>(dst.pixels, dst.pixels + 25), expected);
    EXPECT_EQ(dst.has_key, 1);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(dst.row_key_flags[r], 1);
    EXPECT_EQ(dst.key_colour, K);
}

TEST(Rotation, FullTurnDrawsUnrotatedAndCentred)
{
    Image src, dst;
    ASSERT_TRUE(src.allocate(10, 10));
    for (int i = 0; i < 100; ++i)
        src.pixels[i] = static_cast<uint16_t>(i + 1);
    src.rotate_into(360.0f, dst);
    ASSERT_EQ(dst.width, 14); // 10 * 142 / 100
    // cos16 = 65536: target (i, j) reads source (i - 7 + 5, j - 7 + 5).
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 14; ++i) {
            bool inside = i >= 2 && i < 12 && j >= 2 && j < 12;
            uint16_t want = inside ? static_cast<uint16_t>((j - 2) * 10 + (i - 2) + 1) : K;
            ASSERT_EQ(dst.pixels[j * 14 + i], want) << i << "," << j;
        }
    EXPECT_EQ(dst.has_key, 1);
    EXPECT_EQ(dst.row_key_flags[5], 1); // columns 0, 1, 12, 13 are key
}

TEST(Rotation, TargetReuseEmptySourcesAndSizesThatWouldOverflow)
{
    Image src, dst;
    make_image(src, 2, { 1, 2, 3, 4 }); // S = 2
    ASSERT_TRUE(dst.allocate(10, 10));
    uint16_t* kept = dst.pixels;
    src.rotate_into(0.0f, dst);
    EXPECT_EQ(dst.pixels, kept); // large enough: keeps its buffers
    EXPECT_EQ(dst.width, 2);
    Image empty;
    empty.rotate_into(10.0f, dst); // S = 0
    EXPECT_EQ(dst.pixels, nullptr);
    EXPECT_EQ(dst.width, 0);
    // A picture with a size but no pixels, big enough that S * S * 2 leaves
    // the int32 range: the target stays empty instead of getting a wrapped,
    // too-small buffer.
    Image wide;
    wide.width = 40000;
    wide.height = 1;
    wide.rotate_into(30.0f, dst);
    EXPECT_EQ(dst.pixels, nullptr);
    EXPECT_EQ(dst.width, 0);
}

TEST_F(ImageTest, GrabMarksWhatLiesOutsideTheViewportAsKey)
{
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 6; ++y)
            pixel_at(x, y) = static_cast<uint16_t>(y * 8 + x + 1);
    Image im;
    im.grab_from_target(-2, 4, 1, 7, 0x8000FF); // 3 x 3, two columns left, one row below
    ASSERT_EQ(im.width, 3);
    ASSERT_EQ(im.height, 3);
    ASSERT_NE(im.pixels, nullptr);
    std::vector<uint16_t> const expected = { K, K, 33, K, K, 41, K, K, K };
    EXPECT_EQ(std::vector<uint16_t>(im.pixels, im.pixels + 9), expected);
    EXPECT_EQ(im.has_key, 1);
    EXPECT_EQ(im.key_colour, K);

    Image inside;
    inside.grab_from_target(3, 2, 1, 1, 0x8000FF); // corners in any order: size |dx| x |dy| from (3, 2)
    ASSERT_EQ(inside.width, 2);
    ASSERT_EQ(inside.height, 1);
    EXPECT_EQ(inside.pixels[0], 20);
    EXPECT_EQ(inside.pixels[1], 21);
    EXPECT_EQ(inside.has_key, 0);
    EXPECT_EQ(inside.key_colour, 0xFFFF); // no key pixel found

    pixel_at(1, 1) = K;
    Image keyed;
    keyed.grab_from_target(0, 0, 2, 2, 0x8000FF);
    EXPECT_EQ(keyed.has_key, 1);
    EXPECT_EQ(keyed.row_key_flags[0], 0);
    EXPECT_EQ(keyed.row_key_flags[1], 1);

    Image outside;
    outside.grab_from_target(8, 0, 10, 2, 0x8000FF);
    EXPECT_EQ(outside.width, 2);
    EXPECT_EQ(outside.pixels, nullptr);
    outside.blit(0, 0, 0, 0, 2, 2); // a size without pixels draws nothing
}

TEST_F(ImageTest, GrabOfMinus10To10GivesAKeyedLeftHalf)
{
    reset_back_buffer(8, 6, 0x1234);
    Image im;
    im.grab_from_target(-10, 0, 10, 10, 0x8000FF);
    ASSERT_EQ(im.width, 20);
    ASSERT_EQ(im.height, 10);
    EXPECT_EQ(im.pixels[9], K);
    EXPECT_EQ(im.pixels[10], 0x1234);
    EXPECT_EQ(im.pixels[5 * 20 + 10], 0x1234);
    EXPECT_EQ(im.pixels[6 * 20 + 10], K); // below the 6-row viewport
}

TEST_F(ImageTest, CopyKeepsItsOwnKeyValueAndTransposeRebuildsFlags)
{
    Image src;
    make_image(src, 3, { 1, K, 3, 4, 5, 6 });
    Image copy;
    copy.key_colour = 0x1111;
    copy.copy_from(src);
    EXPECT_EQ(copy.key_colour, 0x1111);
    EXPECT_EQ(copy.has_key, 1);
    EXPECT_EQ(std::vector<uint16_t>(copy.pixels, copy.pixels + 6), (Row { 1, K, 3, 4, 5, 6 }));
    EXPECT_EQ(copy.row_key_flags[0], 1);
    EXPECT_EQ(copy.row_key_flags[1], 0);

    src.transpose(); // 2 x 3: 1 4 / K 5 / 3 6
    ASSERT_EQ(src.width, 2);
    ASSERT_EQ(src.height, 3);
    EXPECT_EQ(std::vector<uint16_t>(src.pixels, src.pixels + 6), (Row { 1, 4, K, 5, 3, 6 }));
    EXPECT_EQ(src.row_key_flags[0], 0);
    EXPECT_EQ(src.row_key_flags[1], 1);
    EXPECT_EQ(src.row_key_flags[2], 0);
}

// Collision pictures: O opaque, K key.
constexpr uint16_t O = 0x1234;

TEST(Collision, TouchingEdgesAndKeyedPixels)
{
    Image a, b;
    make_image(a, 2, { O, O, O, O });
    a.key_colour = K;
    make_image(b, 2, { O, O, O, O });
    // Keyless both: the rectangles touching (zero-width overlap) is a hit.
    EXPECT_EQ(a.collides_at(0, 0, b, 2, 0), 1);
    EXPECT_EQ(a.collides_at(0, 0, b, 3, 0), 0);
    EXPECT_EQ(a.collides_at(0, 0, b, 0, 2), 1);
    // With a keyed A the empty overlap has no pixel to hit.
    Image ak;
    make_image(ak, 2, { O, K, K, O });
    EXPECT_EQ(ak.collides_at(0, 0, b, 2, 0), 0);
    // Overlap only where A is transparent: (1,0) of A under (0,0) of B.
    Image single;
    make_image(single, 1, { O });
    EXPECT_EQ(ak.collides_at(0, 0, single, 1, 0), 0);
    EXPECT_EQ(ak.collides_at(0, 0, single, 1, 1), 1);
    EXPECT_EQ(single.collides_at(1, 1, ak, 0, 0), 1); // keyless A, keyed B
    EXPECT_EQ(single.collides_at(0, 1, ak, 0, 0), 0);
}

TEST(Collision, WhitePixelsOfAKeylessLoadedPictureDoNotCollide)
{
    // A picture without key pixels carries key value 0xFFFF, which the test
    // compares for the second image whatever its has-key flag.
    Image a, b;
    make_image(a, 1, { O });
    a.has_key = 1; // keyed A
    make_image(b, 2, { 0xFFFF, O }, 0xFFFF);
    b.has_key = 0;
    b.row_key_flags[0] = 0;
    EXPECT_EQ(a.collides_at(0, 0, b, 0, 0), 0);
    EXPECT_EQ(a.collides_at(1, 0, b, 0, 0), 1);
}

TEST(Collision, EveryPointIsVisitedWhateverItsParity)
{
    // One opaque pixel in an otherwise transparent 5 x 5 picture, at each
    // position in turn, against a 5 x 5 opaque square.
    Image full;
    ASSERT_TRUE(full.allocate(5, 5));
    std::fill_n(full.pixels, 25, O);
    for (int at = 0; at < 25; ++at) {
        Image dot;
        ASSERT_TRUE(dot.allocate(5, 5));
        std::fill_n(dot.pixels, 25, K);
        std::fill_n(dot.row_key_flags, 5, uint8_t { 1 });
        dot.has_key = 1;
        dot.pixels[at] = O;
        EXPECT_EQ(dot.collides_at(10, 20, full, 10, 20), 1) << at;
        EXPECT_EQ(dot.overlap_pixels(10, 20, full, 10, 20, 10, 15, 20, 25), 1);
        // Moved so that the dot falls just outside the square.
        int const x = at % 5, y = at / 5;
        EXPECT_EQ(dot.collides_at(10, 20, full, 10 + x + 1, 20), 0) << at;
        EXPECT_EQ(dot.collides_at(10, 20, full, 10 + x, 20 + y), 1) << at;
    }
}

TEST(Collision, FramesReachingOutsideTheirPicturesReadNothingThere)
{
    Image a, b;
    make_image(a, 2, { O, O, O, K });
    make_image(b, 2, { O, K, K, K });
    // Frames 4 x 4 of 2 x 2 pictures: only the pictures' own pixels count.
    EXPECT_EQ(a.collides_rect(0, 0, 0, 0, 4, 4, b, 2, 2, 0, 0, 4, 4), 0);
    EXPECT_EQ(a.collides_rect(0, 0, 0, 0, 4, 4, b, 1, 1, 0, 0, 4, 4), 0); // A's key under B's opaque
    EXPECT_EQ(a.collides_rect(0, 0, 0, 0, 4, 4, b, 1, 0, 0, 0, 4, 4), 1);
    // A frame offset inside the picture: frame (1,0) of A drawn at (0,0).
    EXPECT_EQ(a.collides_rect(0, 0, 1, 0, 1, 2, b, 0, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(a.collides_rect(0, 0, 1, 1, 1, 1, b, 0, 0, 0, 0, 1, 1), 0);
    // A negative frame: nothing outside the picture is read.
    EXPECT_EQ(a.collides_rect(0, 0, -8, -8, 4, 4, b, 0, 0, 0, 0, 2, 2), 0);
    // B with a size but no pixels is empty.
    Image hollow;
    hollow.width = hollow.height = 4;
    EXPECT_EQ(a.collides_at(0, 0, hollow, 0, 0), 0);
}

} // namespace
