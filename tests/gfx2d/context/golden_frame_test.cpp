// A whole frame built in code (background, keyed sprites cut at every edge,
// translucent and additive rectangles, a rotated and a stretched image,
// lines and pixels), presented to the headless SDL screen and compared bit
// for bit with golden/frame.png. The golden picture was checked by eye;
// SORVEL_UPDATE_GOLDEN=1 rewrites it (then look at it again before keeping it).
#include "app/app.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/graphics_context.h"
#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/golden_picture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t K = 0xF810;

// A 16 x 16 ball: opaque disc of two colours on key pixels.
void make_ball(Image& im, uint16_t inner, uint16_t outer)
{
    ASSERT_TRUE(im.allocate(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int const dx = 2 * x - 15, dy = 2 * y - 15;
            int const d = dx * dx + dy * dy;
            uint16_t p = d <= 100 ? inner : d <= 225 ? outer : K;
            im.pixels[y * 16 + x] = p;
            if (p == K) {
                im.row_key_flags[y] = 1;
                im.has_key = 1;
            }
        }
}

// A 24 x 12 arrow pointing right, for the rotation.
void make_arrow(Image& im)
{
    ASSERT_TRUE(im.allocate(24, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            bool const shaft = x < 16 && y >= 4 && y < 8;
            bool const head = x >= 16 && std::abs(2 * y - 11) <= 2 * (24 - x);
            uint16_t p = shaft || head ? static_cast<uint16_t>(0xFFE0 - x * 0x0020) : K;
            im.pixels[y * 24 + x] = p;
            if (p == K) {
                im.row_key_flags[y] = 1;
                im.has_key = 1;
            }
        }
}

void draw_scene(OpenGLHalcyon& context)
{
    // Background: a gradient in extra image 0, drawn as the frame starts.
    Image& background = context.extra_images[0];
    ASSERT_TRUE(background.allocate(320, 240));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            background.pixels[y * 320 + x] = static_cast<uint16_t>(((x * 31 / 319) << 11) | ((y * 63 / 239) << 5) | 8);
    background.blit_full();

    Image ball;
    make_ball(ball, 0xFFE0, 0xF800);
    for (auto const& at : { std::pair { -8, -8 }, { 312, -5 }, { -6, 230 }, { 310, 232 }, { 150, -12 }, { 100, 100 } })
        ball.blit(at.first, at.second, 0, 0, 16, 16);

    // Translucent and additive rectangles overlapping the balls.
    gfx_set_alpha_mode(-0.5f);
    gfx_fill_rect(90, 90, 60, 30, 0xFF0000);
    gfx_set_alpha_mode(0.75f);
    gfx_fill_rect(120, 110, -50, 40, 0x00FF40);
    ball.blit(40, 40, 0, 0, 16, 16); // a keyed sprite through the additive operator
    gfx_set_alpha_mode(0.0f);

    // Rotated and stretched images.
    Image arrow, turned;
    make_arrow(arrow);
    arrow.rotate_into(30.0f, turned);
    turned.blit(200, 40, 0, 0, turned.width, turned.height);
    arrow.rotate_into(-135.0f, turned);
    turned.blit(250, 40, 0, 0, turned.width, turned.height);
    arrow.blit_stretched(180, 150, 260, 190);
    ball.blit_stretched(300, 200, 340, 250); // cut at the right and bottom

    // A viewport: clipped rectangle and sprite inside, a line that is not.
    gfx_set_viewport(20, 150, 60, 40);
    gfx_fill_rect(-10, -10, 40, 30, 0x808080);
    ball.blit(50, 30, 0, 0, 16, 16);
    gfx_draw_line(-20, -20, 100, 60, 0xFFFFFF);
    gfx_set_viewport(0, 0, 0, 0);

    // Lines and pixels.
    gfx_draw_line(0, 239, 319, 0, 0x00FFFF);
    gfx_draw_line(160, 120, 160, 300, 0xFF00FF);
    gfx_draw_line(-50, 60, 400, 80, 0xFFFFFF);
    for (int i = 0; i < 40; ++i)
        gfx_set_pixel(10 + i * 7, 200 + (i * i) % 20, 0xFFFFFF);
    gfx_set_alpha_mode(-0.25f);
    gfx_draw_line(0, 5, 319, 5, 0x0000FF);
    gfx_set_alpha_mode(0.0f);
}

TEST(GoldenFrame, SceneMatchesTheGoldenPictureBitForBit)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Surface* surface = SDL_SetVideoMode(320, 240, 16, SDL_DOUBLEBUF);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BitsPerPixel, 16);
    reset_back_buffer(320, 240);
    auto context = std::make_unique<OpenGLHalcyon>();
    gfx_context = context.get();
    context->set_viewport(0, 0, 0, 0);
    draw_scene(*context);
    gfx_render_target.present();

    std::vector<uint8_t> frame(320 * 240 * 3);
    SDL_LockSurface(surface);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint16_t p;
            std::memcpy(&p, static_cast<uint8_t const*>(surface->pixels) + y * surface->pitch + x * 2, 2);
            golden_picture::expand_rgb565(p, &frame[(y * 320 + x) * 3]);
        }
    SDL_UnlockSurface(surface);
    gfx_context = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    golden_picture::expect_frame_matches(frame, 320, 240, std::string(SORVEL_GFX2D_GOLDEN_DIR) + "/frame.png");
}

} // namespace
