// sorvel_wiz_console's platform, the Wiz program shipped to the console: the
// console part around the Wiz device part.
#include "platform/console/console_ops.h"
#include "platform/wiz/wiz_ops.h"

namespace {

constexpr PlatformOps device = wiz_ops();
constexpr PlatformOps ops = console_ops<device>();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
