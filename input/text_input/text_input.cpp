// The line editor, the number prompts and the waits. Characters come from
// the pad's character emulation, which reports a held button once.
#include "input/text_input/text_input.h"

#include "core/num_text.h"
#include "core/rt_string.h"
#include "end/end.h"
#include "gfx2d/context/font.h"
#include "gfx2d/context/graphics_context.h"
#include "input/gpio_pad.h"
#include "input/key_emulation.h"
#include "sys/frame.h"

#include <ctime>

namespace {

// The editor's copy of the screen, drawn back before every pass.
constexpr int32_t editor_image = 3;
// The cursor changes after this many passes without a character.
constexpr int32_t cursor_blink_passes = 20;
constexpr int32_t quiet_passes = 15;
constexpr long quiet_pause_ns = 5000;
constexpr int32_t last_key_number = 254;
constexpr float axis_threshold = 0.1f;

constexpr int32_t line_end = 10;
constexpr int32_t backspace = 8;

bool ready()
{
    return gfx_context && inp_pad;
}

void end_on_quit()
{
    if (gfx_context->poll_quit_events() == 0)
        app_end();
}

void append_byte(RtString& text, int32_t c)
{
    char const bytes[2] = { static_cast<char>(c), '\0' };
    text.append_text(bytes);
}

struct PointerReading {
    float x, y, pressed, button2;

    bool operator!=(PointerReading const& o) const
    {
        return x != o.x || y != o.y || pressed != o.pressed || button2 != o.button2;
    }
};

PointerReading read_pointer()
{
    PointerReading r;
    inp_pointer_state_float(r.x, r.y, r.pressed, r.button2);
    return r;
}

bool beyond_threshold(float axis)
{
    return axis > axis_threshold || axis < -axis_threshold;
}

// A button, a deflected axis or a hat direction on pad n.
bool pad_shows_input(int32_t n)
{
    PadState state;
    inp_pad->pad_state(state, n);
    for (uint8_t button : state.buttons)
        if (button)
            return true;
    if (beyond_threshold(inp_joy_axis_x(n)) || beyond_threshold(inp_joy_axis_y(n))
        || beyond_threshold(inp_joy_axis_z(n)))
        return true;
    uint32_t const hat = state.pov[0];
    return hat == 0 || hat == 9000 || hat == 18000 || hat == 27000;
}

} // namespace

RtString inp_key_char()
{
    RtString text;
    if (!inp_pad)
        return text;
    if (int32_t const c = inp_pad->key_char())
        append_byte(text, c);
    return text;
}

void inp_text_line(RtString& text, int32_t x, int32_t y)
{
    if (!ready())
        return;
    OpenGLHalcyon& context = *gfx_context;
    float const fx = static_cast<float>(x);
    float const fy = static_cast<float>(y);
    context.grab_screen(editor_image);
    context.draw_extra_image(editor_image);
    context.print_text(fnt_current_font, text.data, fx, fy);
    app_present_frame();

    bool cursor_shown = false;
    int32_t quiet = 0;
    for (;;) {
        int32_t const c = inp_pad->key_char();
        if (c == 0) {
            if (++quiet > cursor_blink_passes) {
                quiet = 0;
                cursor_shown = !cursor_shown;
            }
        } else if (c == line_end) {
            break;
        } else if (c == backspace) {
            // FIXME: untested: no button of the pad gives character 8, so
            // no test can reach this branch through the pad.
            if (text.length > 0)
                text.truncate(static_cast<int32_t>(text.length) - 1);
        } else {
            append_byte(text, c);
        }
        context.draw_extra_image(editor_image);
        RtString shown(text);
        if (cursor_shown)
            shown.append_text("_");
        fnt_print(shown, fx, fy);
        app_present_frame();
    }
    context.free_extra_image(editor_image);
}

RtString inp_file_prompt()
{
    RtString text("File:");
    inp_text_line(text, 0, 100);
    return text;
}

void inp_read_int(int32_t& out, int32_t x, int32_t y)
{
    RtString text;
    inp_text_line(text, x, y);
    out = text.to_int();
}

void inp_read_number(float& out, int32_t x, int32_t y)
{
    RtString text;
    inp_text_line(text, x, y);
    out = text.to_float();
}

void inp_wait_key()
{
    if (!ready())
        return;
    // A held button reports its character once, so these loops end at the
    // first ask that finds no new one.
    while (inp_pad->any_key()) {}
    while (!inp_pad->any_key()) {
        end_on_quit();
        inp_wait_input_change();
    }
    while (inp_pad->any_key()) {}
}

// FIXME: untested: the host's pointer sources change only between presented
// frames and this wait presents none, so a test cannot press and release.
void inp_wait_pointer()
{
    if (!ready())
        return;
    while (inp_pad->pointer_pressed()) {}
    while (!inp_pad->pointer_pressed())
        inp_wait_input_change();
    while (inp_pad->pointer_pressed()) {}
}

void inp_wait_input_change()
{
    if (!ready())
        return;
    PointerReading const reference = read_pointer();
    for (int32_t passes = 0;;) {
        end_on_quit();
        inp_pad->poll();
        if (app_exit_combo_enabled()) {
            PadState state;
            inp_pad->pad_state(state, 0);
            if (state.buttons[7] && state.buttons[8])
                app_end();
        }
        for (int32_t k = 0; k <= last_key_number; ++k) {
            inp_pad->poll();
            PadState state;
            inp_pad->pad_state(state, 0);
            if (inp_key_table_down(state, k))
                return;
        }
        if (read_pointer() != reference)
            return;
        for (int32_t n = num_float_to_int(inp_joy_count()) - 1; n >= 0; --n)
            if (pad_shows_input(n))
                return;
        ++passes;
        timespec const pause { 0, quiet_pause_ns };
        nanosleep(&pause, nullptr);
        if (passes == quiet_passes)
            return;
    }
}
