// The Wiz's pad open and mouse, SDL timer and window, and the drive
// identity's text.
#include "platform/wiz/wiz.h"

#include "input/gpio_pad.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstring>
#include <ctime>

void wiz_pad_open(GpioPad& pad)
{
    pad.open_button_device();
    pad.pointer_shown = 0;
    SDL_ShowCursor(0);
    pad.pointer_source = 1;
}

int32_t wiz_mouse_read(int32_t& x, int32_t& y)
{
    // SDL_GetMouseState reports the state as of the last event pump, so the queue is pumped first
    // to get the current position and buttons.
    SDL_PumpEvents();
    int mx = 0;
    int my = 0;
    uint8_t buttons = SDL_GetMouseState(&mx, &my);
    x = mx;
    y = my;
    return buttons;
}

uint32_t wiz_monotonic_ms()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds and milliseconds are summed in 64 bits, then cut to 32 bits, so the count wraps
    // every 2^32 ms; for example, tv_sec 5 and tv_nsec 250000000 give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u);
}

void wiz_clock_init()
{
    SDL_Init(SDL_INIT_TIMER);
}

double wiz_ticks()
{
    // SDL_GetTicks is a Uint32: widened unsigned, a count past 2^31 stays positive.
    return static_cast<double>(static_cast<uint32_t>(SDL_GetTicks()));
}

void wiz_window_open(char const* title, int32_t grab)
{
    SDL_WM_SetCaption(title, "");
    if (grab)
        SDL_WM_GrabInput(SDL_GRAB_ON);
}

void wiz_window_close()
{
    // The input grab is released before SDL_Quit shuts SDL down.
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    SDL_Quit();
}

bool wiz_identity(char* out, size_t capacity)
{
    uint8_t block[drive_identity_size] = {};
    if (!platform_ops().drive_identity(block))
        return false;
    wiz_identity_text(block, out, capacity);
    return true;
}

void wiz_identity_text(uint8_t const* block, char* out, size_t capacity)
{
    // With no room even for the terminator, out is left untouched.
    if (capacity == 0)
        return;
    constexpr size_t text_at = 40;
    char const* text = reinterpret_cast<char const*>(block + text_at);
    // The search stops at the block's end, so a text with no NUL takes the rest of the block from
    // byte 40.
    size_t n = strnlen(text, drive_identity_size - text_at);
    // One byte is kept for the terminator: with capacity 8 and a 20-byte text, 7 bytes are copied.
    if (n >= capacity)
        n = capacity - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}
