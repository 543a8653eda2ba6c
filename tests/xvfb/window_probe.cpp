// A game for the window test: the program's own start-up, pad, present and
// quit path, with a screen that shows the pad instead of the glider game, so
// the test does not depend on what the game does with a key. Each frame shows
// one cell per button bit (bit 0 leftmost): white while the bit is set, blue
// while it is not, on black.
#include "app/app.h"
#include "core/rt_string.h"
#include "game/game.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"

namespace {

constexpr int button_bits = 19;       // up .. stick
constexpr uint16_t held = 0xFFFF;     // white
constexpr uint16_t released = 0x001F; // blue

void draw_pad(uint32_t bits)
{
    // Cell i: x = 8 + 16 * i, 14 wide; y = 100, 40 high.
    for (int i = 0; i < button_bits; ++i)
        gfx_render_target.fill_rect(8 + 16 * i, 100, 14, 40, (bits >> i) & 1 ? held : released);
}

} // namespace

int32_t game_main()
{
    // The quit path (Esc, the window's close button) ends the program from
    // inside app_present_frame.
    for (;;) {
        draw_pad(inp_pad->bits);
        app_present_frame();
    }
}

RtString game_build_stamp()
{
    return RtString("window probe");
}
