// The final level's frame: the shared steps plus the rings, the dash and the
// two drops.
#include "game/level_final.h"

#include "core/num_math.h"
#include "core/num_text.h"
#include "core/rt_string.h"
#include "game/game_io.h"
#include "game/level_rules.h"

namespace {

// Ring B always stays at this x, while ring A's x is the variable g.ring_a_x.
constexpr float ring_b_x = 200.0f;
constexpr float drop_a_x = 80.0f;
constexpr float drop_b_x = 150.0f;
constexpr float exit_line = 290.0f;

int32_t to_int(float v)
{
    return num_float_to_int(v);
}

} // namespace

// The ring A angle starts at -1 so that the first advance raises it to 0 before the step. sin 0 is
// 0, which gives y 70. The glider's x, y, crashed and lives are left alone here.
void final_level_reset_variables(GameGlobals& g)
{
    g.ring_a_angle = -1.0f;
    g.ring_a_x = 0.0f;
    g.ring_a_y = 0.0f;
    g.ring_b_angle = 0.0f;
    g.ring_b_y = 0.0f;
    g.dashing = 0.0f;
    g.ring_sound_played = 0.0f;
    g.ring_passed = 0.0f;
    g.drop_a_y = 0.0f;
    g.drop_b_y = 0.0f;
}

// Uses the same entry arithmetic as level_enter with a 500 bonus. For example, score 1000 and
// level_time 10 give 1500 + -50 = 1450.
void final_level_enter(GameGlobals& g, GameIo& io)
{
    io.gfx_load_background_file(RtString("gfx/back6.bmp"));
    float with_bonus = g.score + 500.0f;
    float penalty = g.level_time * -5.0f;
    g.score = with_bonus + penalty;
    g.level_time = 0.0f;
    g.x = 0.0f;
    g.y = 0.0f;
    // vertical_mode keeps the last value of level 2-4 until a frame changes it.
    final_level_reset_variables(g);
}

// Starting a dash also clears ring_sound_played, so the next ring touch sounds again. During a
// dash, mode -2 leaves y unchanged in level_vertical_motion, and x grows by 5 per frame unless
// crashed.
void final_level_dash(GameGlobals& g, GameIo& io)
{
    if ((io.inp_key_down(game_key::x) || io.inp_key_down(game_key::space)) && g.crashed == 0.0f) {
        g.dashing = 1.0f;
        g.ring_sound_played = 0.0f;
    }
    if (g.dashing == 1.0f) {
        if (g.crashed == 0.0f)
            g.x += 5.0f;
        g.vertical_mode = -2.0f;
    } else if (g.dashing == 0.0f && g.x < 50.0f) {
        g.y = g.ring_a_y;
    }
}

// The tests run in order and the first hit returns: ring A (tested at the glider's own y), then
// ring B, then the two drops. Only a frame with no hit sets mode 0, a glide of 2 per frame; any
// hit keeps the mode set earlier.
void final_level_collisions(GameGlobals& g, GameIo& io)
{
    int32_t gx = to_int(g.x);
    int32_t gy = to_int(g.y);
    if (io.spr_collide(game_sprite::glider, gx, gy, game_sprite::ring, to_int(g.ring_a_x), gy)) {
        if (g.ring_sound_played == 0.0f)
            io.snd_play_sample(game_sample::select_up, 0.0f, 1.0f);
        g.ring_sound_played = 1.0f;
        return;
    }
    if (io.spr_collide(game_sprite::glider, gx, gy, game_sprite::ring, to_int(ring_b_x), to_int(g.ring_b_y))) {
        if (g.ring_sound_played == 0.0f)
            io.snd_play_sample(game_sample::select_up, 0.0f, 1.0f);
        g.y = g.ring_b_y;
        g.ring_sound_played = 1.0f;
        // Caught the first time only; later touches just carry it on the ring.
        if (g.ring_passed == 0.0f) {
            g.x = ring_b_x;
            g.dashing = 0.0f;
        }
        g.ring_passed = 1.0f;
        return;
    }
    if (io.spr_collide(game_sprite::glider, gx, gy, game_sprite::drop, to_int(drop_a_x), to_int(g.drop_a_y))
        || io.spr_collide(game_sprite::glider, gx, gy, game_sprite::drop, to_int(drop_b_x), to_int(g.drop_b_y))) {
        g.crashed = 1.0f;
        return;
    }
    g.vertical_mode = 0.0f;
}

float final_level_ring_step(float angle, float y)
{
    // Each result is fed back as the next call's y. The arithmetic runs in double and is rounded
    // to float once.
    double s = num_sin(angle);
    return static_cast<float>(70.0 + (s * -0.6) * static_cast<double>(y));
}

void final_level_advance(GameGlobals& g)
{
    g.ring_a_angle += 1.0f;
    g.ring_a_y = final_level_ring_step(g.ring_a_angle, g.ring_a_y);
    g.ring_b_angle += 2.0f;
    g.ring_b_y = final_level_ring_step(g.ring_b_angle, g.ring_b_y);
    // Drop A falls 4 per frame and drop B falls 3. Each goes back to 0 once past 240.
    g.drop_a_y = level_fall(g.drop_a_y, 4.0f);
    g.drop_b_y = level_fall(g.drop_b_y, 3.0f);
}

void final_level_draw(GameGlobals& g, GameIo& io)
{
    io.spr_draw(game_sprite::drop, to_int(drop_a_x), to_int(g.drop_a_y));
    io.spr_draw(game_sprite::drop, to_int(drop_b_x), to_int(g.drop_b_y));
    // Clearing the dash here, after the collisions, stops the movement only from the next frame
    // on.
    if (io.inp_key_down(game_key::enter))
        g.dashing = 0.0f;
    if (g.crashed == 0.0f)
        io.spr_draw(game_sprite::glider, to_int(g.x), to_int(g.y));
    io.spr_draw(game_sprite::ring, to_int(g.ring_a_x), to_int(g.ring_a_y));
    io.spr_draw(game_sprite::ring, to_int(ring_b_x), to_int(g.ring_b_y));
    level_draw_hud(g, io);
}

void final_level_exit(GameGlobals& g)
{
    // The glider must be strictly past the line, so x 290 itself stays. Without ring B passed, the
    // crash plays out from the next frame's crash sequence.
    if (g.x <= exit_line)
        return;
    if (g.ring_passed == 1.0f) {
        g.state += 1.0f;
        g.level += 1.0f;
    } else {
        g.crashed = 1.0f;
    }
}

// A lost life also restores the rings and drops. The dash sets the mode before vertical motion
// reads it. Collisions run after motion, so ring B's snap to its y wins. The exit check runs last,
// so a state change still lets this frame be presented.
void final_level_frame(GameGlobals& g, GameIo& io)
{
    level_timers(g);
    if (level_crash_sequence(g, io) == CrashResult::life_lost)
        final_level_reset_variables(g);
    final_level_dash(g, io);
    level_vertical_motion(g);
    final_level_collisions(g, io);
    level_bounds(g);
    final_level_advance(g);
    final_level_draw(g, io);
    final_level_exit(g);
}

void final_level_run(GameGlobals& g, GameIo& io)
{
    final_level_enter(g, io);
    while (g.state == GameState::final_level) {
        final_level_frame(g, io);
        io.app_present_frame();
    }
}
