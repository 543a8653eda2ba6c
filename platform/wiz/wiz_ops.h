// The Wiz device part of a program's platform: the SDL screen drawn by the
// processor from heap buffers, the SDL mouse, the pad's open, 16-bit sound,
// the window and SDL's clock. A program composes it with one console-or-PC
// part (platform/console/console_ops.h, platform/host/host_ops.h), which
// fills the remaining slots.
#pragma once

#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"
#include "input/pointer_sampler.h"
#include "platform/mixer_channels.h"
#include "platform/platform.h"
#include "platform/wiz/wiz.h"
#include "render/swr.h"

#include <SDL.h>

constexpr PlatformOps wiz_ops()
{
    PlatformOps ops {};

    ops.video_open = wiz_video_open;
    ops.poll_quit = wiz_poll_quit;
    ops.screen_open = [](RenderTarget& t, int32_t tag, int32_t w, int32_t h, uint8_t swapped) {
        t.create_software(tag, w, h, swapped);
    };
    ops.present = wiz_present;
    ops.clear = [](RenderTarget& t) { t.clear_software(); };
    ops.fill_rect = [](RenderTarget& t, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
        t.fill_rect_software(x, y, w, h, colour);
    };
    ops.image_blit = [](Image const& image, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
        image.blit_software(dx, dy, sx, sy, ex, ey);
    };
    ops.image_blit_full = [](Image const& image) { image.blit_full_software(); };
    ops.display_cleanup = [] { gfx_render_target.destroy_software(); };
    ops.display_destroy = [](RenderTarget& t) { t.destroy_software(); };
    // The Wiz itself never asks to end at a present.
    ops.frame_presented = [](RenderTarget const&) { return false; };

    // Plain heap memory; the pipeline's hooks around the target do nothing.
    ops.buffers_set_up = [](RenderTarget* t) { swr_target_created_hook(t); };
    ops.buffers_release = swr_target_released_hook;
    ops.buffer_new = mem_new_array;
    ops.buffer_new_zeroed = mem_new_array_zeroed;
    ops.buffer_delete = mem_delete_array;

    ops.pad_open = wiz_pad_open;
    ops.pad_close = [](GpioPad& pad) { pad.close_button_device(); };
    ops.pad_name = "WIZ";
    ops.pointer_read = [](GpioPad&, int32_t& x, int32_t& y) { return wiz_mouse_read(x, y); };
    ops.pointer_clock_ms = wiz_monotonic_ms;
    ops.pointer_filter = pointer_filter_wiz;

    ops.clock_init = wiz_clock_init;
    ops.clock_ticks = wiz_ticks;
    ops.device_name = [] { return "WIZ"; };
    ops.identity = wiz_identity;
    // The Wiz's file systems need no flush after a write.
    ops.sync_after_write = [] {};
    ops.audio_format = AUDIO_S16LSB;
    plat_use_mixer_channels(ops);
    ops.window_open = wiz_window_open;
    ops.window_close = wiz_window_close;
    return ops;
}
