// The emulated console's screen on a PC: an SDL window of 320 x 240 that
// shows the frame on display each time the program completes a flip. Esc
// and closing the window are the console's power switch.
#pragma once

// Opens the window and starts showing flips; false (with a message on
// standard error) when SDL has no video.
bool mmsp2_window_open();
void mmsp2_window_close();
// Esc was pressed in the window, or it was closed, since it opened.
bool mmsp2_window_switched_off();
