// The title menu: start or exit, chosen with Up and Down and confirmed with X
// or Enter.
#include "core/num_text.h"
#include "core/rt_string.h"
#include "game/game_io.h"
#include "game/screens.h"

void menu_enter(MenuRun& menu, GameIo& io)
{
    // The marks and the panel are cut from the menu picture as it lands in
    // the back buffer.
    io.gfx_load_background_file(RtString("gfx/menu.png"));
    io.spr_grab(game_sprite::item_start_mark, 0, 0, 128, 14);
    io.spr_grab(game_sprite::item_exit_mark, 0, 66, 128, 14);
    io.spr_grab(game_sprite::menu_panel, 0, 80, 128, 80);
    io.spr_load_file(RtString("gfx/menbg.png"), game_sprite::menu_shade);
    menu = MenuRun {};
}

void menu_frame(GameGlobals& g, MenuRun& menu, GameIo& io)
{
    io.gfx_load_background_file(RtString("gfx/splash.png"));

    if (io.inp_key_down(game_key::x) || io.inp_key_down(game_key::enter)) {
        g.confirm_sound = static_cast<float>(io.snd_play_sample(game_sample::confirm, 0.0f, 1.0f));
        // No key is read while the confirmation plays; a sample that did not
        // start (negative handle) skips the wait.
        while (io.snd_sample_playing(num_float_to_int(g.confirm_sound))) {
            io.spr_draw(game_sprite::confirm_picture, 0, 0);
            io.app_present_frame();
        }
        if (menu.selection == 0)
            g.state = GameState::level_1_1;
        if (menu.selection == 1)
            g.quit = 1.0f;
    }

    if (io.inp_key_down(game_key::down)) {
        io.snd_play_sample(game_sample::select_down, 0.0f, 1.0f);
        if (menu.selection <= 0 && menu.down_held == 0) {
            menu.selection += 1;
            menu.down_held = 1;
        }
    } else {
        menu.down_held = 0;
    }
    if (io.inp_key_down(game_key::up)) {
        io.snd_play_sample(game_sample::select_up, 0.0f, 1.0f);
        if (menu.selection > 0 && menu.up_held == 0) {
            menu.selection -= 1;
            menu.up_held = 1;
        }
    } else {
        menu.up_held = 0;
    }

    io.gfx_set_alpha_mode(0.5f);
    io.spr_draw(game_sprite::menu_shade, 180, 130);
    io.gfx_set_alpha_mode(0.0f);
    io.spr_draw(game_sprite::menu_panel, 170, 140);
    io.spr_draw(menu.selection, 170, 140 + 22 * menu.selection);
}

void menu_run(GameGlobals& g, GameIo& io)
{
    MenuRun menu;
    menu_enter(menu, io);
    while (g.state == GameState::new_game && g.quit == 0.0f) {
        menu_frame(g, menu, io);
        io.app_present_frame();
    }
}
