// The game's main program: the resources it loads once, the state machine
// that picks the screen, the argument-less screen operations, and the build
// stamp.
#include "game/game.h"

#include "core/rt_string.h"
#include "game/game_io.h"
#include "game/level_final.h"
#include "game/level_rules.h"
#include "game/screens.h"
#include "sys/frame.h"
#include "sys/options.h"

// Its members default to 0.0f, so every field starts at zero.
GameGlobals game_globals;

namespace {

struct SpriteFile {
    int32_t slot;
    char const* file;
};

// In slot order; 1000, 1001 and the explosion are loaded before these.
constexpr SpriteFile sprite_files[] = {
    { game_sprite::glider, "gfx/plane.png" },   { game_sprite::updraft, "gfx/up.png" },
    { game_sprite::downdraft, "gfx/down.png" }, { game_sprite::table, "gfx/tisch.png" },
    { game_sprite::shelf, "gfx/regal.png" },    { game_sprite::spike, "gfx/stachel.png" },
    { game_sprite::globe, "gfx/globus.png" },   { game_sprite::drop, "gfx/tropfen.png" },
    { game_sprite::enemy, "gfx/enemy.png" },    { game_sprite::light_switch, "gfx/schalter.png" },
    { game_sprite::extra_life, "gfx/1up.png" }, { game_sprite::switch_overlay, "gfx/up1.png" },
    { game_sprite::ring, "gfx/ring.png" },
};

// The array index is the sample slot, because game_start_up counts slots up from 0. The order must
// match game_sample: bang 0, select_down 1, confirm 2, select_up 3, light 4.
constexpr char const* sample_files[] = {
    "sound/bang.wav",       // 0
    "sound/selection1.wav", // 1
    "sound/selection2.wav", // 2
    "sound/selection3.wav", // 3
    "sound/light.wav",      // 4
};

// RGB(45, 139, 89) in the 0x00BBGGRR form.
constexpr int32_t transparent_colour = 0x598B2D;

using Step = void (*)(GameGlobals&, GameIo&);

// Entry once, then frames while the state keeps the value it had on entry.
void run_screen(GameGlobals& g, GameIo& io, Step enter, Step frame)
{
    // The state is read before enter runs. If enter itself changes the state, no frame runs at
    // all.
    float const state = g.state;
    enter(g, io);
    while (g.state == state) {
        frame(g, io);
        io.app_present_frame();
    }
}

// A state with no level table does nothing.
void run_table_level(float state)
{
    if (LevelData const* level = level_data_for_state(state))
        level_run(game_globals, *level, game_io());
}

// Only these fields are reset, to one life and a score of 100. quit, state and the per-level
// fields keep their values.
void new_game(GameGlobals& g)
{
    g.lives = 1.0f;
    g.score = 100.0f;
    g.crashed = 0.0f;
    g.x = 0.0f;
    g.y = 0.0f;
    g.level = 0.0f;
    g.bonus_life_taken = 0.0f;
    g.total_time = 0.0f;
    g.level_time = 0.0f;
}

// A splash pass presents twice: once here and once more in game_main_pass.
void splash_step(GameGlobals& g, GameIo& io)
{
    io.spr_draw(game_sprite::splash, 0, 0);
    g.state = GameState::new_game;
    io.app_present_frame();
}

// The screen operations by their state value.
void dispatch(GameGlobals& g, GameIo& io)
{
    // The state is read once, and each test is an exact float comparison. The level table is tried
    // before the remaining screens. A value matching nothing does nothing, so the pass only
    // presents a frame.
    float const s = g.state;
    if (s == GameState::splash) {
        splash_step(g, io);
    } else if (s == GameState::new_game) {
        new_game(g);
        menu_run(g, io);
    } else if (LevelData const* level = level_data_for_state(s)) {
        level_run(g, *level, io);
    } else if (s == GameState::world_1_done) {
        run_screen(g, io, world_1_done_enter, world_1_done_frame);
    } else if (s == GameState::final_level) {
        final_level_run(g, io);
    } else if (s == GameState::end_screen) {
        run_screen(g, io, end_screen_enter, end_screen_frame);
    } else if (s == GameState::game_over) {
        run_screen(g, io, game_over_enter, game_over_frame);
    }
}

} // namespace

