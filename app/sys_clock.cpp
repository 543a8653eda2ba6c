// The millisecond clock: SDL's tick count, or the host layer's virtual clock
// when a test chose it.
#include "app/clock.h"
#include "platform/host/host.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

ClockStamps sys_clock;

void sys_init_timer()
{
    SDL_Init(SDL_INIT_TIMER);
}

double sys_get_ticks()
{
    if (host_clock_is_virtual())
        return host_virtual_ticks();
    // SDL_GetTicks is a Uint32: widened unsigned, a count past 2^31 stays positive.
    return static_cast<double>(static_cast<uint32_t>(SDL_GetTicks()));
}

float sys_get_frame_time()
{
    double d = sys_clock.current_frame - sys_clock.previous_frame;
    return d <= 0.0 ? 1.0f : static_cast<float>(d);
}

float sys_get_elapsed_ms()
{
    return static_cast<float>(sys_get_ticks() - sys_clock.start);
}

void sys_busy_wait_ms(float n)
{
    float target = sys_get_elapsed_ms() + n;
    for (float now = sys_get_elapsed_ms(); target > now; now = sys_get_elapsed_ms()) {
        // Nothing else moves the virtual clock while we spin: the wait itself
        // is the time that passes. The floor keeps float rounding from
        // stalling the loop a hair short of the target.
        if (host_clock_is_virtual())
            host_virtual_advance(std::max(double(target) - double(now), 1.0 / 1024));
    }
}

void sys_sleep_ms(uint32_t n)
{
    if (host_clock_is_virtual()) {
        host_virtual_advance(n);
        return;
    }
    struct timespec t { static_cast<time_t>(n / 1000), static_cast<long>(n % 1000) * 1000000L };
    nanosleep(&t, nullptr);
}
