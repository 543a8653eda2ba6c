// The Wiz's screen: SDL video set-up, window events and the copy of the back
// buffer to the SDL screen surface.
#include "platform/wiz/wiz.h"

#include "gfx2d/render_target.h"
#include "platform/wiz/quit_event.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t wiz_video_open(int32_t width, int32_t height)
{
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
    return 1;
}

bool wiz_poll_quit()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (inp_is_quit_event(event))
            return true;
    }
    return false;
}

void wiz_present(RenderTarget& target)
{
    SDL_Surface* surface = SDL_GetVideoSurface();
    if (!surface) {
        std::puts("SDL_GetVideoSurface == NULL");
        std::exit(1);
    }
    if (surface->format->BitsPerPixel != 16 || !target.colour_buffer)
        return;
    SDL_LockSurface(surface);
    // Row by row through the surface's own pitch, and only what both buffers
    // hold: a surface of another size or pitch must not be overrun.
    int32_t const columns = std::min<int32_t>(target.width, surface->w);
    int32_t const rows = std::min<int32_t>(target.height, surface->h);
    auto* out = static_cast<uint8_t*>(surface->pixels);
    if (columns > 0 && out) {
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(out + static_cast<size_t>(r) * surface->pitch,
                        target.colour_buffer + static_cast<size_t>(r) * target.width, static_cast<size_t>(columns) * 2);
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}