// Screen settings come before any loading. The state is set to splash last, so the first pass
// shows the splash.
void game_start_up(GameGlobals& g, GameIo& io)
{
    io.gfx_limit_fps(60.0f);
    io.gfx_set_screen(320, 240, 0);
    io.app_set_exit_combo(0.0f);
    io.gfx_set_transparent_colour(transparent_colour);

    io.spr_load_file(RtString("gfx/splash.png"), game_sprite::splash);
    io.spr_load_file(RtString("gfx/splash2.png"), game_sprite::confirm_picture);
    io.spr_load_anim_file(RtString("gfx/explosion.png"), game_sprite::explosion, 40, 35);
    for (SpriteFile const& sprite : sprite_files)
        io.spr_load_file(RtString(sprite.file), sprite.slot);

    // Slots run 0..4 in sample_files order, each loaded with a count of 1.
    int32_t slot = 0;
    for (char const* file : sample_files)
        io.snd_load_sample(RtString(file), slot++, 1);

    g.state = GameState::splash;
}

// Screens that loop internally return only once the state changes, so one pass can span many
// frames.
void game_main_pass(GameGlobals& g, GameIo& io)
{
    dispatch(g, io);
    io.app_present_frame();
}

// quit is tested only between passes. A screen that sets quit ends the game after its pass
// returns, and the result is always 0.
int32_t game_run(GameGlobals& g, GameIo& io)
{
    game_start_up(g, io);
    while (g.quit == 0.0f)
        game_main_pass(g, io);
    return 0;
}

int32_t game_main()
{
    return game_run(game_globals, game_io());
}

RtString game_build_stamp()
{
    // __DATE__ pads a one-digit day with a space, so the stamp can contain two spaces in a row.
    RtString stamp(__DATE__);
    stamp.append_text("-");
    stamp.append_text(__TIME__);
    return stamp;
}

// These argument-less entry points work on the one global record through the interface chosen by
// game_io.
void game_menu()
{
    menu_run(game_globals, game_io());
}

// The literals match the GameState values: world 1 is 4..8 and world 2 is 10..13. Level 2-5 is the
// final level, state 14, and uses its own runner.
void game_level_1_1()
{
    run_table_level(4.0f);
}
void game_level_1_2()
{
    run_table_level(5.0f);
}
void game_level_1_3()
{
    run_table_level(6.0f);
}
void game_level_1_4()
{
    run_table_level(7.0f);
}
void game_level_1_5()
{
    run_table_level(8.0f);
}
void game_level_2_1()
{
    run_table_level(10.0f);
}
void game_level_2_2()
{
    run_table_level(11.0f);
}
void game_level_2_3()
{
    run_table_level(12.0f);
}
void game_level_2_4()
{
    run_table_level(13.0f);
}
void game_level_2_5()
{
    final_level_run(game_globals, game_io());
}

void game_world_1_done()
{
    run_screen(game_globals, game_io(), world_1_done_enter, world_1_done_frame);
}
void game_end_screen()
{
    run_screen(game_globals, game_io(), end_screen_enter, end_screen_frame);
}
void game_over_screen()
{
    run_screen(game_globals, game_io(), game_over_enter, game_over_frame);
}

int32_t game_splash_step()
{
    splash_step(game_globals, game_io());
    return 0;
}

// Options are first reset to their defaults, then set to 320 x 240 at 60 frames a second with
// fullscreen 1.
void game_set_project_options()
{
    app_options = AppOptions {};
    app_options.width = 320;
    app_options.height = 240;
    app_options.fullscreen = 1;
    app_options.frame_rate = 60;
}

// The three hooks do nothing and return 0.
int32_t game_hook_1()
{
    return 0;
}
int32_t game_hook_2()
{
    return 0;
}
int32_t game_hook_3()
{
    return 0;
}
