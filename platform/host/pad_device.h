// What stands for the console's button device "/dev/GPIO" on a PC. The pad
// opens, reads and closes it exactly as it would the device; the button word
// comes from one of three sources:
//   keyboard     the PC keyboard, through SDL's key state, read at every read
//                (for playing; Esc ends the program through the quit path)
//   script       the file named by SORVEL_PAD_SCRIPT: "frame word" lines
//                (for tests; see platform/host/pad_script.h)
//   device_file  "<SORVEL_DEVICE_ROOT>/dev/GPIO": its first 4 bytes at every
//                read; the only source that can be missing or unreadable
// SORVEL_PAD_SCRIPT chooses the script; otherwise the build's default
// (CMake SORVEL_HOST_PAD: "keyboard" or "device") holds.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PadSource { keyboard, script, device_file };

// The source the next open uses; for tests and start-up.
void pad_device_select(PadSource source);
PadSource pad_device_source();

// Like open("/dev/GPIO", O_RDWR | O_NONBLOCK): a handle >= 0, or -1.
int pad_device_open();
// Like read(2) on the device: up to n bytes of the 32-bit button word (in the
// machine's byte order) into buffer; the count read, or -1. Every read sees
// the current word: the device keeps no position.
long pad_device_read(int handle, void* buffer, size_t n);
// Like close(2); a handle < 0 is ignored.
void pad_device_close(int handle);

// The button word of a keyboard: key_state[k] non-zero = SDL key k held (the
// array SDL_GetKeyState gives, key_count entries). Pure, for tests.
uint32_t pad_keyboard_word(uint8_t const* key_state, int key_count);
