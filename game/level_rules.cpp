// The shared level procedure: timers, crash and explosion, steering, vertical
// motion, the ordered collision list, bounds, movers, drawing with the
// head-up display and the exit line.
#include "game/level_rules.h"

#include "core/num_text.h"
#include "core/txt_concat.h"
#include "game/game_io.h"

int32_t Coord::at(GameGlobals const& g) const
{
    // A set field wins: its current value is converted by num_float_to_int. Otherwise the constant
    // is used.
    return field ? num_float_to_int(g.*field) : value;
}

bool Condition::holds(GameGlobals const& g) const
{
    // y_above is a strict comparison and switch_is an exact one. A kind outside the enum gives
    // false.
    switch (kind) {
    case Kind::always:
        return true;
    case Kind::y_above:
        return g.y > value;
    case Kind::switch_is:
        return g.switch_on == value;
    case Kind::bonus_open:
        return g.bonus_life_taken == 0.0f;
    }
    return false;
}

void level_enter(GameGlobals& g, LevelData const& level, GameIo& io)
{
    io.gfx_load_background_file(RtString(level.background));
    // On the first level the music starts instead, and neither score nor x changes.
    if (level.first_level) {
        io.snd_play_music(RtString("sound/world1.mp3"), 1);
        io.snd_music_volume(0.05f);
    } else {
        // The previous level's time costs 5 points per unit; in this order,
        // in float arithmetic.
        float with_bonus = g.score + level.entry_bonus;
        float penalty = g.level_time * -5.0f;
        g.score = with_bonus + penalty;
    }
    g.level_time = 0.0f;
    if (!level.first_level)
        g.x = level.start_x;
    // The resets run last, so they override anything set above.
    for (FieldReset const& reset : level.resets)
        g.*reset.field = reset.value;
}

void level_timers(GameGlobals& g)
{
    // Adds 0.01 in double and rounds back to float, once per frame.
    g.level_time = static_cast<float>(static_cast<double>(g.level_time) + 0.01);
    g.total_time = static_cast<float>(static_cast<double>(g.total_time) + 0.01);
}

CrashResult level_crash_sequence(GameGlobals& g, GameIo& io)
{
    // Runs only while crashed is exactly 1. The explosion frame first advances on the 12th call
    // (delay 11 > 10), then on every 11th call, going 0, 1, 2. It reaches 2 on call 23, when the
    // crash ends.
    if (g.crashed != 1.0f)
        return CrashResult::none;
    g.vertical_mode = -2.0f;
    if (g.explosion_delay > 10.0f) {
        g.explosion_frame += 1.0f;
        g.explosion_count += 1.0f;
        if (g.explosion_frame > 2.0f)
            g.explosion_frame = 0.0f;
        g.explosion_delay = 0.0f;
    }
    g.explosion_delay += 1.0f;
    // The count stays below 3 until the frame reaches 2, so every crash frame draws the explosion
    // and plays the bang.
    if (g.explosion_count < 3.0f) {
        io.spr_draw_anim(game_sprite::explosion, num_float_to_int(g.explosion_frame), num_float_to_int(g.x),
                         num_float_to_int(g.y));
        io.snd_play_sample(game_sample::bang, 0.0f, 1.0f);
    }
    if (g.explosion_frame != 2.0f)
        return CrashResult::exploding;
    // Only exactly 0 lives ends the game. Otherwise a life is taken, the glider returns to (0, 0),
    // 20 points are lost, and the game waits 1500 ms before crashed is cleared.
    if (g.lives == 0.0f) {
        // Game over: the glider stays crashed where it is.
        g.state = GameState::game_over;
        return CrashResult::game_over;
    }
    g.lives -= 1.0f;
    g.x = 0.0f;
    g.y = 0.0f;
    g.explosion_frame = 0.0f;
    g.explosion_delay = 0.0f;
    g.explosion_count = 0.0f;
    g.score -= 20.0f;
    io.sys_busy_wait_ms(1500.0f);
    g.crashed = 0.0f;
    return CrashResult::life_lost;
}

void level_hold(GameGlobals& g)
{
    // Mode -2 matches no branch of level_vertical_motion, so the glider stays at the start point
    // until steering moves it off (0, 0).
    if (g.y == 0.0f && g.x == 0.0f)
        g.vertical_mode = -2.0f;
}

void level_steer(GameGlobals& g, GameIo& io)
{
    if (io.inp_key_down(game_key::left) && g.crashed == 0.0f)
        g.x -= 3.0f;
    if (io.inp_key_down(game_key::right) && g.crashed == 0.0f)
        g.x += 3.0f;
}

void level_vertical_motion(GameGlobals& g)
{
    // y grows downward. Any mode other than 0, 1 and -1, such as -2, leaves y as it is.
    if (g.vertical_mode == 0.0f)
        g.y += 2.0f;
    else if (g.vertical_mode == 1.0f)
        g.y -= 3.0f;
    else if (g.vertical_mode == -1.0f)
        g.y += 4.0f;
}

