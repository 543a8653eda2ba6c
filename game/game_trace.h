// A test-only trace of the game, one block of lines per presented frame, for
// end-to-end tests of the real program. Turned on by the environment:
// SORVEL_GAME_TRACE names the file that receives it. Lines, in the order the
// game does things:
//
//   text <x> <y> <text>      a text printed with fnt_print
//   sample <slot>            a sample started
//   music <path>             music started
//   background <path>        a background picture loaded ("-": dropped)
//   wait <ms>                a busy wait
//   frame <n> state=... ...  the frame is presented; the game variables as
//                            they stand (numbers by the runtime's
//                            number-to-text rule)
//
// `n` counts presented frames from 1, as the frame dumps and pad scripts do.
#pragma once

#include "game/game_io.h"

#include <cstdint>
#include <cstdio>

struct GameGlobals;

class TracingIo final : public GameIo {
public:
    // `frame_number` gives the number of the frame about to be presented;
    // null counts this interface's own presents.
    TracingIo(GameIo& inner, GameGlobals const& g, std::FILE* out, uint32_t (*frame_number)() = nullptr)
        : m_inner(inner)
        , m_globals(g)
        , m_out(out)
        , m_frame_number(frame_number)
    {
    }

    void gfx_limit_fps(float fps) override { m_inner.gfx_limit_fps(fps); }
    void gfx_set_screen(int32_t w, int32_t h, int32_t full) override { m_inner.gfx_set_screen(w, h, full); }
    void gfx_set_transparent_colour(int32_t c) override { m_inner.gfx_set_transparent_colour(c); }
    void app_set_exit_combo(float on) override { m_inner.app_set_exit_combo(on); }
    void spr_load_file(RtString const& path, int32_t slot) override { m_inner.spr_load_file(path, slot); }
    void spr_load_anim_file(RtString const& path, int32_t slot, int32_t fw, int32_t fh) override
    {
        m_inner.spr_load_anim_file(path, slot, fw, fh);
    }
    int32_t spr_grab(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        return m_inner.spr_grab(slot, x, y, w, h);
    }
    void gfx_load_background_file(RtString const& path) override;
    void gfx_drop_background() override;
    void spr_draw(int32_t slot, int32_t x, int32_t y) override { m_inner.spr_draw(slot, x, y); }
    void spr_draw_anim(int32_t slot, int32_t frame, int32_t x, int32_t y) override
    {
        m_inner.spr_draw_anim(slot, frame, x, y);
    }
    void gfx_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) override
    {
        m_inner.gfx_fill_rect(x, y, w, h, colour);
    }
    void gfx_set_alpha_mode(float a) override { m_inner.gfx_set_alpha_mode(a); }
    void fnt_print(RtString const& text, float x, float y) override;
    int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by) override
    {
        return m_inner.spr_collide(a, ax, ay, b, bx, by);
    }
    void snd_load_sample(RtString const& path, int32_t slot, int32_t count) override
    {
        m_inner.snd_load_sample(path, slot, count);
    }
    int32_t snd_play_sample(int32_t slot, float pan, float volume) override;
    int32_t snd_sample_playing(int32_t handle) override { return m_inner.snd_sample_playing(handle); }
    void snd_play_music(RtString const& path, int32_t loop) override;
    void snd_music_volume(float volume) override { m_inner.snd_music_volume(volume); }
    int32_t inp_key_down(int32_t key) override { return m_inner.inp_key_down(key); }
    void sys_busy_wait_ms(float ms) override;
    void app_present_frame() override;

private:
    GameIo& m_inner;
    GameGlobals const& m_globals;
    std::FILE* m_out;
    uint32_t (*m_frame_number)();
    uint32_t m_presents = 0;
};

// Writes the frame line for frame `n`.
void game_trace_frame_line(std::FILE* out, uint32_t n, GameGlobals const& g);
