// The PC keyboard as the console's pad: the inverse of the key emulation, so
// a key that the emulation reports for a button also presses that button.
// The arrows and the keypad give the directions.
#include "platform/host/pad_device.h"

#include "input/gpio_pad.h"

#include <SDL.h>

namespace {

struct KeyBinding {
    SDLKey key;
    uint32_t button;
};

// Caps Lock (the emulation's second key for Y) is left out: SDL reports it
// held for as long as the lock is on.
constexpr KeyBinding key_bindings[] = {
    { SDLK_UP, pad_button::up },         { SDLK_DOWN, pad_button::down },
    { SDLK_LEFT, pad_button::left },     { SDLK_RIGHT, pad_button::right },
    { SDLK_KP8, pad_button::up },        { SDLK_KP7, pad_button::up_left },
    { SDLK_KP4, pad_button::left },      { SDLK_KP1, pad_button::down_left },
    { SDLK_KP2, pad_button::down },      { SDLK_KP3, pad_button::down_right },
    { SDLK_KP6, pad_button::right },     { SDLK_KP9, pad_button::up_right },
    { SDLK_RETURN, pad_button::start },  { SDLK_KP_ENTER, pad_button::start },
    { SDLK_TAB, pad_button::select },    { SDLK_LSHIFT, pad_button::l },
    { SDLK_RSHIFT, pad_button::r },      { SDLK_a, pad_button::a },
    { SDLK_z, pad_button::a },           { SDLK_x, pad_button::b },
    { SDLK_d, pad_button::b },           { SDLK_s, pad_button::x },
    { SDLK_LCTRL, pad_button::x },       { SDLK_w, pad_button::y },
    { SDLK_PAGEUP, pad_button::vol_up }, { SDLK_PAGEDOWN, pad_button::vol_down },
    { SDLK_SPACE, pad_button::stick },
};

} // namespace

uint32_t pad_keyboard_word(uint8_t const* key_state, int key_count)
{
    uint32_t word = 0;
    if (!key_state)
        return word;
    for (KeyBinding const& binding : key_bindings) {
        if (binding.key < key_count && key_state[binding.key])
            word |= binding.button;
    }
    return word;
}
