// The console part of a program's platform: what the program shipped to a
// console does with the console's own system: the button device, the clock's
// sleeps and waits, the drive's identity, device paths, the SD card, the
// shell commands and the menu program. It takes the device part's table
// (platform/wiz/wiz_ops.h, platform/gp2x/gp2x_ops.h) and fills the rest; the
// device's own clock, pointer and present observer stay as they are.
#pragma once

#include "gfx2d/context/graphics_context.h"
#include "platform/console/console.h"
#include "platform/platform.h"
#include "sys/clock.h"

template<PlatformOps const& device>
constexpr PlatformOps console_ops()
{
    PlatformOps ops = device;

    ops.gpio_open = console_gpio_open;
    ops.gpio_read = console_gpio_read;
    ops.gpio_close = console_gpio_close;

    ops.clock_sleep = sys_nanosleep_ms;
    ops.clock_spin = [](double) {};
    ops.wait_for_frame = gfx_wait_frame_time;

    ops.drive_identity = console_drive_identity;
    ops.device_path = console_device_path;
    ops.sd_card_dir = [] { return "/mnt/sd/"; };
    ops.program_path = []() -> char const* { return nullptr; };

    ops.console_command = console_command;
    ops.exec_menu = console_exec_menu;
    ops.debug_option = [](int32_t built_in) { return built_in; };
    return ops;
}
