// The sprite blit's fast paths against the plain per-pixel path, bit for bit,
// on random keyed pictures, positions, source rectangles and viewports: the
// copy of a keyed picture's opaque runs at alpha 0, and the two-pixels-a-word
// blend of alpha -128. The plain path is the blit through an operator it does
// not know, which runs every pixel through the operator after the key test.
#include "gfx2d_test_support.h"

#include <random>

namespace {

constexpr uint16_t K = 0xF810;

// The pixel operators of the plain path: the same arithmetic, under a name
// the blit does not recognise.
void plain_store(uint16_t* destination, uint16_t colour)
{
    *destination = colour;
}

void plain_translucent(uint16_t* destination, uint16_t colour)
{
    RenderTarget::op_translucent(destination, colour);
}

struct BlitFastPaths : testing::Test {
    std::mt19937 rng { 20261214 };

    int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    // A picture with whole opaque rows, whole keyed rows and mixed ones.
    void random_picture(Image& image)
    {
        int32_t const w = uniform(1, 70), h = uniform(1, 40);
        ASSERT_TRUE(image.allocate(w, h));
        image.key_colour = K;
        for (int32_t y = 0; y < h; ++y) {
            int const density = uniform(0, 3) * 33; // 0, 33, 66 or 99 % key pixels
            for (int32_t x = 0; x < w; ++x) {
                uint16_t p = uniform(0, 99) < density ? K : static_cast<uint16_t>(uniform(0, 0xFFFF));
                image.pixels[y * w + x] = p;
                if (p == K) {
                    image.row_key_flags[y] = 1;
                    image.has_key = 1;
                }
            }
        }
    }

    void random_buffer()
    {
        RenderTarget& t = gfx_render_target;
        for (int32_t i = 0; i < t.width * t.height; ++i)
            t.colour_buffer[i] = static_cast<uint16_t>(uniform(0, 0xFFFF));
        t.origin_x = uniform(0, 20);
        t.origin_y = uniform(0, 20);
        t.viewport_width = uniform(0, t.width - t.origin_x);
        t.viewport_height = uniform(0, t.height - t.origin_y);
    }

    // Blits the picture both ways from the same buffer and compares.
    void expect_same(Image const& image, int32_t alpha, PixelOperator plain, char const* what)
    {
        RenderTarget& t = gfx_render_target;
        int32_t const dx = uniform(-80, 120), dy = uniform(-50, 100);
        int32_t const sx = uniform(-5, image.width), sy = uniform(-5, image.height);
        int32_t const ex = uniform(sx, image.width + 5), ey = uniform(sy, image.height + 5);
        std::vector<uint16_t> const before = back_buffer_pixels();
        t.set_alpha_mode(alpha);
        image.blit(dx, dy, sx, sy, ex, ey);
        std::vector<uint16_t> const fast = back_buffer_pixels();
        std::copy(before.begin(), before.end(), t.colour_buffer);
        t.set_alpha_mode(alpha == 0 ? -1 : alpha); // never the store path
        t.alpha = alpha == 0 ? -1 : alpha;
        t.pixel_operator = plain;
        image.blit(dx, dy, sx, sy, ex, ey);
        t.set_alpha_mode(0);
        ASSERT_EQ(fast, back_buffer_pixels()) << what << " at " << dx << "," << dy;
    }
};

TEST_F(BlitFastPaths, KeyedRunsAndHalfBlendsMatchThePlainPath)
{
    reset_back_buffer(160, 120);
    for (int n = 0; n < 300; ++n) {
        Image image;
        random_picture(image);
        random_buffer();
        for (int again = 0; again < 3; ++again) { // the runs built at the first blit serve the others
            expect_same(image, 0, &plain_store, "alpha 0");
            expect_same(image, -128, &plain_translucent, "alpha -128");
        }
        // The same picture drawn anew (the same size, so likely the same
        // buffer): the runs of the old pixels must not be used.
        random_picture(image);
        expect_same(image, 0, &plain_store, "redrawn, alpha 0");
    }
}

TEST_F(BlitFastPaths, ARotatedPictureDrawnAgainInPlaceGetsNewRuns)
{
    reset_back_buffer(160, 120);
    Image source, turned;
    random_picture(source);
    for (int n = 0; n < 40; ++n) {
        // rotate_into reuses the target's buffers when they are large enough.
        source.rotate_into(static_cast<float>(uniform(0, 359)), turned);
        random_buffer();
        expect_same(turned, 0, &plain_store, "rotated");
    }
}

} // namespace
