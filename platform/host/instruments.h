// The host back end's test instruments: a clock source that moves only when
// the program waits, and a present observer that dumps chosen frames and ends
// the program after a number of them. Tests choose them through environment
// variables:
//
//   SORVEL_CLOCK         "virtual": every frame advances exactly one frame
//                        period and waits return at once; a sample plays for
//                        its length on that clock
//   SORVEL_FRAME_LIMIT   end the program normally after N presented frames
//   SORVEL_FRAME_DUMP    comma-separated frame numbers (1 = first present) to
//                        write, SORVEL_FRAME_DUMP_DIR where; ".png" or ".rgb565"
//                        chosen by SORVEL_FRAME_DUMP_FORMAT (default png)
//   SORVEL_FRAME_HASHES  file receiving a "frame hash" line per presented frame
//                        (host_frame_hash), to compare two runs frame by frame
//   SORVEL_DEBUG         1 turns on the end report and the debug print
//
// The pad and pointer stand-ins (platform/host/pad_device.h,
// pointer_device.h) add SORVEL_PAD_SCRIPT, SORVEL_POINTER_SCRIPT and
// SORVEL_PAD_TRACE.
#pragma once

#include <cstdint>

struct Mix_Chunk;

// ---- Clock source -----------------------------------------------------------

bool host_clock_is_virtual();
// Milliseconds on the virtual clock (only meaningful when it is virtual).
double host_virtual_ticks();
// Moves the virtual clock forward by `ms` (negative or NaN: no move).
void host_virtual_advance(double ms);
// Sets the virtual clock to `ms` when that is later than the current time.
void host_virtual_advance_to(double ms);

// The clock slots of the PC part: the virtual clock when SORVEL_CLOCK
// chooses it, else the device's own clock (platform/host/host_ops.h).
void host_clock_sleep(uint32_t ms);
void host_clock_spin(double remaining_ms);
bool host_wait_for_frame(double due_ms, double& now);

// ---- Mixer channels ---------------------------------------------------------

// The mixer's channels on the virtual clock, kept here: a sample takes the
// first channel whose sample has ended and plays for its length on that
// clock, while the mixer's channel of that number sounds it. On a real clock
// the device's own mixer slots answer.
int32_t host_virtual_sample_play(Mix_Chunk* chunk);
bool host_virtual_channel_playing(int32_t channel);
// Every channel free again: the mixer's channels were halted.
void host_virtual_channels_free();

// ---- Test options ----------------------------------------------------------

// SORVEL_DEBUG as an int32, or `fallback` when unset.
int32_t host_debug_override(int32_t fallback);

// ---- Present observer ------------------------------------------------------

// Called after every present with the RGB565 back buffer (row stride `pitch`
// pixels). Writes the chosen frames and returns true when the frame limit has
// been reached, so the caller ends the program the normal way.
bool host_frame_presented(uint16_t const* pixels, int width, int height, int pitch);

// FNV-1a (64 bits) of a frame's RGB565 pixels, little-endian, row by row.
uint64_t host_frame_hash(uint16_t const* pixels, int width, int height, int pitch);

// Frames presented so far.
uint32_t host_frames_presented();

// Writes a RGB565 frame as an 8-bit RGB PNG or as raw little-endian RGB565.
bool host_write_frame_png(char const* path, uint16_t const* pixels, int width, int height, int pitch);
bool host_write_frame_raw(char const* path, uint16_t const* pixels, int width, int height, int pitch);
