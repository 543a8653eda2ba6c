// The millisecond clock over the platform's tick source, and the frame time
// and elapsed time derived from the frame stamps.
#include "sys/clock.h"

#include "platform/platform.h"

#include <ctime>

ClockStamps sys_clock;

void sys_init_timer()
{
    platform_ops().clock_init();
}

double sys_get_ticks()
{
    return platform_ops().clock_ticks();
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
    for (float now = sys_get_elapsed_ms(); target > now; now = sys_get_elapsed_ms())
        platform_ops().clock_spin(double(target) - double(now));
}

void sys_sleep_ms(uint32_t n)
{
    platform_ops().clock_sleep(n);
}

void sys_nanosleep_ms(uint32_t n)
{
    struct timespec t {
        static_cast<time_t>(n / 1000), static_cast<long>(n % 1000) * 1000000L
    };
    nanosleep(&t, nullptr);
}
