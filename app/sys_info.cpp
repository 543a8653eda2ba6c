// System information and the battery level.
#include "app/sys_info.h"

#include "app/app.h"
#include "core/rt_string.h"
#include "platform/platform.h"
#include "sys/fixed_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The platform writes the identity into a 256-byte buffer; when it reports failure the answer is
// "NO_DATA".
RtString identity()
{
    char text[256];
    if (!platform_ops().identity(text, sizeof text))
        return RtString("NO_DATA");
    return RtString(text);
}

// Pads one-digit values with a leading zero, so 7 gives "07" and 12 stays "12".
void append_two_digits(std::string& s, int v)
{
    if (v <= 9)
        s += '0';
    s += std::to_string(v);
}

} // namespace

// tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 prints as "01"; snprintf cuts the text
// to fit capacity.
void sys_format_time(struct tm const& t, char* out, unsigned capacity)
{
    std::string s = std::to_string(t.tm_year + 1900);
    s += '-';
    append_two_digits(s, t.tm_mon + 1);
    s += '-';
    append_two_digits(s, t.tm_mday);
    s += ' ';
    append_two_digits(s, t.tm_hour);
    s += ':';
    append_two_digits(s, t.tm_min);
    s += ':';
    append_two_digits(s, t.tm_sec);
    std::snprintf(out, capacity, "%s", s.c_str());
}

// Linear between 678 and 745, truncated: raw 712 gives 34 * 100 / 67 = 50.7, so 50; raw 745 gives
// exactly 100.
int32_t sys_battery_from_raw(uint16_t raw)
{
    if (raw > 745)
        return 100;
    if (raw <= 678)
        return 0;
    return static_cast<int32_t>(static_cast<float>(raw - 678) * 100.0f / 67.0f);
}

int32_t sys_battery_percent()
{
    int fd = sys_open_console_path("/dev/batt", FixedPathKind::character_device, O_RDONLY);
    if (fd >= 0) {
        uint16_t raw = 0;
        // A failed or empty read counts as raw 0, so 0%.
        if (read(fd, &raw, sizeof raw) <= 0)
            raw = 0;
        close(fd);
        return sys_battery_from_raw(raw);
    }
    // The ADC driver answers a level index in the first halfword.
    uint16_t buffer[2] = { 3, 0 };
    // Reached only when /dev/batt cannot be opened; if this device cannot be opened either, the
    // preset index 3 answers 0.
    fd = sys_open_console_path("/dev/mmsp2adc", FixedPathKind::character_device, O_RDONLY);
    if (fd >= 0) {
        if (read(fd, buffer, sizeof buffer) < 0)
            buffer[0] = 3;
        close(fd);
    }
    switch (buffer[0]) {
    case 0:
        return 100;
    case 1:
        return 67;
    case 2:
        return 33;
    default:
        return 0;
    }
}

RtString sys_query_info(RtString const& key)
{
    std::string k(key.data, key.length);
    // ASCII letters only are upper-cased, which makes every key comparison below case-insensitive.
    for (char& c : k) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (k.empty())
        return RtString("GP2X");
    // Matches any key that starts with "GLEXT:", whatever follows.
    if (k.compare(0, 6, "GLEXT:") == 0)
        return RtString("0");
    if (k == "ID")
        return identity();
    if (k == "DEVICE")
        return RtString(platform_ops().device_name());
    if (k == "TIME") {
        time_t now = time(nullptr);
        struct tm t {};
        localtime_r(&now, &t);
        char text[64];
        sys_format_time(t, text, sizeof text);
        return RtString(text);
    }
    if (k == "BATTERY")
        return RtString::from_float(static_cast<float>(sys_battery_percent()));
    if (k == "COMPILED")
        return app_game_build_stamp();
    return RtString("NO_DATA");
}
