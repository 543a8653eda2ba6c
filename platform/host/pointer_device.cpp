// The host's pointer: the device's own or a frame-keyed script, and the rate
// clock.
#include "platform/host/pointer_device.h"

#include "platform/host/host_env.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_script.h"

#include <cstdio>

namespace {

struct PointerDevice {
    // The source is fixed the first time device() runs, by whether the variable is set at all.
    PointerSource source = host::env_text("SORVEL_POINTER_SCRIPT") ? PointerSource::script : PointerSource::device;
    bool script_loaded = false;
    FrameScript script;
    uint32_t (*clock)() = nullptr;
};

PointerDevice& device()
{
    static PointerDevice state;
    return state;
}

FrameScript const& script()
{
    PointerDevice& d = device();
    // The script is loaded once, at the first read. A failed load is not retried, and every later
    // read then gives zeros.
    if (!d.script_loaded) {
        d.script_loaded = true;
        char const* path = host::env_text("SORVEL_POINTER_SCRIPT");
        // The three columns are x, y and the button mask.
        if (!d.script.load(path, 3))
            std::fprintf(stderr, "pointer script: cannot read %s\n", path ? path : "(SORVEL_POINTER_SCRIPT unset)");
    }
    return d.script;
}

} // namespace

void pointer_device_select(PointerSource source)
{
    device().source = source;
}

PointerSource pointer_device_source()
{
    return device().source;
}

uint8_t pointer_script_read(int32_t& x, int32_t& y)
{
    int64_t v[3];
    script().values_at(host_frames_presented(), v);
    // The 64-bit values are narrowed: the position to 32 bits, the buttons to 8 bits.
    x = static_cast<int32_t>(v[0]);
    y = static_cast<int32_t>(v[1]);
    return static_cast<uint8_t>(v[2]);
}

uint32_t pointer_clock_ms(uint32_t (*device_clock)())
{
    // A test's override wins over the virtual clock, which wins over the device's clock.
    if (uint32_t(*clock)() = device().clock)
        return clock();
    if (host_clock_is_virtual())
        return static_cast<uint32_t>(static_cast<uint64_t>(host_virtual_ticks()));
    return device_clock();
}

void pointer_clock_override(uint32_t (*clock)())
{
    device().clock = clock;
}
