// The screens between levels: world 1 complete, the end screen with the
// credits, and game over. Each shows its texts until the player confirms,
// then waits one second and sets the next state.
#include "core/rt_string.h"
#include "core/txt_concat.h"
#include "game/game_io.h"
#include "game/screens.h"

char const* const game_credit_lines[4] = {
    "The Sorvel developers",
    "The Sorvel play testers",
    "Sorvel's own synthesiser",
    "No recorded samples",
};

static bool x_or_enter(GameIo& io)
{
    return io.inp_key_down(game_key::x) || io.inp_key_down(game_key::enter);
}

// The screen starts black and stays so: no background picture any more.
static void start_interlude(char const* music, GameIo& io)
{
    io.snd_play_sample(game_sample::confirm, 0.0f, 1.0f);
    io.snd_play_music(RtString(music), 1);
    io.snd_music_volume(0.05f);
    io.gfx_drop_background();
    io.gfx_fill_rect(0, 0, 320, 240, 0);
}

void world_1_done_enter(GameGlobals&, GameIo& io)
{
    start_interlude("sound/world2.mp3", io);
}

void world_1_done_frame(GameGlobals& g, GameIo& io)
{
    io.fnt_print(RtString("WORLD 1 COMPLETE"), 80.0f, 100.0f);
    if (x_or_enter(io)) {
        io.sys_busy_wait_ms(1000.0f);
        g.state += 1.0f;
    }
}

void end_screen_enter(GameGlobals& g, GameIo& io)
{
    // The time spent in the final level costs no points.
    g.score += 620.0f;
    start_interlude("sound/world3.mp3", io);
}

void end_screen_frame(GameGlobals& g, GameIo& io)
{
    g.end_time = g.total_time;
    RtString score = txt_concat_tf("SCORE: ", g.score);
    score = txt_concat_st(score, " in ");
    score = txt_concat_sf(score, g.end_time);
    score = txt_concat_st(score, " Sekunden");
    io.fnt_print(score, 10.0f, 20.0f);

    struct Line {
        char const* text;
        float x;
        float y;
    };
    Line const lines[] = {
        { "CONGRATULATION", 80.0f, 50.0f },
        { "WORLD 2 COMPLETE", 80.0f, 80.0f },
        { "Credits:", 20.0f, 90.0f },
        { "Programming and Graphics", 20.0f, 100.0f },
        { game_credit_lines[0], 100.0f, 110.0f },
        { "Help with Sounds and Leveldesign", 20.0f, 130.0f },
        { "and Difficult Level", 20.0f, 140.0f },
        { game_credit_lines[1], 100.0f, 150.0f },
        { "Sounds from:", 20.0f, 170.0f },
        { game_credit_lines[2], 80.0f, 180.0f },
        { game_credit_lines[3], 80.0f, 190.0f },
    };
    for (Line const& line : lines)
        io.fnt_print(RtString(line.text), line.x, line.y);

    if (x_or_enter(io)) {
        io.sys_busy_wait_ms(1000.0f);
        g.state = GameState::splash;
    }
}

void game_over_enter(GameGlobals& g, GameIo& io)
{
    // The world's music plays on.
    io.gfx_load_background_file(RtString("gfx/gameover.png"));
    g.explosion_count = 0.0f;
    g.x = 0.0f;
    g.y = 0.0f;
    g.explosion_frame = 0.0f;
    g.explosion_delay = 0.0f;
}

void game_over_frame(GameGlobals& g, GameIo& io)
{
    RtString reached = txt_concat_tf("Du hast Level ", g.level);
    io.fnt_print(txt_concat_st(reached, " erreicht"), 50.0f, 200.0f);
    io.fnt_print(txt_concat_tf("Score: ", g.score), 50.0f, 220.0f);
    if (io.inp_key_down(game_key::enter)) {
        io.snd_play_sample(game_sample::confirm, 0.0f, 1.0f);
        io.sys_busy_wait_ms(1000.0f);
        g.state = GameState::new_game;
    }
}
