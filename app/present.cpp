// The per-frame call: frame stamps, the pad, the exit combination, the
// present and its wait, and the reset of the per-frame drawing state.
#include "app/app.h"

#include "end/end.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"
#include "scene3d/halcyon3d.h"
#include "sys/clock.h"

namespace {

[[noreturn]] void end_normally()
{
    app_set_end_code(0.0f);
    app_end();
}

} // namespace

void app_frame()
{
    sys_clock.previous_frame = sys_clock.current_frame;
    sys_clock.current_frame = sys_get_ticks();
    inp_pad->poll();
    if (app_exit_combo_enabled()) {
        PadState state;
        inp_pad->pad_state(state, 0);
        if (state.buttons[7] && state.buttons[8])
            end_normally();
    }
    x3d_scene->set_frame_flag(0);
    // A quit or Esc already queued ends the program here too: dropping it
    // would lose the key whenever a frame runs late and show_screen has no
    // time left to wait and poll.
    if (gfx_context->poll_quit_events() == 0)
        end_normally();
    if (gfx_context->show_screen() == 0.0 || gfx_frame_limit_reached)
        end_normally();
    gfx_render_target.set_alpha_mode(0);
    gfx_context->alpha_factor = 1.0f;
    gfx_context->draw_extra_image(0);
    gfx_context->set_viewport(0, 0, 0, 0);
    x3d_set_texture_param(0.0f);
}
