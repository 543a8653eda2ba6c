// Video set-up and frame pacing: the video mode and the back buffer's
// buffers through the platform's back end, and the wait that keeps frames on
// a fixed grid of the frame period.
#include "gfx2d/context/graphics_context.h"

#include "gfx2d/render_target.h"
#include "platform/platform.h"
#include "sys/clock.h"

#include <cstdio>

bool gfx_frame_limit_reached = false;

namespace {

uint32_t frames_presented = 0;

} // namespace

uint32_t gfx_frames_presented()
{
    return frames_presented;
}

uint32_t gfx_frame_sleep_ms(double now, double next_frame_time)
{
    if (!(now + 5.0 < next_frame_time))
        return 0;
    // Whole milliseconds to go; the last 3 are left to polling because a
    // sleep may overshoot.
    int32_t d = static_cast<int32_t>(next_frame_time - now);
    return d > 5 ? static_cast<uint32_t>(d - 3) : 0;
}

double gfx_advance_frame_time(double next_frame_time, double period, double now)
{
    next_frame_time += period;
    if (period > 0.0) {
        while (next_frame_time < now)
            next_frame_time += period;
    }
    return next_frame_time;
}

bool gfx_wait_frame_time(double due, double& now)
{
    for (;;) {
        if (platform_ops().poll_quit())
            return false;
        now = sys_get_ticks();
        if (uint32_t sleep = gfx_frame_sleep_ms(now, due)) {
            sys_sleep_ms(sleep);
            now += sleep + 3; // an estimate: the loop reads the clock again anyway
        }
        if (now > due)
            return true;
    }
}

int32_t OpenGLHalcyon::init_video(void*, int32_t width, int32_t height, int32_t, int32_t fps, int32_t video_flag,
                                  int32_t)
{
    set_frame_rate(fps);
    screen.video_option = video_flag;
    if (!platform_ops().video_open(width, height))
        return 0;
    screen.colour_depth = 16;
    screen.height = height;
    screen.width = width;
    screen.fullscreen = 0;
    gfx_render_target.create(0, width, height, 0);
    screen.next_frame_time = sys_get_ticks();
    std::puts("FBO");
    std::puts("Viewport");
    set_viewport(0, 0, 0, 0);
    std::puts("GFX seem OK");
    screen.video_ready = 1;
    return 1;
}

int32_t OpenGLHalcyon::poll_quit_events()
{
    return platform_ops().poll_quit() ? 0 : 1;
}

double OpenGLHalcyon::show_screen()
{
    end_offscreen();
    gfx_render_target.present();
    ++frames_presented;
    if (platform_ops().frame_presented(gfx_render_target))
        gfx_frame_limit_reached = true;
    if (extra_images[0].height != 0)
        extra_images[0].blit_full();
    else
        gfx_render_target.clear();
    gfx_render_target.clear_depth();

    double const t0 = sys_get_ticks();
    double now = t0;
    if (!platform_ops().wait_for_frame(screen.next_frame_time, now))
        return 0.0;
    screen.next_frame_time = gfx_advance_frame_time(screen.next_frame_time, screen.frame_period, now);
    return now - t0 + 1.0;
}
