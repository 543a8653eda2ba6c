// The millisecond clock: the tick source that frame pacing reads, the frame
// stamps that the frame call keeps, the frame time and elapsed time of the
// dialect, the busy wait the game pauses with and the sleep of the pacing.
#pragma once

#include <cstdint>

// The three frame stamps, in milliseconds on the sys_get_ticks clock.
struct ClockStamps {
    double start = 0.0;          // when start-up finished
    double current_frame = 0.0;  // tick count at the start of the latest present
    double previous_frame = 0.0; // the current stamp of the frame before
};
extern ClockStamps sys_clock;

void sys_init_timer();
// Milliseconds on the platform's tick source, never negative.
double sys_get_ticks();
// The length of the previous frame; 1.0 when the stamps are equal.
float sys_get_frame_time();
float sys_get_elapsed_ms();
// Spins until n more milliseconds have passed: no sleep, no event polling.
void sys_busy_wait_ms(float n);
void sys_sleep_ms(uint32_t n);
// The sleep of a clock that runs by itself (nanosleep), which the back ends'
// sys_sleep_ms uses.
void sys_nanosleep_ms(uint32_t n);
