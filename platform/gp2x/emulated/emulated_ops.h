// The F100/F200 device part on the emulated console of a PC: the device
// part itself over the emulated MMSP2, with the emulated screen's window,
// whose Esc or close is the console's power switch.
#pragma once

#include "platform/gp2x/emulated/mmsp2_window.h"
#include "platform/gp2x/gp2x_ops.h"

constexpr PlatformOps gp2x_emulated_ops()
{
    PlatformOps ops = gp2x_ops();
    ops.video_open = mmsp2_screen_set_up;
    ops.frame_presented = [](RenderTarget const&) { return mmsp2_window_switched_off(); };
    return ops;
}
