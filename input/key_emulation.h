// PC keys emulated on the pad's buttons. Keys are DirectInput scan-code
// numbers (1 Esc, 28 Return, 57 Space, 200 Up, 203 Left, 205 Right, 208 Down,
// ...). Used by inp_key_down, the character emulation and the waits.
#pragma once

#include "input/gpio_pad.h"

#include <cstdint>

// The joystick state of a button word (no device read).
void inp_pad_state_from_bits(uint32_t bits, PadState& out);

// 1 when key (0..255) is down in state by the key table, else 0; numbers not
// in the table give 0.
int32_t inp_key_table_down(PadState const& state, int32_t key);

// The character of a key number: 14 backspace (8), 28 and 156 line end (10),
// the modifier keys none, others themselves modulo 256, and nothing below 32
// but 8 and 10.
int32_t inp_key_code_to_char(int32_t key);

// The character emulation over one button word: the character of the first
// key (in ascending number) that is down and has one, 'a'..'z' raised when L
// or R is held. `seen` receives the lower-case form of the last key looked at
// before the search stopped (0 when none had a character).
int32_t inp_key_char_from_bits(uint32_t bits, uint8_t& seen);
