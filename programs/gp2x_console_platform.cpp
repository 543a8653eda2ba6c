// sorvel_gp2x_console's platform, the F100/F200 program shipped to the
// console: the console part around the F100/F200 device part on the
// console's own hardware.
#include "platform/console/console_ops.h"
#include "platform/gp2x/gp2x_ops.h"

namespace {

constexpr PlatformOps device = gp2x_ops();
constexpr PlatformOps ops = console_ops<device>();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
