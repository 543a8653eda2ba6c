// The platform seam: every operation in which the programs built from these
// sources differ, as one table of function pointers. The shared code calls
// platform_ops().slot(...) and holds no test for the console model or for a
// test instrument. Each program composes its table from two parts, each
// written once:
//
//   a device part, the console model:
//     platform/wiz/           the Wiz (SDL screen, heap buffers, SDL mouse,
//                             16-bit sound, window, SDL's clock)
//     platform/gp2x/          the F100/F200 (display controller, blitter,
//                             upper memory, touchscreen, identity EEPROM,
//                             8-bit sound, the time of day), on a PC over the
//                             emulated console of platform/gp2x/emulated/
//   a console-or-PC part, the system around it:
//     platform/console/       the console's own (button device, shell
//                             commands, menu program, drive, SD card)
//     platform/host/          a PC's stand-ins for those, and the test
//                             instruments (virtual clock, pointer script,
//                             frame dump and limit, journal)
//
// and defines platform_ops() in programs/ (<program>_platform.cpp), the
// only place that chooses back ends. Libraries never link a part.
//
// Cost: one indirect call per present, blit, fill or buffer allocation, never
// per pixel. Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

class GpioPad;
struct Image;
struct Mix_Chunk;
struct RenderTarget;

// The pointer filter's constants: how many far samples in a row are taken
// over at once, how many samples the first mean needs, how many are kept.
struct PointerFilter {
    int32_t jumps_to_accept;
    int32_t history_to_average;
    int32_t history_kept;
};

// The drive's identity request (HDIO_OBSOLETE_IDENTITY) hands back this
// many bytes of "/dev/hda"'s identity block; the identity text begins at
// byte 40.
inline constexpr size_t drive_identity_size = 142;

// What a pointer read reports when the device could not be read: the read
// then gives 0 and keeps its last result.
inline constexpr int32_t pointer_read_failed = -1;

struct PlatformOps {
    // ---- Video and display ------------------------------------------------

    // The video set-up's own steps before the back buffer exists: 1 when the
    // screen can be drawn, 0 when no video mode could be had (start-up then
    // ends the program). Prints the set-up's progress lines. May end the
    // process with status 1 when the video system cannot start at all.
    int32_t (*video_open)(int32_t width, int32_t height);
    // Drains pending window events: true at the first quit event or Esc
    // key-down (the events behind it stay queued), false when none is
    // pending. A device without a window never reports one.
    bool (*poll_quit)();
    // RenderTarget::create: gives the back buffer width x height colour and
    // depth buffers (set up with buffers_set_up first), the whole buffer as
    // viewport, the tag and swapped flag stored, binds the pipeline to the
    // buffers (swr_init_target) and fills the depth buffer with 0x7F7F.
    void (*screen_open)(RenderTarget& target, int32_t tag, int32_t width, int32_t height, uint8_t swapped);
    // The device half of RenderTarget::present: shows the finished colour
    // buffer. A back end that flips exchanges colour_buffer and
    // second_colour_buffer. The caller then hands the buffers to the pipeline
    // and starts the next frame in alpha mode 0.
    void (*present)(RenderTarget& target);
    // RenderTarget::clear: every colour pixel of the back buffer := 0.
    void (*clear)(RenderTarget& target);
    // RenderTarget::fill_rect, with its normalisation and viewport clipping;
    // colour is RGB565, drawn through the pixel operator unless alpha is 0.
    void (*fill_rect)(RenderTarget& target, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);
    // Image::blit into the back buffer (gfx_render_target): the source
    // rectangle [sx, ex) x [sy, ey) with its top-left at (dx, dy) of the
    // viewport, clipped, key pixels skipped, under the current alpha mode.
    void (*image_blit)(Image const& image, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey);
    // Image::blit_full: the background picture drawn at the top-left of the
    // back buffer. Nothing when the image has no pixels.
    void (*image_blit_full)(Image const& image);
    // gfx_free_render_target, the back buffer's exit handler: its buffers go,
    // then buffers_release.
    void (*display_cleanup)();
    // RenderTarget::~RenderTarget: the same clean-up for one target.
    void (*display_destroy)(RenderTarget& target);
    // The present observer, called after every present with the frame just
    // shown; true asks the program to end normally at this frame (a test's
    // frame limit). The shipped programs observe nothing.
    bool (*frame_presented)(RenderTarget const& target);

    // ---- Buffer memory ------------------------------------------------------

    // Called first by screen_open, before any buffer is allocated: sets up
    // the memory the buffers come from. No result used.
    void (*buffers_set_up)(RenderTarget* target);
    // Called last by the display clean-up: releases that memory.
    void (*buffers_release)();
    // The back buffer's, and every Image's, pixel, row-flag and depth
    // buffers: n bytes, or null when n is negative or memory is short (the
    // image producers report that as "Out of memory"). buffer_new_zeroed
    // also fills them with 0. buffer_delete ignores null.
    void* (*buffer_new)(int32_t bytes);
    void* (*buffer_new_zeroed)(int32_t bytes);
    void (*buffer_delete)(void* buffer);

    // ---- Pad and pointer ----------------------------------------------------

