// The console back end's table: the Wiz program as shipped to the console.
#include "sys/clock.h"
#include "gfx2d/context/graphics_context.h"
#include "platform/console/console.h"
#include "platform/wiz/wiz_ops.h"

namespace {

// Starts from the Wiz program's shared table and replaces the entries that go through the
// console's own devices, clock, paths and shell; any entry not assigned here keeps the shared
// table's value.
constexpr PlatformOps console_ops()
{
    PlatformOps ops = wiz_shared_ops();

    ops.frame_presented = [](RenderTarget const&) { return false; };
    ops.gpio_open = console_gpio_open;
    ops.gpio_read = console_gpio_read;
    ops.gpio_close = console_gpio_close;
    ops.pointer_read = [](GpioPad&, int32_t& x, int32_t& y) { return wiz_mouse_read(x, y); };
    ops.pointer_clock_ms = wiz_monotonic_ms;

    ops.clock_ticks = wiz_ticks;
    ops.clock_sleep = sys_nanosleep_ms;
    // Spinning does nothing here, for any duration it is given.
    ops.clock_spin = [](double) {};
    ops.wait_for_frame = gfx_wait_frame_time;

    ops.identity = console_identity;
    ops.device_path = console_device_path;
    ops.sd_card_dir = [] { return "/mnt/sd/"; };
    ops.program_path = []() -> char const* { return nullptr; };

    ops.console_command = console_command;
    ops.exec_menu = console_exec_menu;
    // Every debug option keeps its built-in value.
    ops.debug_option = [](int32_t built_in) { return built_in; };
    return ops;
}

// A constexpr table, so platform_ops() hands out a reference to data fixed at compile time.
constexpr PlatformOps ops = console_ops();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
