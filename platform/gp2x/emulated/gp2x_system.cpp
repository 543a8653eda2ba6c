// The F100/F200 program's system on a PC: the other half of the host side of
// platform/gp2x/hw.h (platform/host/mmsp2_emulation.cpp is the hardware).
// The console's devices, commands and menu program are the host stand-ins;
// the clock is the time of day or, when a test chose it, the virtual clock;
// the display shows in a window; the present observer carries the test
// instruments.
#include "platform/gp2x/hw.h"

#include "platform/host/console.h"
#include "platform/host/instruments.h"
#include "platform/gp2x/emulated/mmsp2_emulation.h"
#include "platform/gp2x/emulated/mmsp2_window.h"
#include "platform/host/pad_device.h"

#include <sys/time.h>

namespace gp2x {

int32_t video_open(int32_t, int32_t)
{
    // The flips wait for the display's vertical sync: at 60 Hz for play; by
    // poll counts, quick and the same in every run, for tests on the
    // virtual clock.
    mmsp2_emu::config().vsync
        = host_clock_is_virtual() ? mmsp2_emu::VsyncMode::counter : mmsp2_emu::VsyncMode::realtime;
    // The console has no window: without one (no video here) the program
    // runs on unseen, as it would on a console with its screen off.
    mmsp2_window_open();
    return 1;
}

bool frame_presented(uint16_t const* shown, int32_t width, int32_t height)
{
    bool const limit = host_frame_presented(shown, width, height, width);
    return limit || mmsp2_window_switched_off();
}

double time_of_day_ms()
{
    if (host_clock_is_virtual())
        return host_virtual_ticks();
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

void sleep_ms(uint32_t ms)
{
    host_clock_sleep(ms);
}

void spin(double remaining_ms)
{
    host_clock_spin(remaining_ms);
}

bool wait_for_frame(double due_ms, double& now)
{
    return host_wait_for_frame(due_ms, now);
}

int gpio_open()
{
    return pad_device_open();
}

long gpio_read(int handle, void* buffer, size_t n)
{
    return pad_device_read(handle, buffer, n);
}

void gpio_close(int handle)
{
    pad_device_close(handle);
}

bool device_path(char const* console_path, char* out, size_t capacity)
{
    return host_device_path(console_path, out, capacity);
}

void console_command(char const* command)
{
    host_console_command(command);
}

int exec_menu(char const* path, char const* argv0)
{
    return host_exec_menu(path, argv0);
}

char const* sd_card_dir()
{
    return host_sd_dir();
}

char const* program_path()
{
    return host_program_path_override();
}

int32_t debug_option(int32_t built_in)
{
    return host_debug_override(built_in);
}

} // namespace gp2x
