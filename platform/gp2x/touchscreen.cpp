// Touchscreen samples and their calibration.
#include "platform/gp2x/touchscreen.h"

#include "input/gpio_pad.h"
#include "platform/gp2x/hw.h"
#include "platform/platform.h"
#include "sys/fixed_path.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Starts as the built-in calibration; plat_pointercal_load overwrites only the values the file
// supplies.
PointerCal plat_pointer_cal = plat_builtin_pointer_cal;

namespace {

constexpr size_t pointercal_max_bytes = 200;
// Three uint16_t fields at the start of TouchSample.
constexpr size_t sample_min_bytes = 6; // pressure, x and y

int32_t calibrate(int32_t scale, uint16_t raw, int32_t offset)
{
    // The console's 32-bit multiply and add, wrapping; then an arithmetic shift.
    uint32_t const v = static_cast<uint32_t>(scale) * raw + static_cast<uint32_t>(offset);
    // With the built-in values and raw x 2000: 6203 * 2000 - 1501397 = 10904603, shifted right by
    // 16 gives 166. For y: -4200 * 2000 + 16132680 = 7732680, giving 117.
    return static_cast<int32_t>(v) >> 16;
}

} // namespace

int plat_touchscreen_open()
{
    return sys_open_console_path("/dev/touchscreen/wm97xx", FixedPathKind::character_device, O_RDONLY | O_NOCTTY);
}

void plat_pointercal_parse(char const* text, PointerCal& cal)
{
    int n = 0;
    char const* p = text;
    while (n < 7) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        // The integer the word begins with; a word that is no number gives 0.
        char* end = nullptr;
        // strtoll also skips tabs and newlines, so in text such as "\t 7" it can read a number
        // past the word's end. The end > word_end test then makes that word 0 instead of taking
        // the next word's number.
        long long v = std::strtoll(p, &end, 10);
        char const* word_end = std::strchr(p, ' ');
        if (!word_end)
            word_end = p + std::strlen(p);
        if (end == p || end > word_end)
            v = 0;
        // Values outside the int32_t range are clamped to its limits instead of being truncated.
        cal.a[n++] = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
        p = word_end;
    }
}

void plat_pointercal_load(PointerCal& cal)
{
    int fd = sys_open_console_path("/etc/pointercal", FixedPathKind::regular_file, O_RDONLY);
    if (fd < 0)
        return;
    char text[pointercal_max_bytes + 1];
    ssize_t n = ::read(fd, text, pointercal_max_bytes);
    ::close(fd);
    // A failed read (-1) leaves empty text, so the parse changes nothing. Bytes past the first 200
    // are never read.
    text[n > 0 ? n : 0] = '\0';
    plat_pointercal_parse(text, cal);
}

void plat_touch_position(PointerCal const& cal, TouchSample const& sample, int32_t& x, int32_t& y)
{
    x = calibrate(cal.a[0], sample.raw_x, cal.a[2]);
    y = calibrate(cal.a[4], sample.raw_y, cal.a[5]);
}

TouchRead plat_touch_read(int fd, int32_t& x, int32_t& y)
{
    TouchSample sample {};
    ssize_t n = ::read(fd, &sample, sizeof sample);
    // A failed read returns -1 and also counts as short.
    if (n < static_cast<ssize_t>(sample_min_bytes))
        return TouchRead::failed;
    // A pressure equal to the threshold still counts as released.
    if (sample.pressure <= plat_touch_pressure_threshold)
        return TouchRead::released;
    plat_touch_position(plat_pointer_cal, sample, x, y);
    return TouchRead::touched;
}

void plat_gp2x_input_open(GpioPad& pad)
{
    pad.open_button_device();
    pad.pointer_source = plat_touchscreen_open();
    // With no touchscreen, pointer_source stays negative and no calibration is loaded. The close
    // below tests for this before closing.
    if (pad.pointer_source < 0) {
        std::puts("touchscreen device not present");
        return;
    }
    plat_pointercal_load(plat_pointer_cal);
}

void plat_gp2x_input_close(GpioPad& pad)
{
    if (pad.pointer_source >= 0)
        ::close(pad.pointer_source);
    pad.close_button_device();
}

int32_t plat_gp2x_pointer_sample(GpioPad& pad, int32_t& x, int32_t& y)
{
    switch (plat_touch_read(pad.pointer_source, x, y)) {
    case TouchRead::failed:
        return pointer_read_failed;
    case TouchRead::released:
        return 0;
    case TouchRead::touched:
        break;
    }
    // An off-screen touch still returns 1, but with the position (-1, -1).
    if (x < 0 || x >= static_cast<int32_t>(gp2x::frame_width) || y < 0 || y >= static_cast<int32_t>(gp2x::frame_height))
        x = y = -1;
    return 1;
}
