// The Wiz device part: the SDL video surface, window events, mouse, timer
// and window, the pad's open, and the identity text of the drive. Back-end
// code only: libraries reach these through platform_ops().
#pragma once

#include <cstddef>
#include <cstdint>

class GpioPad;
struct RenderTarget;

// ---- Display ----------------------------------------------------------------

// SDL video at width x height, 16 bits per pixel, with the set-up's progress
// lines. Exits with status 1 when SDL cannot start; 0 when no video mode
// could be had.
int32_t wiz_video_open(int32_t width, int32_t height);
// Drains SDL's event queue: true at the first quit event or Esc key-down.
bool wiz_poll_quit();
// Copies the colour buffer to the SDL screen surface. Without a surface:
// "SDL_GetVideoSurface == NULL" and exit status 1.
void wiz_present(RenderTarget& target);

// ---- Pad and pointer --------------------------------------------------------

// GpioPad::open on the Wiz: the button device, the SDL cursor hidden, the
// SDL mouse as the pointer (pointer source 1).
void wiz_pad_open(GpioPad& pad);
// The SDL mouse: position into x, y, SDL's button mask as the result.
int32_t wiz_mouse_read(int32_t& x, int32_t& y);
// Milliseconds of the monotonic clock: not the wall clock, which a clock set
// back would hold still. Wraps after 49 days.
uint32_t wiz_monotonic_ms();

// ---- Clock and window -------------------------------------------------------

void wiz_clock_init();
// SDL's tick count, a count past 2^31 kept positive.
double wiz_ticks();
void wiz_window_open(char const* title, int32_t grab);
void wiz_window_close();

// ---- Identity ---------------------------------------------------------------

// "ID": the identity text of the drive's identity block (the platform's
// drive_identity) into out (capacity bytes); false without a block.
bool wiz_identity(char* out, size_t capacity);
// The identity text of a block into out (capacity bytes): the text at byte
// 40, ending at the block's end when the block holds no NUL after it.
void wiz_identity_text(uint8_t const* block, char* out, size_t capacity);
