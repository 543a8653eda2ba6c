// The F200's resistive touchscreen: 16-byte samples from its device, turned
// into screen positions by the seven-number calibration of "/etc/pointercal".
// The pointer filter of the pad (input/pointer_sampler.h) smooths them.
#pragma once

#include <cstdint>

class GpioPad;

// One sample as the driver hands it over.
struct TouchSample {
    uint16_t pressure;
    uint16_t raw_x;
    uint16_t raw_y;
    uint8_t unused[10];
};
static_assert(sizeof(TouchSample) == 16);

// X = (a0 * raw x + a2) >> 16, Y = (a4 * raw y + a5) >> 16; a1, a3 and a6 are
// read but not used.
struct PointerCal {
    int32_t a[7];
};

inline constexpr PointerCal plat_builtin_pointer_cal = { { 6203, 0, -1501397, 0, -4200, 16132680, 65536 } };

// Above this pressure the screen is touched.
inline constexpr uint16_t plat_touch_pressure_threshold = 35000;

// The calibration in force: the built-in one until a file replaced it.
extern PointerCal plat_pointer_cal;

// Opens "/dev/touchscreen/wm97xx" for blocking reads; -1 when there is none
// (or what is there is no device).
int plat_touchscreen_open();
// Reads "/etc/pointercal" (at most 200 bytes) into cal when it exists as a
// file.
void plat_pointercal_load(PointerCal& cal);
// The calibration text: the first seven words between blanks (spaces only),
// each the base-10 integer it begins with. Numbers the text lacks keep the
// values cal holds.
void plat_pointercal_parse(char const* text, PointerCal& cal);
// The screen position of a sample, the products wrapping at 32 bits as the
// console's do.
void plat_touch_position(PointerCal const& cal, TouchSample const& sample, int32_t& x, int32_t& y);

enum class TouchRead { failed, released, touched };
// Reads one sample from the touchscreen; a read of fewer than 6 bytes fails.
// When touched, x and y are its position by plat_pointer_cal.
TouchRead plat_touch_read(int fd, int32_t& x, int32_t& y);

// GpioPad::open of the F100/F200: the button device as on the Wiz, then the
// touchscreen as the pointer source ("touchscreen device not present" when
// there is none, the F100) and the calibration file. The cursor and the
// pointer-shown flag are left alone.
void plat_gp2x_input_open(GpioPad& pad);
// GpioPad::close: the touchscreen too.
void plat_gp2x_input_close(GpioPad& pad);
// One sample of the touchscreen for the pad's pointer filter: 1 touched at
// (x, y), 0 released, pointer_read_failed when the read came short. A
// position off the screen comes back as (-1, -1), which the filter drops.
int32_t plat_gp2x_pointer_sample(GpioPad& pad, int32_t& x, int32_t& y);
