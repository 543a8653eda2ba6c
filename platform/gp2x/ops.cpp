// The F100/F200 back end's table: the MMSP2 display and blitter, upper
// memory, the touchscreen and the identity EEPROM in place of the Wiz's SDL
// screen, heap buffers, mouse and drive. The same table serves the program
// shipped to the console and the one that runs on the emulated console of a
// PC; platform/gp2x/hw.h makes that choice below it.
#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"
#include "input/pointer_sampler.h"
#include "platform/gp2x/hw.h"
#include "platform/gp2x/i2c_id.h"
#include "platform/gp2x/mmsp2_display.h"
#include "platform/gp2x/touchscreen.h"
#include "platform/gp2x/upper_memory.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>

namespace {

bool read_identity(char* out, size_t capacity)
{
    char id[32] = {};
    if (!plat_i2c_read_id(id) || capacity == 0)
        return false;
    std::snprintf(out, capacity, "%s", id);
    return true;
}

constexpr PlatformOps gp2x_ops()
{
    PlatformOps ops{};

    ops.video_open = gp2x::video_open;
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
    // After the flip the frame on display is the second colour buffer.
    ops.frame_presented
        = [](RenderTarget const& t) { return gp2x::frame_presented(t.second_colour_buffer, t.width, t.height); };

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
    ops.gpio_open = gp2x::gpio_open;
    ops.gpio_read = gp2x::gpio_read;
    ops.gpio_close = gp2x::gpio_close;
    ops.pad_name = "GP2X";
    ops.pointer_read = plat_gp2x_pointer_sample;
    ops.pointer_clock_ms = [] { return static_cast<uint32_t>(static_cast<uint64_t>(gp2x::time_of_day_ms())); };
    ops.pointer_filter = pointer_filter_touchscreen;

    // The time of day is the clock: nothing to start.
    ops.clock_init = [] {};
    ops.clock_ticks = gp2x::time_of_day_ms;
    ops.clock_sleep = gp2x::sleep_ms;
    ops.clock_spin = gp2x::spin;
    ops.wait_for_frame = gp2x::wait_for_frame;

    // The F200 has a touchscreen, the F100 none.
    ops.device_name = [] { return inp_pad && inp_pad->pointer_source >= 0 ? "F200" : "F100"; };
    ops.identity = read_identity;
    ops.device_path = gp2x::device_path;

    // Written files reach the SD card only after a "sync".
    ops.sync_after_write = [] { gp2x::console_command("sync"); };
    ops.sd_card_dir = gp2x::sd_card_dir;
    ops.program_path = gp2x::program_path;

    ops.audio_format = AUDIO_U8;
    ops.sample_play = gp2x::sample_play;
    ops.channel_playing = gp2x::channel_playing;
    ops.channels_halt = gp2x::channels_halt;

    // No caption, no grab; and SDL stays up to the end.
    ops.window_open = [](char const*, int32_t) {};
    ops.window_close = [] {};
    ops.console_command = gp2x::console_command;
    ops.exec_menu = gp2x::exec_menu;
    ops.debug_option = gp2x::debug_option;
    return ops;
}

constexpr PlatformOps ops = gp2x_ops();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
