// Text input and waits: a line editor, number prompts and single characters
// read from the pad's character emulation, and waits for a key, a pointer
// press or any change of input. Each runs its own loop, presenting frames
// (the editor) or pausing briefly (the waits), so the screen stays alive.
#pragma once

#include <cstdint>

class RtString;

// One character of a newly pressed key, or an empty text.
RtString inp_key_char();
// Edits text in place at (x, y) until Start (character 10), one frame per
// pass with a blinking "_" cursor; backspace (8) cuts the last byte.
void inp_text_line(RtString& text, int32_t x, int32_t y);
// "File:" followed by what was typed, edited at (0, 100).
RtString inp_file_prompt();
// Edits an empty text at (x, y), then converts it (0 when it has no number).
void inp_read_int(int32_t& out, int32_t x, int32_t y);
void inp_read_number(float& out, int32_t x, int32_t y);
// Returns once a button with a character is newly pressed.
void inp_wait_key();
// Returns after the pointer has been released, pressed and released again.
void inp_wait_pointer();
// Returns at the first sign of input or after 15 quiet passes.
void inp_wait_input_change();
