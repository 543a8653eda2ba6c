// Video set-up and frame pacing: the progress lines, the pacing decisions of
// the real clock, and the frame grid under the virtual clock.
#include "app/app.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "platform/host/instruments.h"
#include "sys/clock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Built during static initialisation, so the clock variable already says virtual when any test
// here runs; the exact equalities with sys_get_ticks below depend on that clock.
struct UseVirtualClock {
    UseVirtualClock() { setenv("SORVEL_CLOCK", "virtual", 1); }
} const use_virtual_clock;

constexpr double period60 = 1000.0 / 60;

// The cases pin the rule: the time to go is cut to whole milliseconds and, only when that count
// exceeds 5, the sleep is three less; from 0 to period60 (16.667) the whole count is 16, so 13.
TEST(FramePacing, SleepsOnlyWithMoreThanFiveMillisecondsToGo)
{
    struct Case {
        double now, next;
        uint32_t sleep;
    } const cases[] = {
        { 0.0, 20.5, 17 },   // d = 20, sleeps d - 3
        { 100.0, 105.5, 0 }, // 5 < to go < 6: d = 5, no sleep
        { 100.0, 106.0, 3 }, // d = 6
        { 100.0, 105.0, 0 }, // now + 5 is not before the frame time
        { 100.0, 90.0, 0 },  // late
        { 0.0, period60, 13 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(gfx_frame_sleep_ms(c.now, c.next), c.sleep) << c.now << " -> " << c.next;
}

// At least one period is added, then the first grid point not before now is taken: from 100 at
// period 10 with now 135, the points 110, 120 and 130 are all before 135, so 140. With a period of
// zero or less one step is taken and nothing is caught up: 100 plus -1 gives 99.
TEST(FramePacing, NextFrameTimeStaysOnItsGrid)
{
    struct Case {
        double next, period, now, expected;
    } const cases[] = {
        { 100.0, 10.0, 100.5, 110.0 }, // on time: one period
        { 100.0, 10.0, 135.0, 140.0 }, // three periods late: the first grid point not before now
        { 100.0, 10.0, 130.0, 130.0 }, // exactly on a grid point
        { 100.0, 0.0, 500.0, 100.0 },  // no period: no catching up
        { 100.0, -1.0, 500.0, 99.0 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(gfx_advance_frame_time(c.next, c.period, c.now), c.expected);
}

// One context and one init_video call serve the whole suite, so its tests share the screen record
// and the SDL event queue; events left queued or a frame period left changed carry into the next
// test.
class Video : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        context = std::make_unique<OpenGLHalcyon>();
        // Standard output is captured around init_video alone, so
        // SetUpPrintsItsProgressLinesExactly can compare everything it printed.
        testing::internal::CaptureStdout();
        result = context->init_video(nullptr, 320, 240, 0, 60, 7, 1);
        lines = testing::internal::GetCapturedStdout();
    }
    // Undoes the set-up in reverse: the context, then the global render target that init_video
    // sized to 320 x 240, then SDL.
    static void TearDownTestSuite()
    {
        context.reset();
        gfx_render_target.release();
        SDL_Quit();
    }

    static std::unique_ptr<OpenGLHalcyon> context;
    static int32_t result;
    static std::string lines;
};

// Static data members declared in the fixture need these definitions outside the class.
std::unique_ptr<OpenGLHalcyon> Video::context;
int32_t Video::result;
std::string Video::lines;

TEST_F(Video, SetUpPrintsItsProgressLinesExactly)
{
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lines, "Set Vidmode\nScreen BPP: 16\n\nFBO\nViewport\nGFX seem OK\n");
    ScreenInfo const& s = context->screen;
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
    EXPECT_EQ(s.colour_depth, 16);
    EXPECT_EQ(s.fullscreen, 0); // the full-screen argument is ignored
    EXPECT_EQ(s.video_option, 7);
    EXPECT_EQ(s.video_ready, 1);
    EXPECT_EQ(s.frame_period, period60);
    EXPECT_EQ(gfx_render_target.width, 320);
    EXPECT_EQ(gfx_render_target.height, 240);
    SDL_Surface* surface = SDL_GetVideoSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->format->BitsPerPixel, 16);
    EXPECT_EQ(surface->w, 320);
}

// A rate of zero or less gives a 2 ms period; a positive rate gives 1000 / fps.
TEST_F(Video, FrameRateSettings)
{
    struct Case {
        int32_t fps;
        double period;
    } const cases[] = { { 60, 1000.0 / 60 }, { 0, 2.0 }, { -3, 2.0 }, { 1, 1000.0 }, { 59, 1000.0 / 59 } };
    for (Case const& c : cases) {
        context->set_frame_rate(c.fps);
        EXPECT_EQ(context->screen.frame_period, c.period) << c.fps;
    }
    // gfx_limit_fps works on the global context, so it is pointed at this one for the two calls.
    // 59.9 gives 1000 / 59, so the fraction goes before the division. The second call restores 60
    // for the grid test that follows.
    gfx_context = context.get();
    gfx_limit_fps(59.9f);
    EXPECT_EQ(context->screen.frame_period, 1000.0 / 59);
    gfx_limit_fps(60.0f);
    gfx_context = nullptr;
    EXPECT_EQ(context->screen.frame_period, period60);
}

