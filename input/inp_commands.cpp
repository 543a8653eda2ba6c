// The pad and pointer commands of the dialect, each on the one pad.
#include "input/gpio_pad.h"

#include "input/key_emulation.h"

#include "core/rt_string.h"

namespace {

void (*screen_size_source)(int32_t& width, int32_t& height) = nullptr;

// Builds the state from the pad's last read button word without reading the device; pov keeps its
// centred default, so the hat commands below give 0.
PadState fresh_state()
{
    PadState state;
    inp_pad->pad_state(state, 0);
    return state;
}

float axis(int32_t value)
{
    // The pad's axes are -1, 0 or 1, so 1 gives 1/32767 (about 0.00003); the clamps act only on
    // fields beyond ±32767.
    double q = value / 32767.0;
    if (q > 1.0)
        return 1.0f;
    if (q < -1.0)
        return -1.0f;
    return static_cast<float>(q);
}

// E.g. 350 on a width of 320 gives 319; -5 gives 0.
int32_t clamp_to_screen(int32_t v, int32_t size)
{
    // The upper bound first, so a screen of size 0 still gives 0.
    if (v >= size)
        v = size - 1;
    if (v < 0)
        v = 0;
    return v;
}

// Reads the pointer and clamps the pad's position to the screen, storing it back.
PointerState read_clamped_pointer()
{
    PointerState state;
    inp_pad->read_pointer(state);
    // Used when no source has been registered.
    int32_t width = 320;
    int32_t height = 240;
    if (screen_size_source)
        screen_size_source(width, height);
    // The pointer is read before clamping, because the sample may move the pad's position.
    inp_pad->x = clamp_to_screen(inp_pad->x, width);
    inp_pad->y = clamp_to_screen(inp_pad->y, height);
    return state;
}

} // namespace

void inp_set_screen_size_source(void (*source)(int32_t& width, int32_t& height))
{
    screen_size_source = source;
}

// Polls first, so the answer reflects the device now and not the last word read; e.g. key 456 is
// taken as 456 & 0xFF = 200.
int32_t inp_key_down(int32_t key)
{
    inp_pad->poll();
    return inp_key_table_down(fresh_state(), key & 0xFF);
}

int32_t inp_joy_button(int32_t, int32_t n)
{
    // The pad fills buttons 0..10, so 11..31 read 0.
    if (n < 0 || n > 31)
        return 0;
    return fresh_state().buttons[n];
}

float inp_joy_hat_x(int32_t)
{
    uint32_t hat = fresh_state().pov[0];
    // Only the exact right (9000) and left (27000) hat values count; any other value reads as 0.
    return hat == 9000 ? 1.0f : hat == 27000 ? -1.0f : 0.0f;
}

float inp_joy_hat_y(int32_t)
{
    uint32_t hat = fresh_state().pov[0];
    return hat == 0 ? -1.0f : hat == 18000 ? 1.0f : 0.0f;
}

float inp_joy_axis_x(int32_t)
{
    return axis(fresh_state().x);
}
float inp_joy_axis_y(int32_t)
{
    return axis(fresh_state().y);
}
float inp_joy_axis_z(int32_t)
{
    return axis(fresh_state().z);
}
float inp_joy_axis_rx(int32_t)
{
    return axis(fresh_state().rx);
}
float inp_joy_axis_ry(int32_t)
{
    return axis(fresh_state().ry);
}
float inp_joy_axis_rz(int32_t)
{
    return axis(fresh_state().rz);
}

void inp_joy_state(float& x, float& y, float& b0, float& b1)
{
    PadState state = fresh_state();
    // Truncated: the pad's axes, -1..1, all read as 0 here.
    x = static_cast<float>(static_cast<int32_t>(state.x / 32767.0));
    y = static_cast<float>(static_cast<int32_t>(state.y / 32767.0));
    b0 = state.buttons[0];
    b1 = state.buttons[1];
}

RtString inp_joy_name(int32_t pad)
{
    // An index outside 0..pad count gives an empty name.
    char name[522];
    inp_pad->pad_name(name, pad);
    return RtString(name);
}

float inp_joy_count()
{
    return static_cast<float>(inp_pad->pad_count);
}

void inp_joy_rumble(int32_t, float, int32_t)
{
    inp_pad->ignore_request();
}

int32_t inp_pointer_query(int32_t type)
{
    PointerState state;
    // 0 when there is no pointer or the read fails; within 6 ms of the last sample, the previous
    // result is used.
    if (!inp_pad->read_pointer(state))
        return 0;
    switch (type) {
    case 0:
        return state.dx;
    case 1:
        return state.dy;
    case 2:
        return state.wheel;
    case 3:
        // The button fields become 0 or 1.
        return state.pressed != 0;
    case 4:
        return state.button2 != 0;
    case 5:
        return state.button3 != 0;
    default:
        return 0;
    }
}

void inp_pointer_state(int32_t& x, int32_t& y, int32_t& b1, int32_t& b2)
{
    PointerState state = read_clamped_pointer();
    x = inp_pad->x;
    y = inp_pad->y;
    b1 = state.pressed != 0;
    b2 = state.button2 != 0;
}

void inp_pointer_state_float(float& x, float& y, float& b1, float& b2)
{
    int32_t ix, iy, ib1, ib2;
    inp_pointer_state(ix, iy, ib1, ib2);
    x = static_cast<float>(ix);
    y = static_cast<float>(iy);
    b1 = static_cast<float>(ib1);
    b2 = static_cast<float>(ib2);
}

void inp_show_pointer(float flag)
{
    // Any non-zero flag stores 1.
    inp_pad->pointer_shown = flag != 0.0f;
}

void inp_set_pointer(int32_t x, int32_t y)
{
    // Stored unclamped; the next inp_pointer_state clamps it, and the sampler's jump test measures
    // from it.
    inp_pad->x = x;
    inp_pad->y = y;
}
