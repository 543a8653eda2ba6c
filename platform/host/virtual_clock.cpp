// The virtual clock: time moves only when a frame is paced or a wait asks
// for it, so long runs are fast and every run sees the same times.
#include "platform/host/host.h"
#include "platform/host/host_env.h"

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
