// The host back end's table: the Wiz program on a PC and in every test. The
// console's devices, commands and menu program are stand-ins; the clock and
// the present observer carry the test instruments.
#include "gfx2d/context/graphics_context.h"
#include "platform/host/console.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_device.h"
#include "platform/host/pointer_device.h"
#include "platform/wiz/wiz_ops.h"

namespace {

bool host_identity(char* out, size_t capacity)
{
    uint8_t block[wiz_drive_identity_size];
    if (!host_drive_identity(block))
        return false;
    wiz_identity_text(block, out, capacity);
    return true;
}

constexpr PlatformOps host_ops()
{
    PlatformOps ops = wiz_shared_ops();

    ops.frame_presented = [](RenderTarget const& t) {
        return host_frame_presented(t.colour_buffer, t.width, t.height, t.width);
    };
    ops.gpio_open = pad_device_open;
    ops.gpio_read = pad_device_read;
    ops.gpio_close = pad_device_close;
    ops.pointer_read = [](GpioPad&, int32_t& x, int32_t& y) -> int32_t { return pointer_device_read(x, y); };
    ops.pointer_clock_ms = pointer_clock_ms;

    ops.clock_ticks = host_clock_ticks;
    ops.clock_sleep = host_clock_sleep;
    ops.clock_spin = host_clock_spin;
    ops.wait_for_frame = host_wait_for_frame;

    ops.identity = host_identity;
    ops.device_path = host_device_path;
    ops.sd_card_dir = host_sd_dir;
    ops.program_path = host_program_path_override;

    ops.console_command = host_console_command;
    ops.exec_menu = host_exec_menu;
    ops.debug_option = host_debug_override;
    return ops;
}

constexpr PlatformOps ops = host_ops();

} // namespace

PlatformOps const& platform_ops()
{
    return ops;
}
