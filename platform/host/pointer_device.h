// What the pointer reads on a PC: the SDL mouse (for playing) or, when
// SORVEL_POINTER_SCRIPT names a file, a frame-keyed script of "frame x y
// buttons" lines (for tests; the dummy video driver reports no mouse buttons).
// Also the clock the pointer's rate limiter runs on.
#pragma once

#include <cstdint>

enum class PointerSource { mouse, script };

// The source of the following reads; for tests.
void pointer_device_select(PointerSource source);
PointerSource pointer_device_source();

// Reads the pointer as the Wiz reads the SDL mouse: the position in screen
// pixels into x, y; the button mask as the result (bit 0: the left button,
// SDL button 1).
uint8_t pointer_device_read(int32_t& x, int32_t& y);

// Milliseconds on a clock that never goes back: the monotonic clock, or the
// virtual clock when SORVEL_CLOCK chooses it. Wraps after 49 days.
uint32_t pointer_clock_ms();
// Replaces the clock (null: the default again); for tests.
void pointer_clock_override(uint32_t (*clock)());
