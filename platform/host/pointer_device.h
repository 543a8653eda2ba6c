// What the pointer reads on a PC: the device's own pointer (the SDL mouse of
// the Wiz, the emulated F200's touchscreen; for playing) or, when
// SORVEL_POINTER_SCRIPT names a file, a frame-keyed script of "frame x y
// buttons" lines (for tests; the dummy video driver reports no mouse buttons).
// Also the clock the pointer's rate limiter runs on.
#pragma once

#include <cstdint>

enum class PointerSource { device, script };

// The source of the following reads; for tests.
void pointer_device_select(PointerSource source);
PointerSource pointer_device_source();

// The script's sample for the frame being drawn: the position in screen
// pixels into x, y; the button mask as the result (bit 0: pressed).
uint8_t pointer_script_read(int32_t& x, int32_t& y);

// Milliseconds on a clock that never goes back: the virtual clock when
// SORVEL_CLOCK chooses it, else the device's own pointer clock. Wraps after
// 49 days.
uint32_t pointer_clock_ms(uint32_t (*device_clock)());
// Replaces the clock (null: the default again); for tests.
void pointer_clock_override(uint32_t (*clock)());
