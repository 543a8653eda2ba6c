// The host's clock source: the virtual clock, in which time moves only when a
// frame is paced or a wait asks for it, so long runs are fast and every run
// sees the same times; else the Wiz's own clock.
#include "platform/host/instruments.h"

#include "sys/clock.h"
#include "gfx2d/context/graphics_context.h"
#include "platform/host/host_env.h"
#include "platform/platform.h"
#include "platform/wiz/wiz.h"

#include <algorithm>
#include <cstring>

namespace {

struct VirtualClock {
    bool is_virtual;
    double now = 0.0;
};

VirtualClock& clock_state()
{
    static VirtualClock clock { [] {
        char const* mode = host::env_text("SORVEL_CLOCK");
        return mode && std::strcmp(mode, "virtual") == 0;
    }() };
    return clock;
}

} // namespace

bool host_clock_is_virtual()
{
    return clock_state().is_virtual;
}

double host_virtual_ticks()
{
    return clock_state().now;
}

void host_virtual_advance(double ms)
{
    if (ms > 0.0)
        clock_state().now += ms;
}

void host_virtual_advance_to(double ms)
{
    VirtualClock& clock = clock_state();
    if (ms > clock.now)
        clock.now = ms;
}

double host_clock_ticks()
{
    return host_clock_is_virtual() ? host_virtual_ticks() : wiz_ticks();
}

void host_clock_sleep(uint32_t ms)
{
    if (host_clock_is_virtual())
        host_virtual_advance(ms);
    else
        sys_nanosleep_ms(ms);
}

void host_clock_spin(double remaining_ms)
{
    // Nothing else moves the virtual clock while a busy wait spins: the wait
    // itself is the time that passes. The floor keeps float rounding from
    // stalling the loop a hair short of the target.
    if (host_clock_is_virtual())
        host_virtual_advance(std::max(remaining_ms, 1.0 / 1024));
}

bool host_wait_for_frame(double due_ms, double& now)
{
    if (!host_clock_is_virtual())
        return gfx_wait_frame_time(due_ms, now);
    if (platform_ops().poll_quit())
        return false;
    now = host_virtual_ticks();
    // The wait is the time that passes: the frame lands on its due time.
    if (now <= due_ms) {
        host_virtual_advance_to(due_ms);
        now = host_virtual_ticks();
    }
    return true;
}
