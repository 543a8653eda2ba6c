// The pad record: device open, reads and close, the joystick state, the
// character emulation and the pointer. The button device and the pointer
// are reached through the platform's stand-ins (platform/host/ on a PC).
#include "input/gpio_pad.h"

#include "input/key_emulation.h"
#include "input/pointer_sampler.h"
#include "platform/host/pad_device.h"
#include "platform/host/pointer_device.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

GpioPad* inp_pad = nullptr;

namespace {

// The lower-case character the previous key_char call saw; shared by every
// caller, so a held button gives its character once.
uint8_t last_character = 0;

void read_button_word(GpioPad& pad)
{
    pad.bits = 0;
    if (pad_device_read(pad.fd, &pad.bits, sizeof pad.bits) != static_cast<long>(sizeof pad.bits))
        std::puts("GPIO READ ERROR");
}

uint8_t read_pointer_device(void*, int32_t& x, int32_t& y)
{
    return pointer_device_read(x, y);
}

} // namespace

void GpioPad::open(int32_t, int32_t)
{
    pad_count = 1;
    fd = pad_device_open();
    if (fd < 0) {
        std::fputs("GPIO device not present", stdout);
        std::fflush(stdout);
    }
    bits = 0;
    pointer_shown = 0;
    SDL_ShowCursor(0);
    pointer_source = 1;
}

void GpioPad::close()
{
    pointer_shown = 1;
    if (fd >= 0)
        pad_device_close(fd);
    pointer_source = -1;
    fd = -1;
}

void GpioPad::poll()
{
    read_button_word(*this);
}

int32_t GpioPad::pad_state(PadState& out, int32_t) const
{
    inp_pad_state_from_bits(bits, out);
    return 1;
}

void GpioPad::pad_name(char* out, int32_t pad_index) const
{
    if (pad_index >= 0 && pad_index < pad_count)
        std::memcpy(out, "WIZ", 4);
    else
        out[0] = '\0';
}

int32_t GpioPad::read_pointer(PointerState& out)
{
    return inp_pointer_sampler().sample(*this, out, pointer_clock_ms(), read_pointer_device, nullptr);
}

int32_t GpioPad::pointer_pressed()
{
    PointerState state;
    read_pointer(state);
    return state.pressed || state.button2 || state.button3 ? 1 : 0;
}

int32_t GpioPad::key_char()
{
    read_button_word(*this);
    uint8_t seen = 0;
    int32_t c = inp_key_char_from_bits(bits, seen);
    if (seen == last_character)
        return 0;
    last_character = seen;
    return c;
}

int32_t GpioPad::any_key()
{
    return key_char() != 0 ? 1 : 0;
}
