// The emulated console's screen on a PC: an SDL window of 320 x 240 that
// shows the frame on display each time the program completes a flip. Esc
// and closing the window are the console's power switch.
#pragma once

#include <cstdint>

// The emulated screen's set-up before the display opens (the video_open
// slot): the flips wait for the display's vertical sync, at 60 Hz for play
// and by poll counts, quick and the same in every run, on a test's virtual
// clock; then the window. Without a window (no video here) the program runs
// on unseen, as on a console with its screen off. 1.
int32_t mmsp2_screen_set_up(int32_t width, int32_t height);
// Opens the window and starts showing flips; false (with a message on
// standard error) when SDL has no video.
bool mmsp2_window_open();
void mmsp2_window_close();
// Esc was pressed in the window, or it was closed, since it opened.
bool mmsp2_window_switched_off();
