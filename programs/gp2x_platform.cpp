// sorvel_gp2x's platform, the F100/F200 program on a PC and in its tests:
// the PC part's stand-ins and test instruments around the F100/F200 device
// part on the emulated console.
#include "platform/gp2x/emulated/emulated_ops.h"
#include "platform/host/host_ops.h"

namespace {

constexpr PlatformOps device = gp2x_emulated_ops();
constexpr PlatformOps ops = host_ops<device>();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
