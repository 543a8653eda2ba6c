// A recording stand-in for the engine: held keys and collision answers are set
// by the test, every call the game makes is logged as a short line, and
// presents can run a callback (to change keys frame by frame) and stop a
// runaway screen loop.
#pragma once

#include "core/rt_string.h"
#include "game/game_globals.h"
#include "game/game_io.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class FakeIo : public GameIo {
public:
    std::set<int32_t> keys;
    // The answer to spr_collide; by default nothing overlaps.
    std::function<int32_t(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by)> collide;
    // What snd_play_sample returns, and for how many snd_sample_playing
    // calls a handle reports "playing".
    int32_t sample_handle = 3;
    int32_t playing_polls = 0;
    // Runs after each present with the number of presents so far.
    std::function<void(int32_t)> on_present;
    // Stops any screen loop after this many presents (state := -1, quit := 1).
    int32_t present_limit = 100000;
    GameGlobals* globals = nullptr;

    std::vector<std::string> log;
    int32_t presents = 0;

    // Makes sprite b hit when it is tested at (bx, by), wherever the glider is.
    void hit_at(int32_t b, int32_t bx, int32_t by)
    {
        auto previous = collide;
        collide = [=](int32_t a, int32_t ax, int32_t ay, int32_t sb, int32_t sbx, int32_t sby) {
            if (sb == b && sbx == bx && sby == by)
                return 1;
            return previous ? previous(a, ax, ay, sb, sbx, sby) : 0;
        };
    }

    // Lines of the log that start with `prefix`.
    std::vector<std::string> calls(std::string const& prefix) const
    {
        std::vector<std::string> out;
        for (std::string const& line : log) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        }
        return out;
    }
    void clear_log() { log.clear(); }

    void gfx_limit_fps(float fps) override { add("fps " + num(fps)); }
    void gfx_set_screen(int32_t w, int32_t h, int32_t full) override
    {
        add("screen " + num(w) + " " + num(h) + " " + num(full));
    }
    void gfx_set_transparent_colour(int32_t c) override { add("transparent " + num(c)); }
    void app_set_exit_combo(float on) override { add("exit_combo " + num(on)); }
    void spr_load_file(RtString const& path, int32_t slot) override { add("load " + num(slot) + " " + path.data); }
    void spr_load_anim_file(RtString const& path, int32_t slot, int32_t fw, int32_t fh) override
    {
        add("load_anim " + num(slot) + " " + path.data + " " + num(fw) + " " + num(fh));
    }
    int32_t spr_grab(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        add("grab " + num(slot) + " " + num(x) + " " + num(y) + " " + num(w) + " " + num(h));
        return 1;
    }
    void gfx_load_background_file(RtString const& path) override { add(std::string("background ") + path.data); }
    void gfx_drop_background() override { add("drop_background"); }
    void spr_draw(int32_t slot, int32_t x, int32_t y) override
    {
        add("draw " + num(slot) + " " + num(x) + " " + num(y));
    }
    void spr_draw_anim(int32_t slot, int32_t frame, int32_t x, int32_t y) override
    {
        add("anim " + num(slot) + " " + num(frame) + " " + num(x) + " " + num(y));
    }
    void gfx_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) override
    {
        add("fill " + num(x) + " " + num(y) + " " + num(w) + " " + num(h) + " " + num(colour));
    }
    void gfx_set_alpha_mode(float a) override { add("alpha " + num(a)); }
    void fnt_print(RtString const& text, float x, float y) override
    {
        add("print " + num(x) + " " + num(y) + " " + text.data);
    }
    int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by) override
    {
        add("collide " + num(a) + " " + num(ax) + " " + num(ay) + " " + num(b) + " " + num(bx) + " " + num(by));
        return collide ? collide(a, ax, ay, b, bx, by) : 0;
    }
    void snd_load_sample(RtString const& path, int32_t slot, int32_t count) override
    {
        add("load_sample " + num(slot) + " " + path.data + " " + num(count));
    }
    int32_t snd_play_sample(int32_t slot, float pan, float volume) override
    {
        add("sample " + num(slot) + " " + num(pan) + " " + num(volume));
        return sample_handle;
    }
    int32_t snd_sample_playing(int32_t handle) override
    {
        if (handle < 0)
            return 0;
        return playing_polls-- > 0 ? 1 : 0;
    }
    void snd_play_music(RtString const& path, int32_t loop) override
    {
        add(std::string("music ") + path.data + " " + num(loop));
    }
    void snd_music_volume(float volume) override { add("music_volume " + num(volume)); }
    int32_t inp_key_down(int32_t key) override { return keys.count(key) ? 1 : 0; }
    void sys_busy_wait_ms(float ms) override { add("wait " + num(ms)); }
    void app_present_frame() override
    {
        add("present");
        ++presents;
        if (on_present)
            on_present(presents);
        if (presents >= present_limit && globals) {
            globals->state = -1.0f;
            globals->quit = 1.0f;
        }
    }

private:
    void add(std::string line) { log.push_back(std::move(line)); }
    static std::string num(float v) { return RtString::from_float(v).data; }
    static std::string num(int32_t v) { return std::to_string(v); }
};