static void apply_outcome(GameGlobals& g, CollisionEntry const& entry, GameIo& io)
{
    switch (entry.outcome) {
    case Outcome::updraft:
        g.vertical_mode = 1.0f;
        break;
    case Outcome::downdraft:
        g.vertical_mode = -1.0f;
        break;
    case Outcome::crash:
        g.crashed = 1.0f;
        break;
    case Outcome::extra_life:
        // The life and the amount of points are given only once until bonus_life_taken is reset.
        if (g.bonus_life_taken == 0.0f) {
            g.bonus_life_taken = 1.0f;
            g.lives += 1.0f;
            g.score += entry.amount;
            io.snd_play_sample(game_sample::confirm, 0.0f, 1.0f);
        }
        break;
    case Outcome::light_switch:
        if (g.switch_on == 0.0f)
            io.snd_play_sample(game_sample::light, 0.0f, 1.0f);
        g.switch_on = 1.0f;
        break;
    // Example: with amount 140, a glider that has risen to y 137 is put back at 140, so it never
    // rises above that height.
    case Outcome::hover:
        g.vertical_mode = 1.0f;
        if (g.y < entry.amount)
            g.y = entry.amount;
        break;
    }
}

bool level_run_collisions(GameGlobals& g, TableView<CollisionEntry> list, GameIo& io)
{
    // The first hit wins, so list order is priority. The function returns whether anything was
    // hit.
    for (CollisionEntry const& entry : list) {
        // The glider is placed where it is now; the condition is read before
        // the pixel test because it costs nothing.
        if (!entry.condition.holds(g))
            continue;
        if (!io.spr_collide(game_sprite::glider, num_float_to_int(g.x), num_float_to_int(g.y), entry.sprite,
                            entry.x.at(g), entry.y.at(g)))
            continue;
        apply_outcome(g, entry, io);
        return true;
    }
    return false;
}

void level_collisions(GameGlobals& g, LevelData const& level, GameIo& io)
{
    // A miss in the main list means gliding. The always-tests run even after a hit and their
    // result is ignored, so a crash there adds to the main outcome.
    if (!level_run_collisions(g, level.collisions, io))
        g.vertical_mode = 0.0f;
    level_run_collisions(g, level.always_tests, io);
}

void level_bounds(GameGlobals& g)
{
    if (g.y < 0.0f)
        g.y = 0.0f;
    // Below 200 the glider crashes, and the sequence starts on the next frame. Above the top it is
    // only clamped.
    if (g.y > 200.0f)
        g.crashed = 1.0f;
}

float level_fall(float value, float speed)
{
    // Example: 238 + 3 = 241 > 240 gives 0, while a value of exactly 240 stays.
    value += speed;
    return value > 240.0f ? 0.0f : value;
}

void level_advance_movers(GameGlobals& g, LevelData const& level)
{
    if (level.enemy) {
        // Down and to the left; off the left edge it starts again top right.
        g.mover_a += 1.0f;
        g.enemy_x -= 2.0f;
        // From 320 at 2 per frame the enemy reaches -32 after 176 frames, then restarts at the top
        // right.
        if (g.enemy_x < -30.0f) {
            g.enemy_x = 320.0f;
            g.mover_a = 0.0f;
        }
    }
    for (Faller const& faller : level.fallers)
        g.*faller.field = level_fall(g.*faller.field, faller.speed);
}

RtString level_hud_text(GameGlobals const& g)
{
    RtString text = txt_concat_tf("Level ", g.level);
    text = txt_concat_st(text, "  Leben:");
    text = txt_concat_sf(text, g.lives);
    text = txt_concat_st(text, "  Score:");
    return txt_concat_sf(text, g.score);
}

void level_draw_hud(GameGlobals const& g, GameIo& io)
{
    io.fnt_print(level_hud_text(g), 50.0f, 1.0f);
}

void level_draw(GameGlobals& g, LevelData const& level, GameIo& io)
{
    // Table order is paint order, so a later entry covers an earlier one. draw_darkness blacks the
    // whole 320x240 screen over everything drawn before it.
    for (DrawEntry const& entry : level.draws) {
        if (!entry.condition.holds(g))
            continue;
        if (entry.sprite == draw_darkness)
            io.gfx_fill_rect(0, 0, 320, 240, 0);
        else
            io.spr_draw(entry.sprite, entry.x.at(g), entry.y.at(g));
    }
    if (g.crashed == 0.0f)
        io.spr_draw(game_sprite::glider, num_float_to_int(g.x), num_float_to_int(g.y));
    level_draw_hud(g, io);
}

void level_exit(GameGlobals& g, float exit_line)
{
    if (g.x > exit_line) {
        g.state += 1.0f;
        g.level += 1.0f;
    }
}

// The crash result is ignored here. Steering and motion use the mode left by the previous frame's
// collisions, and the exit check runs last.
void level_frame(GameGlobals& g, LevelData const& level, GameIo& io)
{
    level_timers(g);
    level_crash_sequence(g, io);
    if (level.first_level)
        level_hold(g);
    level_steer(g, io);
    level_vertical_motion(g);
    level_collisions(g, level, io);
    level_bounds(g);
    level_advance_movers(g, level);
    level_draw(g, level, io);
    level_exit(g, level.exit_line);
}

void level_run(GameGlobals& g, LevelData const& level, GameIo& io)
{
    level_enter(g, level, io);
    // The state is checked after the present, so the frame that changes it is still shown. The
    // loop also ends when the crash sequence sets game over.
    while (g.state == level.state) {
        level_frame(g, level, io);
        io.app_present_frame();
    }
}
