// The F100/F200 device part's own answers beside its devices: the identity
// and the clock.
#include "platform/gp2x/gp2x_ops.h"

#include "platform/gp2x/i2c_id.h"

#include <cstdio>
#include <sys/time.h>

bool gp2x_identity(char* out, size_t capacity)
{
    char id[32] = {};
    if (!plat_i2c_read_id(id) || capacity == 0)
        return false;
    std::snprintf(out, capacity, "%s", id);
    return true;
}

double gp2x_time_of_day_ms()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}
