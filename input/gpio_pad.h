// The pad and the pointer: the console's buttons, read as one 32-bit word from
// the button device, turned into a joystick state and emulated PC keys, and a
// pointer (the SDL mouse on the Wiz) sampled, filtered and smoothed. One pad
// exists, `inp_pad`; every inp_ command works on it.
#pragma once

#include <cstdint>

class RtString;

// Bits of the button word; bit n set = button n held. Bits 0-7 are the eight
// directions, 8-18 the other buttons; higher bits mean nothing.
namespace pad_button {
inline constexpr uint32_t up = 1u << 0;
inline constexpr uint32_t up_left = 1u << 1;
inline constexpr uint32_t left = 1u << 2;
inline constexpr uint32_t down_left = 1u << 3;
inline constexpr uint32_t down = 1u << 4;
inline constexpr uint32_t down_right = 1u << 5;
inline constexpr uint32_t right = 1u << 6;
inline constexpr uint32_t up_right = 1u << 7;
inline constexpr uint32_t start = 1u << 8;
inline constexpr uint32_t select = 1u << 9;
inline constexpr uint32_t l = 1u << 10;
inline constexpr uint32_t r = 1u << 11;
inline constexpr uint32_t a = 1u << 12;
inline constexpr uint32_t b = 1u << 13;
inline constexpr uint32_t x = 1u << 14;
inline constexpr uint32_t y = 1u << 15;
inline constexpr uint32_t vol_up = 1u << 16;
inline constexpr uint32_t vol_down = 1u << 17;
inline constexpr uint32_t stick = 1u << 18;
} // namespace pad_button

// A hat word that points nowhere. The pad has no hat; any of 0, 9000, 18000 or
// 27000 here would read as a held direction to the hat commands and the waits.
inline constexpr uint32_t pad_hat_centred = 0xFFFFFFFFu;

// DirectInput's joystick state record; the joystick commands read it by field.
// The pad writes x, y, rx, rz and buttons[0..10]; the rest keep these values.
struct PadState {
    int32_t x = 0; // -1 left, 0, 1 right
    int32_t y = 0; // -1 up, 0, 1 down
    int32_t z = 0;
    int32_t rx = 0; // R minus L
    int32_t ry = 0;
    int32_t rz = 0; // Vol- minus Vol+
    int32_t slider[2] = { 0, 0 };
    uint32_t pov[4] = { pad_hat_centred, pad_hat_centred, pad_hat_centred, pad_hat_centred };
    // A, B, X, Y, stick, Start, Select, Vol-, Vol+, L, R; 0 or 1.
    uint8_t buttons[32] = {};
};
static_assert(sizeof(PadState) == 80, "the joystick commands rely on DirectInput's layout");

// One pointer sample.
struct PointerState {
    int16_t pressed = 0;
    int16_t button2 = 0; // always 0 on this device
    int16_t button3 = 0; // always 0 on this device
    int16_t dx = 0;      // change of the reported position since the previous averaged sample
    int16_t dy = 0;
    int16_t wheel = 0; // always 0
};
static_assert(sizeof(PointerState) == 12);

class GpioPad {
public:
    int32_t x = 100; // the smoothed pointer position in screen pixels
    int32_t y = 100;
    uint32_t bits = 0; // the last button word read
    int32_t fd = -1;   // the button device; -1 when closed or not present
    // -1: no pointer; 1 after open on the Wiz (the SDL mouse); the pointer
    // device's descriptor where the platform has one.
    int32_t pointer_source = -1;
    uint8_t pointer_shown = 0; // kept for the dialect; nothing reads it
    int32_t pad_count = 0;     // 1 after open, whether or not the device opened
    int16_t last_x = 0;        // the position reported by the previous averaged sample
    int16_t last_y = 0;
    int16_t last_wheel = 0;

    GpioPad() = default;
    GpioPad(GpioPad const&) = delete;
    GpioPad& operator=(GpioPad const&) = delete;

    // Both arguments come from start-up and are not used. A missing device is
    // reported and the pad goes on with all buttons released. Both are the
    // platform's (its pad_open and pad_close).
    void open(int32_t grab_input, int32_t unused);
    void close();
    // The steps of open and close that every platform shares: pad count 1,
    // the button device opened (reported when missing), button word 0; and
    // pointer shown 1, the button device closed, pointer source and device -1.
    void open_button_device();
    void close_button_device();
    // Reads the button word from the device.
    void poll();
    // Fills x, y, rx, rz and buttons[0..10] from the last word read; 1.
    int32_t pad_state(PadState& out, int32_t pad_index) const;
    // The platform's pad name ("WIZ") for 0 <= index < pad count, else an
    // empty text.
    void pad_name(char* out, int32_t pad_index) const;
    // 0 when a sample is due and there is no pointer; else 1 with a new sample
    // or, within 6 ms of the last one, the previous result.
    int32_t read_pointer(PointerState& out);
    int32_t pointer_pressed();
    // The rumble request; the pad cannot rumble.
    void ignore_request() {}
    // The character of a newly pressed emulated key, else 0. Reads the device.
    int32_t key_char();
    int32_t any_key();
};

// The one pad: created by app_init, deleted by app_shutdown; null outside.
extern GpioPad* inp_pad;

// Where the pointer commands get the screen size they clamp to: start-up
// registers the graphics context's (gfx_get_screen_size_int). Null, and until
// one is registered: 320 x 240.
void inp_set_screen_size_source(void (*source)(int32_t& width, int32_t& height));

// ---- Commands ---------------------------------------------------------------
// Pad arguments are pad indices taken modulo 256 and otherwise ignored (one
// pad), except by inp_joy_name, which compares the whole index with the count.

// Reads the device, then 1 when the PC key `key` (a scan code, modulo 256) is
// down by the key emulation, else 0.
int32_t inp_key_down(int32_t key);
// The character a key number stands for in the character emulation.
int32_t inp_key_code_to_char(int32_t key);
// buttons[n] of the pad's state (no device read); 0 for n outside 0..31.
int32_t inp_joy_button(int32_t pad, int32_t n);
float inp_joy_hat_x(int32_t pad);
float inp_joy_hat_y(int32_t pad);
// The axis field divided by 32767 and clamped to -1..1: the pad's axes are
// -1, 0 or 1, so a held direction reads as 1/32767.
float inp_joy_axis_x(int32_t pad);
float inp_joy_axis_y(int32_t pad);
float inp_joy_axis_z(int32_t pad);
float inp_joy_axis_rx(int32_t pad);
float inp_joy_axis_ry(int32_t pad);
float inp_joy_axis_rz(int32_t pad);
void inp_joy_state(float& x, float& y, float& b0, float& b1);
RtString inp_joy_name(int32_t pad);
float inp_joy_count();
void inp_joy_rumble(int32_t pad, float strength = 0.0f, int32_t duration = 0);
// 0 when the pointer reports nothing; else by type: 0 dx, 1 dy, 2 wheel,
// 3 pressed, 4 button 2, 5 button 3 (the last three as 0 or 1); others 0.
int32_t inp_pointer_query(int32_t type);
// The pad's position clamped to the screen (and stored back), and the flags.
void inp_pointer_state(int32_t& x, int32_t& y, int32_t& b1, int32_t& b2);
void inp_pointer_state_float(float& x, float& y, float& b1, float& b2);
void inp_show_pointer(float flag);
void inp_set_pointer(int32_t x, int32_t y);