    // GpioPad::open: pad count 1, the button device opened ("GPIO device not
    // present" when it cannot be), button word 0, and the pointer source set.
    void (*pad_open)(GpioPad& pad);
    // GpioPad::close: pointer shown 1, every device of the pad closed, the
    // pointer source and the button device -1.
    void (*pad_close)(GpioPad& pad);
    // The button device "/dev/GPIO", as open(2) O_RDWR | O_NONBLOCK, read(2)
    // and close(2) would treat it: a handle or -1; the bytes read (up to n of
    // the 32-bit button word) or -1; close ignores a handle below 0.
    int (*gpio_open)();
    long (*gpio_read)(int handle, void* buffer, size_t n);
    void (*gpio_close)(int handle);
    // What GpioPad::pad_name reports for the pad.
    char const* pad_name;
    // One raw sample of the pointer device for GpioPad::read_pointer's
    // filter: the position in screen pixels into x, y; the result is the
    // button mask (bit 0: pressed), or pointer_read_failed.
    int32_t (*pointer_read)(GpioPad& pad, int32_t& x, int32_t& y);
    // Milliseconds of the pointer's rate limit: a clock that does not go back.
    uint32_t (*pointer_clock_ms)();
    // The pointer filter's constants for this device.
    PointerFilter pointer_filter;

    // ---- Clock --------------------------------------------------------------

    // sys_init_timer: starts the tick source.
    void (*clock_init)();
    // sys_get_ticks: milliseconds, never negative.
    double (*clock_ticks)();
    // sys_sleep_ms: blocks n milliseconds.
    void (*clock_sleep)(uint32_t ms);
    // Called on every pass of a busy wait with the milliseconds still to go:
    // a real clock returns at once, a clock that moves only when asked moves.
    void (*clock_spin)(double remaining_ms);
    // The frame pacing's wait (gfx_wait_frame_time on a real clock): waits
    // until the clock has passed due_ms, polling window events; false when a
    // quit was seen, else true with the last clock reading in now.
    bool (*wait_for_frame)(double due_ms, double& now);

    // ---- System information and devices -----------------------------------

    // The "DEVICE" answer of the system-information query.
    char const* (*device_name)();
    // The "ID" answer: the console's identity text into out (capacity bytes,
    // NUL-terminated); false answers "NO_DATA".
    bool (*identity)(char* out, size_t capacity);
    // The identity block of the drive "/dev/hda" (drive_identity_size bytes
    // into block), which the Wiz's "ID" is read from; false when there is no
    // such drive or it answers less.
    bool (*drive_identity)(uint8_t* block);
    // Where a console device or file path ("/dev/batt") is opened; false when
    // the device does not exist here (out is then an empty text).
    bool (*device_path)(char const* console_path, char* out, size_t capacity);

    // ---- Files --------------------------------------------------------------

    // Called after file_close and after the INI file is written back when
    // another is opened: the file systems are flushed where the device needs
    // it ("sync"); nothing elsewhere.
    void (*sync_after_write)();
    // The SD card's directory for temporary extracts, ending in '/'.
    char const* (*sd_card_dir)();
    // The program file's path when the platform knows it better than
    // "/proc/<pid>/exe"; null otherwise.
    char const* (*program_path)();

    // ---- Sound --------------------------------------------------------------

    // The SDL_mixer sample format of the audio device (AUDIO_S16LSB, AUDIO_U8).
    uint16_t audio_format;
    // The mixer's channels as the sample commands see them. sample_play
    // starts a loaded chunk once on the first free channel: the channel, or
    // -1 when none is free or the mixer refuses; channel_playing tells
    // whether a channel (0 or more) still plays its sample; channels_halt
    // stops every channel. On a clock that runs by itself they are the
    // mixer's own answers, which its audio thread changes as the sound goes
    // out. A clock that moves only when the program waits keeps the channels
    // itself: a sample plays for its length on that clock from its start, so
    // a replay finds the same channels and the same ends whatever the audio
    // device does in real time.
    int32_t (*sample_play)(Mix_Chunk* chunk);
    bool (*channel_playing)(int32_t channel);
    void (*channels_halt)();

    // ---- Window, process and console ----------------------------------------

    // Start-up's window step: the caption, and the input grab when grab is
    // not 0. Nothing where there is no window.
    void (*window_open)(char const* title, int32_t grab);
    // app_shutdown's last step: the grab off and the video system closed.
    void (*window_close)();
    // One of the console's own shell commands ("clear", "sync",
    // "killall -9 gp2xmenu"); the result is not used.
    void (*console_command)(char const* command);
    // One attempt to replace the process with the console's menu program:
    // does not return when it starts, else -1.
    int (*exec_menu)(char const* path, char const* argv0);
    // The end report's debug option: the program's own value, or what a test
    // asked for instead.
    int32_t (*debug_option)(int32_t built_in);
};

// True when every slot of the table is filled; tests/platform/ checks each
// back end's table with it.
inline bool platform_ops_complete(PlatformOps const& o)
{
    return o.video_open && o.poll_quit && o.screen_open && o.present && o.clear && o.fill_rect && o.image_blit
        && o.image_blit_full && o.display_cleanup && o.display_destroy && o.frame_presented && o.buffers_set_up
        && o.buffers_release && o.buffer_new && o.buffer_new_zeroed && o.buffer_delete && o.pad_open && o.pad_close
        && o.gpio_open && o.gpio_read && o.gpio_close && o.pad_name && o.pointer_read && o.pointer_clock_ms
        && o.pointer_filter.jumps_to_accept > 0 && o.pointer_filter.history_to_average > 0
        && o.pointer_filter.history_kept >= o.pointer_filter.history_to_average && o.clock_init && o.clock_ticks
        && o.clock_sleep && o.clock_spin && o.wait_for_frame && o.device_name && o.identity && o.drive_identity
        && o.device_path && o.sync_after_write && o.sd_card_dir && o.program_path && o.audio_format != 0
        && o.sample_play && o.channel_playing && o.channels_halt && o.window_open && o.window_close && o.console_command
        && o.exec_menu && o.debug_option;
}

// The program's table, defined once per program in programs/.
PlatformOps const& platform_ops();
