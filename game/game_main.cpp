// The smallest game: it presents frames until the player quits (Esc, the
// window's close button, or the pad's exit combination).
#include "app/app.h"
#include "core/rt_string.h"
#include "game/game.h"

int32_t game_main()
{
    for (;;)
        app_present_frame();
}

RtString game_build_stamp()
{
    RtString stamp(__DATE__);
    stamp.append_text("-");
    stamp.append_text(__TIME__);
    return stamp;
}
