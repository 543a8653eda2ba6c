// The pad record: device reads, the joystick state, the character emulation
// and the pointer filter. Opening and closing the pad, the button device and
// the pointer's samples belong to the platform's back end.
#include "input/gpio_pad.h"

#include "input/key_emulation.h"
#include "input/pointer_sampler.h"
#include "platform/platform.h"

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
    if (platform_ops().gpio_read(pad.fd, &pad.bits, sizeof pad.bits) != static_cast<long>(sizeof pad.bits))
        std::puts("GPIO READ ERROR");
}

int32_t read_pointer_device(void* pad, int32_t& x, int32_t& y)
{
    return platform_ops().pointer_read(*static_cast<GpioPad*>(pad), x, y);
}

} // namespace

void GpioPad::open(int32_t, int32_t)
{
    platform_ops().pad_open(*this);
}

void GpioPad::close()
{
    platform_ops().pad_close(*this);
}

void GpioPad::open_button_device()
{
    pad_count = 1;
    fd = platform_ops().gpio_open();
    if (fd < 0) {
        std::fputs("GPIO device not present", stdout);
        std::fflush(stdout);
    }
    bits = 0;
}

void GpioPad::close_button_device()
{
    pointer_shown = 1;
    if (fd >= 0)
        platform_ops().gpio_close(fd);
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
        std::strcpy(out, platform_ops().pad_name);
    else
        out[0] = '\0';
}

int32_t GpioPad::read_pointer(PointerState& out)
{
    PlatformOps const& platform = platform_ops();
    return inp_pointer_sampler().sample(*this, out, platform.pointer_clock_ms(), read_pointer_device, this,
                                        platform.pointer_filter);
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
