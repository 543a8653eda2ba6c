// The host back end's stand-ins for the console: what the console has and
// this machine has not. The Wiz program built for a PC uses these in place
// of the console's shell commands, menu program, devices, SD card and
// program path; nothing here falls back to the real thing at run time.
// Tests steer them through environment variables:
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

// Fills `block` with the identity of "/dev/hda" (drive_identity_size bytes,
// the block the console's drive request fills): on the host the first bytes
// of the file standing for it. False when there is none or it is shorter.
bool host_drive_identity(uint8_t* block);

// ---- The SD card -----------------------------------------------------------

// The directory standing in for "/mnt/sd/", always ending in '/'. Created on
// first use; the private default is removed (with its content) at process end.
char const* host_sd_dir();

// ---- Program path ----------------------------------------------------------

// The test override of the program path; null when none is set.
char const* host_program_path_override();
