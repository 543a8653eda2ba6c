// The PC part of a program's platform: what a program does on a PC in place
// of the console's own system, and the test instruments. The console's
// button device, drive, device files, SD card, shell commands and menu
// program are stand-ins (platform/host/console.h); the clock can be the
// virtual clock, the pointer a script and the present observer dumps,
// hashes and limits frames (platform/host/instruments.h, pointer_device.h).
// It takes the device part's table (platform/wiz/wiz_ops.h,
// platform/gp2x/emulated/emulated_ops.h), fills the rest and puts the
// instruments in front of the device's clock, pointer and present observer.
#pragma once

#include "gfx2d/render_target.h"
#include "platform/host/console.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_device.h"
#include "platform/host/pointer_device.h"
#include "platform/platform.h"

template<PlatformOps const& device>
constexpr PlatformOps host_ops()
{
    PlatformOps ops = device;

    ops.frame_presented = [](RenderTarget const& t) {
        // The frame on display: the buffer a flipping device shows now, else
        // the back buffer the present has just copied out.
        uint16_t const* shown = t.second_colour_buffer ? t.second_colour_buffer : t.colour_buffer;
        bool const limit = host_frame_presented(shown, t.width, t.height, t.width);
        return device.frame_presented(t) || limit;
    };

    ops.gpio_open = pad_device_open;
    ops.gpio_read = pad_device_read;
    ops.gpio_close = pad_device_close;
    ops.pointer_read = [](GpioPad& pad, int32_t& x, int32_t& y) -> int32_t {
        if (pointer_device_source() == PointerSource::script)
            return pointer_script_read(x, y);
        return device.pointer_read(pad, x, y);
    };
    ops.pointer_clock_ms = [] { return pointer_clock_ms(device.pointer_clock_ms); };

    ops.clock_ticks = [] { return host_clock_is_virtual() ? host_virtual_ticks() : device.clock_ticks(); };
    ops.clock_sleep = host_clock_sleep;
    ops.clock_spin = host_clock_spin;
    ops.wait_for_frame = host_wait_for_frame;
    ops.sample_play = [](Mix_Chunk* chunk) {
        return host_clock_is_virtual() ? host_virtual_sample_play(chunk) : device.sample_play(chunk);
    };
    ops.channel_playing = [](int32_t channel) {
        return host_clock_is_virtual() ? host_virtual_channel_playing(channel) : device.channel_playing(channel);
    };
    ops.channels_halt = [] {
        device.channels_halt();
        host_virtual_channels_free();
    };

    ops.drive_identity = host_drive_identity;
    ops.device_path = host_device_path;
    ops.sd_card_dir = host_sd_dir;
    ops.program_path = host_program_path_override;

    ops.console_command = host_console_command;
    ops.exec_menu = host_exec_menu;
    ops.debug_option = host_debug_override;
    return ops;
}
