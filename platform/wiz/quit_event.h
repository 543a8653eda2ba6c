// The test that tells a window event asking the program to end.
#pragma once

#include <cstdint>

union SDL_Event;

// 1 for a quit event or a key-down of Esc, else 0.
int32_t inp_is_quit_event(SDL_Event const& event);