TEST_F(Video, VirtualFramesLandOnTheSixtyHertzGrid)
{
    // Start on a grid point.
    context->screen.next_frame_time = sys_get_ticks();
    // With next_frame_time equal to the clock, the first show_screen is already on its grid point.
    double const origin = context->screen.next_frame_time;
    double grid = origin;
    // Each show_screen moves the virtual clock exactly onto the grid point, reports the time that
    // took plus 1.0, and moves next_frame_time one period on. Frame 1 needs no wait, so after 120
    // frames the clock is 119 periods past origin, not 120.
    for (int frame = 1; frame <= 120; ++frame) {
        double before = sys_get_ticks();
        double r = context->show_screen();
        EXPECT_EQ(sys_get_ticks(), grid);
        EXPECT_EQ(r, grid - before + 1.0);
        grid += period60;
        EXPECT_EQ(context->screen.next_frame_time, grid);
    }
    // 120 frames are two seconds, to float precision.
    EXPECT_NEAR(sys_get_ticks() - origin, 119 * period60, 1e-9);

    // A frame that ran 40 ms late skips to the next grid point after now.
    host_virtual_advance(40.0);
    // next_frame_time is now 120 periods past origin. The clock reads 119 periods plus 40 ms,
    // about 121.4 periods, so the next grid point not before it is 122 periods: less than one
    // period ahead.
    double now = sys_get_ticks();
    context->show_screen();
    double next = context->screen.next_frame_time;
    EXPECT_GE(next, now);
    EXPECT_LT(next - now, period60);
    // The period count is rounded to the nearest whole number and must match it to 1e-6, which
    // holds only if the late frame kept to the grid.
    double steps = (next - origin) / period60;
    EXPECT_NEAR(steps, static_cast<double>(static_cast<int64_t>(steps + 0.5)), 1e-6);
}

// next_frame_time is set ten periods ahead so show_screen would wait. The quit or Escape queued
// behind an ordinary key ends the wait with 0.0 and leaves the frame time as it was.
TEST_F(Video, QuitOrEscEndsTheWaitWithoutAdvancingTheGrid)
{
    for (int which = 0; which < 2; ++which) {
        context->screen.next_frame_time = sys_get_ticks() + 10 * period60;
        double next = context->screen.next_frame_time;
        SDL_Event other {};
        other.type = SDL_KEYDOWN;
        other.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&other);
        SDL_Event quit {};
        if (which == 0) {
            quit.type = SDL_QUIT;
        } else {
            quit.type = SDL_KEYDOWN;
            quit.key.keysym.sym = SDLK_ESCAPE;
        }
        SDL_PushEvent(&quit);
        SDL_PushEvent(&other); // stays queued behind the quit
        EXPECT_EQ(context->show_screen(), 0.0);
        EXPECT_EQ(context->screen.next_frame_time, next);
        // Reporting 1 here means no quit is left, so show_screen took the quit itself.
        EXPECT_EQ(context->poll_quit_events(), 1); // the key behind it was dropped now
    }
}

// Each call takes one quit and reports 0; once none is left it reports 1, so two queued quits need
// three calls to reach 1.
TEST_F(Video, PollQuitEventsReportsAndLeavesTheRestQueued)
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_PushEvent(&quit);
    EXPECT_EQ(context->poll_quit_events(), 0);
    EXPECT_EQ(context->poll_quit_events(), 0);
    EXPECT_EQ(context->poll_quit_events(), 1);
}

// Slots 0, 1, 65503 and 65535 sample the start, the inside and the last entry of the table. An
// empty slot has stored sizes of -1 and logical sizes of 0.
TEST(GraphicsContext, ConstructionLeavesEverySlotEmpty)
{
    auto context = std::make_unique<OpenGLHalcyon>();
    for (int32_t slot : { 0, 1, 65503, 65535 }) {
        SpriteInfo const& info = context->sprite_info[slot];
        EXPECT_EQ(info.stored_width, -1);
        EXPECT_EQ(info.stored_height, -1);
        EXPECT_EQ(info.logical_width, 0);
        EXPECT_EQ(info.logical_height, 0);
        EXPECT_EQ(info.frame_width, 0);
        EXPECT_EQ(info.info_word_a, 0);
        EXPECT_EQ(context->sprites[slot].pixels, nullptr);
    }
    EXPECT_EQ(context->reserved_list.count, 0);
    EXPECT_EQ(context->reserved_list.capacity, 0);
    EXPECT_EQ(context->reserved_list.grow_step, 128);
    EXPECT_EQ(context->reserved_list.first_capacity, 512);
    EXPECT_EQ(context->current_offscreen_slot, -1);
    EXPECT_EQ(context->alpha_factor, 0.0f);
    EXPECT_EQ(context->screen.transparent_colour, 0x8000FF);
    EXPECT_EQ(context->screen.font_transparent_colour, 0);
    EXPECT_EQ(context->screen.video_ready, 0);
    // Full-screen on and off work with no video set up: each reports 1 and flips the flag.
    EXPECT_EQ(context->set_fullscreen_on(), 1);
    EXPECT_EQ(context->screen.fullscreen, 1);
    EXPECT_EQ(context->set_fullscreen_off(), 1);
    EXPECT_EQ(context->screen.fullscreen, 0);
}

} // namespace
