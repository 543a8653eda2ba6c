// sorvel_wiz's platform, the Wiz program on a PC and in every test: the PC
// part's stand-ins and test instruments around the Wiz device part.
#include "platform/host/host_ops.h"
#include "platform/wiz/wiz_ops.h"

namespace {

constexpr PlatformOps device = wiz_ops();
constexpr PlatformOps ops = host_ops<device>();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
