// The F100/F200 device part of a program's platform: the MMSP2 display and
// blitter, upper memory, the touchscreen, the identity EEPROM, 8-bit sound
// and the time of day in place of the Wiz's SDL screen, heap buffers, mouse,
// drive and SDL clock. A program composes it with one console-or-PC part
// (platform/console/console_ops.h, platform/host/host_ops.h), which fills the
// remaining slots; on a PC the emulated console stands below it
// (platform/gp2x/emulated/emulated_ops.h).
#pragma once

#include "gfx2d/context/graphics_context.h"
#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"
#include "input/pointer_sampler.h"
#include "platform/gp2x/mmsp2_display.h"
#include "platform/gp2x/touchscreen.h"
#include "platform/gp2x/upper_memory.h"
#include "platform/mixer_channels.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// "ID": the identity the I2C EEPROM holds.
bool gp2x_identity(char* out, size_t capacity);
// The clock: seconds * 1000 + microseconds / 1000.0 of the time of day, in
// float64 so that it does not wrap.
double gp2x_time_of_day_ms();

constexpr PlatformOps gp2x_ops()
{
    PlatformOps ops {};

    // The display controller needs no set-up before the screen opens.
    ops.video_open = [](int32_t, int32_t) -> int32_t { return 1; };
    // No window, no events: the frame pacing never sees a quit.
    ops.poll_quit = [] { return false; };
    ops.screen_open = plat_mmsp2_screen_open;
    ops.present = plat_mmsp2_flip;
    ops.clear = plat_mmsp2_clear;
    ops.fill_rect = plat_mmsp2_fill_rect;
    ops.image_blit = plat_mmsp2_image_blit;
    ops.image_blit_full = plat_mmsp2_image_blit_full;
    ops.display_cleanup = [] { plat_mmsp2_display_cleanup(gfx_render_target); };
    ops.display_destroy = plat_mmsp2_display_dtor;
    ops.frame_presented = [](RenderTarget const&) { return false; };

    ops.buffers_set_up = [](RenderTarget*) { plat_upper_mem_init(); };
    ops.buffers_release = plat_upper_mem_release;
    ops.buffer_new = [](int32_t bytes) { return UpperMalloc(static_cast<uint32_t>(bytes)); };
    ops.buffer_new_zeroed = [](int32_t bytes) { return plat_upper_calloc(static_cast<uint32_t>(bytes)); };
    // UpperFree is never handed a null pointer.
    ops.buffer_delete = [](void* p) {
        if (p)
            UpperFree(p);
    };

    ops.pad_open = plat_gp2x_input_open;
    ops.pad_close = plat_gp2x_input_close;
    ops.pad_name = "GP2X";
    ops.pointer_read = plat_gp2x_pointer_sample;
    // The touchscreen's rate runs on the program's clock: the time of day.
    ops.pointer_clock_ms = [] { return static_cast<uint32_t>(static_cast<uint64_t>(platform_ops().clock_ticks())); };
    ops.pointer_filter = pointer_filter_touchscreen;

    // The time of day is the clock: nothing to start.
    ops.clock_init = [] {};
    ops.clock_ticks = gp2x_time_of_day_ms;

    // The F200 has a touchscreen, the F100 none.
    ops.device_name = [] { return inp_pad && inp_pad->pointer_source >= 0 ? "F200" : "F100"; };
    ops.identity = gp2x_identity;
    // Written files reach the SD card only after a "sync".
    ops.sync_after_write = [] { platform_ops().console_command("sync"); };

    ops.audio_format = AUDIO_U8;
    plat_use_mixer_channels(ops);

    // No caption, no grab; and SDL stays up to the end.
    ops.window_open = [](char const*, int32_t) {};
    ops.window_close = [] {};
    return ops;
}
