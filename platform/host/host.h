// The host stand-in layer: what the console has and this machine has not.
// The Wiz program built for a PC links this layer in place of the console's
// devices, shell commands and menu program; nothing here falls back to the
// real thing at run time. Tests steer it through environment variables:
//
//   SORVEL_JOURNAL       file that receives one line per console command and
//                        per menu-program attempt (appended; unset: not kept)
//   SORVEL_MENU_STARTS   1..4: that menu-program attempt "succeeds" and the
//                        process ends at once, as a replaced process would
//   SORVEL_DEVICE_ROOT   directory under which "/dev/..." and "/etc/..." are
//                        looked up (unset: no device exists)
//   SORVEL_SD_DIR        the directory standing in for "/mnt/sd/" (unset: a
//                        private temporary directory, removed at process end)
//   SORVEL_PROGRAM_PATH  the program path in place of "/proc/<pid>/exe"
//   SORVEL_CLOCK         "virtual": every frame advances exactly one frame
//                        period and waits return at once
//   SORVEL_FRAME_LIMIT   end the program normally after N presented frames
//   SORVEL_FRAME_DUMP    comma-separated frame numbers (1 = first present) to
//                        write, SORVEL_FRAME_DUMP_DIR where; ".png" or ".rgb565"
//                        chosen by SORVEL_FRAME_DUMP_FORMAT (default png)
//   SORVEL_DEBUG         1 turns on the end report and the debug print
//   SORVEL_PAD_SCRIPT    the pad's button words from a "frame word" script
//                        (frames counted by presents) instead of the keyboard
//   SORVEL_POINTER_SCRIPT  the pointer from a "frame x y buttons" script
//   SORVEL_PAD_TRACE     file that receives a "frame word" line each time the
//                        pad's button word changes (replayable as a script)
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Console commands and the menu program --------------------------------

// The console's own shell commands ("clear", "killall -9 gp2xmenu", "sync").
// On the host they are journaled, never run.
void host_console_command(char const* command);

// One attempt to replace the process with the console's menu program. On the
// host it is journaled; it "fails" (returns -1) unless SORVEL_MENU_STARTS names
// this attempt, in which case the process ends at once with status 0 and no
// exit handler runs, exactly like a successful exec.
int host_exec_menu(char const* path, char const* argv0);

// Appends one line to the journal (no-op when no journal is named).
void host_journal(char const* line);

// ---- Device files ----------------------------------------------------------

// Maps a console path ("/dev/batt", "/etc/pointercal") to the file that stands
// for it under the device root. Returns false when there is no device root, or
// the mapped path does not fit; `out` is then an empty text.
bool host_device_path(char const* console_path, char* out, size_t capacity);

// ---- The SD card -----------------------------------------------------------

// The directory standing in for "/mnt/sd/", always ending in '/'. Created on
// first use; the private default is removed (with its content) at process end.
char const* host_sd_dir();

// ---- Program path ----------------------------------------------------------

// The test override of the program path; null when none is set.
char const* host_program_path_override();

// ---- Clock -----------------------------------------------------------------

bool host_clock_is_virtual();
// Milliseconds on the virtual clock (only meaningful when it is virtual).
double host_virtual_ticks();
// Moves the virtual clock forward by `ms` (negative or NaN: no move).
void host_virtual_advance(double ms);
// Sets the virtual clock to `ms` when that is later than the current time.
void host_virtual_advance_to(double ms);

// ---- Test options ----------------------------------------------------------

// SORVEL_DEBUG as an int32, or `fallback` when unset.
int32_t host_debug_override(int32_t fallback);

// ---- Presented frames ------------------------------------------------------

// Called after every present with the RGB565 back buffer (row stride `pitch`
// pixels). Writes the chosen frames and returns true when the frame limit has
// been reached, so the caller ends the program the normal way.
bool host_frame_presented(uint16_t const* pixels, int width, int height, int pitch);

// Frames presented so far.
uint32_t host_frames_presented();

// Writes a RGB565 frame as an 8-bit RGB PNG or as raw little-endian RGB565.
bool host_write_frame_png(char const* path, uint16_t const* pixels, int width, int height, int pitch);
bool host_write_frame_raw(char const* path, uint16_t const* pixels, int width, int height, int pitch);

// ---- Drive identity --------------------------------------------------------

// The identity block the drive request fills: the obsolete IDE identify
// request hands back the first 142 bytes of the drive's identity.
constexpr size_t host_drive_identity_size = 142;
// Fills `block` with the identity of "/dev/hda": on the host the first bytes of
// the file standing for it. False when there is none or it is shorter.
bool host_drive_identity(uint8_t* block);
