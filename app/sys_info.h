// The system-information query with its fixed keys, and the battery level.
#pragma once

#include <cstdint>

class RtString;
struct tm;

// Keys are case-insensitive: "" "GLEXT:..." "ID" "DEVICE" "TIME" "BATTERY"
// "COMPILED"; any other key gives "NO_DATA".
RtString sys_query_info(RtString const& key);
int32_t sys_battery_percent();

// The "TIME" answer for one broken-down local time: YYYY-MM-DD HH:MM:SS.
void sys_format_time(struct tm const& t, char* out, unsigned capacity);
// The battery level for one raw "/dev/batt" reading (0..100).
int32_t sys_battery_from_raw(uint16_t raw);
