// Video set-up and frame pacing: the SDL video mode, the back buffer's
// buffers, and the wait that keeps frames on a fixed grid of the frame period.
#include "gfx2d/graphics_context.h"

#include "app/clock.h"
#include "app/quit_event.h"
#include "gfx2d/render_target.h"
#include "platform/host/host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

bool gfx_frame_limit_reached = false;

namespace {

// Drains the event queue; true at the first quit event or Esc key-down, whose
// followers stay queued.
bool quit_requested()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (inp_is_quit_event(event))
            return true;
    }
    return false;
}

} // namespace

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

int32_t OpenGLHalcyon::init_video(void*, int32_t width, int32_t height, int32_t, int32_t fps,
                                  int32_t video_flag, int32_t)
{
    set_frame_rate(fps);
    screen.video_option = video_flag;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::puts("Set Vidmode");
    // No full-screen flag: the console's display is the whole screen anyway.
    SDL_Surface* surface = SDL_SetVideoMode(width, height, 16, SDL_DOUBLEBUF);
    if (!surface || !SDL_GetVideoSurface()) {
        // Nothing can be shown without a screen surface: report it and let
        // start-up end the program.
        std::fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        return 0;
    }
    std::printf("Screen BPP: %d\n\n", SDL_GetVideoSurface()->format->BitsPerPixel);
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
    return quit_requested() ? 0 : 1;
}

double OpenGLHalcyon::show_screen()
{
    end_offscreen();
    gfx_render_target.present();
    if (host_frame_presented(gfx_render_target.colour_buffer, gfx_render_target.width,
                             gfx_render_target.height, gfx_render_target.width))
        gfx_frame_limit_reached = true;
    if (extra_images[0].height != 0)
        extra_images[0].blit_full();
    else
        gfx_render_target.clear();
    gfx_render_target.clear_depth();

    double const t0 = sys_get_ticks();
    double now;
    for (;;) {
        if (quit_requested())
            return 0.0;
        now = sys_get_ticks();
        if (host_clock_is_virtual()) {
            // The wait is the time that passes: the frame lands on its due time.
            if (now <= screen.next_frame_time) {
                host_virtual_advance_to(screen.next_frame_time);
                now = sys_get_ticks();
            }
            break;
        }
        if (uint32_t sleep = gfx_frame_sleep_ms(now, screen.next_frame_time)) {
            sys_sleep_ms(sleep);
            now += sleep + 3; // an estimate: the loop reads the clock again anyway
        }
        if (now > screen.next_frame_time)
            break;
    }
    screen.next_frame_time = gfx_advance_frame_time(screen.next_frame_time, screen.frame_period, now);
    return now - t0 + 1.0;
}
