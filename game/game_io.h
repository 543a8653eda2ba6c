// Everything the game asks of the engine, as one small interface. The game's
// screens call the engine commands through it by their own names, so the
// level rules, the menu and the main loop run unchanged against the engine
// (game_engine_io), against a recording fake in the tests, or under the
// per-frame trace (game_trace.h). Nothing here keeps game state.
#pragma once

#include <cstdint>

class RtString;

class GameIo {
public:
    virtual ~GameIo() = default;

    // Graphics set-up.
    virtual void gfx_limit_fps(float fps) = 0;
    virtual void gfx_set_screen(int32_t width, int32_t height, int32_t fullscreen) = 0;
    virtual void gfx_set_transparent_colour(int32_t colour) = 0;
    virtual void app_set_exit_combo(float on) = 0;

    // Pictures.
    virtual void spr_load_file(RtString const& path, int32_t slot) = 0;
    virtual void spr_load_anim_file(RtString const& path, int32_t slot, int32_t frame_width, int32_t frame_height) = 0;
    virtual int32_t spr_grab(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void gfx_load_background_file(RtString const& path) = 0;
    virtual void gfx_drop_background() = 0;

    // Drawing.
    virtual void spr_draw(int32_t slot, int32_t x, int32_t y) = 0;
    virtual void spr_draw_anim(int32_t slot, int32_t frame, int32_t x, int32_t y) = 0;
    virtual void gfx_fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) = 0;
    virtual void gfx_set_alpha_mode(float a) = 0;
    virtual void fnt_print(RtString const& text, float x, float y) = 0;

    // 1 when the opaque pixels of sprite a at (ax, ay) and sprite b at (bx, by) overlap.
    virtual int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by) = 0;

    // Sound.
    virtual void snd_load_sample(RtString const& path, int32_t slot, int32_t count) = 0;
    virtual int32_t snd_play_sample(int32_t slot, float pan, float volume) = 0;
    virtual int32_t snd_sample_playing(int32_t handle) = 0;
    virtual void snd_play_music(RtString const& path, int32_t loop) = 0;
    virtual void snd_music_volume(float volume) = 0;

    // Input and time.
    virtual int32_t inp_key_down(int32_t key) = 0;
    virtual void sys_busy_wait_ms(float ms) = 0;
    // Ends the frame; on the engine it may not return (quit, Esc, frame limit).
    virtual void app_present_frame() = 0;
};

// The engine's commands themselves.
GameIo& game_engine_io();

// The interface the screen operations use: the engine, or the engine under
// the per-frame trace when SORVEL_GAME_TRACE names a file (decided once).
GameIo& game_io();
