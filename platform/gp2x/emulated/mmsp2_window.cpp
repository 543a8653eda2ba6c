// The window of the emulated console's display.
#include "platform/gp2x/emulated/mmsp2_window.h"

#include "platform/gp2x/hw.h"
#include "platform/gp2x/emulated/mmsp2_emulation.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

bool switched_off = false;

// Nothing else reads this window's events: drained here, at every flip, they
// cannot pile up; the key state the pad reads is kept by SDL either way.
void drain_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            switched_off = true;
    }
}

void show_frame(void*, uint16_t const* pixels, uint32_t)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    SDL_LockSurface(screen);
    auto* out = static_cast<uint8_t*>(screen->pixels);
    for (uint32_t y = 0; y < gp2x::frame_height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * screen->pitch;
        // A display address outside the RAM shows as black, as on the console.
        if (pixels)
            std::memcpy(row, pixels + y * gp2x::frame_width, gp2x::frame_pitch_bytes);
        else
            std::memset(row, 0, gp2x::frame_pitch_bytes);
    }
    SDL_UnlockSurface(screen);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    drain_events();
}

} // namespace

bool mmsp2_window_open()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "mmsp2 window: %s\n", SDL_GetError());
        return false;
    }
    SDL_WM_SetCaption("Sorvel (F100/F200)", nullptr);
    SDL_Surface* screen = SDL_SetVideoMode(gp2x::frame_width, gp2x::frame_height, 16, SDL_SWSURFACE);
    if (!screen || screen->format->Rmask != 0xF800 || screen->format->Gmask != 0x07E0 || screen->format->Bmask != 0x001F
        || screen->w != static_cast<int>(gp2x::frame_width)) {
        std::fprintf(stderr, "mmsp2 window: no 320 x 240 RGB565 window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    switched_off = false;
    mmsp2_emu::set_display_observer(show_frame, nullptr);
    return true;
}

void mmsp2_window_close()
{
    mmsp2_emu::set_display_observer(nullptr, nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool mmsp2_window_switched_off()
{
    return switched_off;
}
