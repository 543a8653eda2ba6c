// The level search (see level_solver.h).
#include "level_solver.h"

#include "app/app.h"
#include "core/rt_string.h"
#include "game/game_io.h"
#include "game/level_final.h"
#include "game/level_rules.h"
#include "game/screens.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/context/sprite.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_set>

namespace {

// The engine's collisions and the chosen input; nothing is drawn or played.
class SolverIo final : public GameIo {
public:
    std::string root;
    SolverInput input = SolverInput::none;

    void gfx_limit_fps(float) override {}
    void gfx_set_screen(int32_t, int32_t, int32_t) override {}
    void gfx_set_transparent_colour(int32_t c) override { ::gfx_set_transparent_colour(c); }
    void app_set_exit_combo(float) override {}
    void spr_load_file(RtString const& path, int32_t slot) override
    {
        ::spr_load_file(RtString((root + "/" + path.data).c_str()), slot);
    }
    void spr_load_anim_file(RtString const& path, int32_t slot, int32_t fw, int32_t fh) override
    {
        ::spr_load_anim_file(RtString((root + "/" + path.data).c_str()), slot, fw, fh);
    }
    int32_t spr_grab(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    void gfx_load_background_file(RtString const&) override {}
    void gfx_drop_background() override {}
    void spr_draw(int32_t, int32_t, int32_t) override {}
    void spr_draw_anim(int32_t, int32_t, int32_t, int32_t) override {}
    void gfx_fill_rect(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void gfx_set_alpha_mode(float) override {}
    void fnt_print(RtString const&, float, float) override {}
    int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by) override
    {
        return ::spr_collide(a, ax, ay, b, bx, by);
    }
    void snd_load_sample(RtString const&, int32_t, int32_t) override {}
    int32_t snd_play_sample(int32_t, float, float) override { return -1; }
    int32_t snd_sample_playing(int32_t) override { return 0; }
    void snd_play_music(RtString const&, int32_t) override {}
    void snd_music_volume(float) override {}
    int32_t inp_key_down(int32_t key) override
    {
        switch (input) {
        case SolverInput::none:
            return 0;
        case SolverInput::left:
            return key == game_key::left;
        case SolverInput::right:
            return key == game_key::right;
        case SolverInput::dash:
            return key == game_key::x;
        case SolverInput::stop:
            return key == game_key::enter;
        }
        return 0;
    }
    void sys_busy_wait_ms(float) override {}
    void app_present_frame() override {}
};

SolverIo solver_io;
std::unique_ptr<OpenGLHalcyon> solver_context;

// What tells two states of one frame apart for the rest of the level; the
// movers and rings depend only on the frame number while nothing crashes.
struct Situation {
    float v[8];
    bool operator==(Situation const& o) const { return std::equal(v, v + 8, o.v); }
};
struct SituationHash {
    size_t operator()(Situation const& s) const
    {
        // 64-bit FNV-1a folded to size_t, which is 32 bits on the console.
        uint64_t h = 1469598103934665603ull;
        for (float f : s.v) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

Situation situation_of(GameGlobals const& g)
{
    // Heights within one pixel count as one situation: the ring levels make
    // fractional heights that would otherwise never repeat.
    return { { g.x, std::floor(g.y), g.vertical_mode, g.bonus_life_taken, g.switch_on, g.dashing, g.ring_passed,
               g.ring_sound_played } };
}

struct Step {
    int32_t parent;
    SolverInput input;
};

constexpr SolverInput table_inputs[] = { SolverInput::right, SolverInput::none, SolverInput::left };
constexpr SolverInput final_inputs[] = { SolverInput::dash, SolverInput::none, SolverInput::stop };
// Keeps a layer's work bounded; the states furthest right are kept.
constexpr size_t layer_limit = 1000;
// How many frames past the first exit are searched for a higher one.
constexpr int exit_window = 30;

} // namespace

uint32_t solver_pad_word(SolverInput input)
{
    switch (input) {
    case SolverInput::none:
        return 0;
    case SolverInput::left:
        return pad_button::left;
    case SolverInput::right:
        return pad_button::right;
    case SolverInput::dash:
        return pad_button::b;
    case SolverInput::stop:
        return pad_button::start;
    }
    return 0;
}

void solver_load_sprites(std::string const& root)
{
    RenderTarget& t = gfx_render_target;
    if (t.width != 320 || t.height != 240 || !t.colour_buffer)
        t.create(0, 320, 240, 0);
    solver_context = std::make_unique<OpenGLHalcyon>();
    gfx_context = solver_context.get();
    solver_context->screen.width = 320;
    solver_context->screen.height = 240;
    solver_context->screen.video_ready = 1;
    solver_io.root = root;
    GameGlobals scratch;
    game_start_up(scratch, solver_io);
}

void solver_release_sprites()
{
    gfx_context = nullptr;
    solver_context.reset();
}

LevelSolution solve_level(GameGlobals const& start, float state, int max_frames)
{
    LevelSolution result;
    result.state = state;
    LevelData const* level = level_data_for_state(state);
    bool const final_level = state == GameState::final_level;
    if (!level && !final_level)
        return result;

    GameGlobals entered = start;
    entered.state = state;
    if (final_level)
        final_level_enter(entered, solver_io);
    else
        level_enter(entered, *level, solver_io);

    auto const& inputs = final_level ? final_inputs : table_inputs;
    std::vector<GameGlobals> layer { entered };
    std::vector<std::vector<Step>> steps; // steps[f][i]: how state i of layer f + 1 was reached
    struct Exit {
        GameGlobals g;
        int frame;
        int32_t parent;
        SolverInput input;
    };
    std::optional<Exit> best;
    int exit_frame = -1;
    for (int frame = 0; frame < max_frames && !layer.empty(); ++frame) {
        if (exit_frame >= 0 && frame > exit_frame + exit_window)
            break;
        std::vector<GameGlobals> next;
        std::vector<Step> next_steps;
        std::unordered_set<Situation, SituationHash> seen;
        for (size_t i = 0; i < layer.size(); ++i) {
            for (SolverInput input : inputs) {
                GameGlobals g = layer[i];
                solver_io.input = input;
                if (final_level)
                    final_level_frame(g, solver_io);
                else
                    level_frame(g, *level, solver_io);
                ++result.states_tried;
                if (g.crashed != 0.0f)
                    continue;
                if (g.state != state) {
                    // Out through the exit. The next level starts at this
                    // height, so among the exits of the next few frames the
                    // highest one is kept.
                    if (exit_frame < 0)
                        exit_frame = frame;
                    if (!best || g.y < best->g.y)
                        best = Exit { g, frame, static_cast<int32_t>(i), input };
                    continue;
                }
                // Far off the left edge nothing is left to find.
                if (g.x < -40.0f)
                    continue;
                if (seen.insert(situation_of(g)).second) {
                    next.push_back(g);
                    next_steps.push_back({ static_cast<int32_t>(i), input });
                }
            }
        }
        if (next.size() > layer_limit) {
            std::vector<size_t> order(next.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return next[a].x > next[b].x; });
            order.resize(layer_limit);
            std::vector<GameGlobals> kept;
            std::vector<Step> kept_steps;
            for (size_t k : order) {
                kept.push_back(next[k]);
                kept_steps.push_back(next_steps[k]);
            }
            next.swap(kept);
            next_steps.swap(kept_steps);
        }
        layer.swap(next);
        steps.push_back(std::move(next_steps));
    }
    if (best) {
        // Walk the steps back to the start.
        result.found = true;
        result.end = best->g;
        result.inputs.push_back(best->input);
        for (int32_t at = best->parent, f = best->frame - 1; f >= 0; --f) {
            Step const& s = steps[f][at];
            result.inputs.push_back(s.input);
            at = s.parent;
        }
        std::reverse(result.inputs.begin(), result.inputs.end());
    }
    return result;
}

std::vector<LevelSolution> solve_game(int max_frames_per_level)
{
    static constexpr float order[] = { 4, 5, 6, 7, 8, 10, 11, 12, 13, 14 };
    GameGlobals g;
    // The new game of the menu.
    g.lives = 1.0f;
    g.score = 100.0f;
    std::vector<LevelSolution> game;
    for (float state : order) {
        game.push_back(solve_level(g, state, max_frames_per_level));
        if (!game.back().found)
            break;
        g = game.back().end;
    }
    return game;
}

std::string solver_pad_script(std::vector<LevelSolution> const& game, uint32_t menu_frame, uint32_t& last_frame)
{
    std::string script;
    auto line
        = [&](uint32_t frame, uint32_t word) { script += std::to_string(frame) + " " + std::to_string(word) + "\n"; };
    // A line holds from its frame (frames presented so far) on, so the keys of
    // frame n are set by the line of frame n - 1.
    line(menu_frame, pad_button::b);
    // The menu's confirming frame, the main loop's present, then the level.
    uint32_t first = menu_frame + 3;
    for (LevelSolution const& level : game) {
        for (size_t i = 0; i < level.inputs.size(); ++i)
            line(first + static_cast<uint32_t>(i) - 1, solver_pad_word(level.inputs[i]));
        uint32_t exit_frame = first + static_cast<uint32_t>(level.inputs.size()) - 1;
        // After the exit frame the main loop presents once; the next screen
        // starts with the frame after that.
        uint32_t next = exit_frame + 2;
        line(next - 1, 0);
        if (level.state == 8.0f) {
            // World 1 complete: shown a few frames, then X; state 10 is set in
            // that frame, then the main loop's present.
            line(next + 3, pad_button::b);
            first = next + 4 + 2;
        } else if (level.state == GameState::final_level) {
            // The end screen: shown a few frames, then X, the splash step and
            // the menu; there Down, then X on the exit item.
            uint32_t confirm = next + 4;
            line(confirm - 1, pad_button::b);
            line(confirm, 0);
            uint32_t menu = confirm + 4; // main present, splash, main present, menu
            line(menu, pad_button::down);
            line(menu + 2, 0);
            line(menu + 4, pad_button::b);
            last_frame = menu + 6;
        } else {
            first = next;
        }
    }
    return script;
}
