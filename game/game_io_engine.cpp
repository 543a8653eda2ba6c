// The game's interface bound to the engine's commands, and the choice of the
// traced form for end-to-end tests.
#include "audio/sound.h"
#include "core/rt_string.h"
#include "game/game_globals.h"
#include "game/game_io.h"
#include "game/game_trace.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/font.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/context/sprite.h"
#include "input/gpio_pad.h"
#include "sys/clock.h"
#include "sys/frame.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Each method forwards to the engine command of the same name. The leading :: is needed because
// the member names hide the free functions, and without it each call would recurse into the member
// itself. The class holds no state.
class EngineIo final : public GameIo {
public:
    void gfx_limit_fps(float fps) override { ::gfx_limit_fps(fps); }
    void gfx_set_screen(int32_t w, int32_t h, int32_t full) override { ::gfx_set_screen(w, h, full); }
    void gfx_set_transparent_colour(int32_t c) override { ::gfx_set_transparent_colour(c); }
    void app_set_exit_combo(float on) override { ::app_set_exit_combo(on); }
    void spr_load_file(RtString const& path, int32_t slot) override { ::spr_load_file(path, slot); }
    void spr_load_anim_file(RtString const& path, int32_t slot, int32_t fw, int32_t fh) override
    {
        ::spr_load_anim_file(path, slot, fw, fh);
    }
    int32_t spr_grab(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        return ::spr_grab(slot, x, y, w, h);
    }
    void gfx_load_background_file(RtString const& path) override { ::gfx_load_background_file(path); }
    void gfx_drop_background() override { ::gfx_drop_background(); }
    void spr_draw(int32_t slot, int32_t x, int32_t y) override { ::spr_draw(slot, x, y); }
    void spr_draw_anim(int32_t slot, int32_t frame, int32_t x, int32_t y) override
    {
        ::spr_draw_anim(slot, frame, x, y);
    }
    void gfx_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) override
    {
        ::gfx_fill_rect(x, y, w, h, colour);
    }
    void gfx_set_alpha_mode(float a) override { ::gfx_set_alpha_mode(a); }
    void fnt_print(RtString const& text, float x, float y) override { ::fnt_print(text, x, y); }
    int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by) override
    {
        return ::spr_collide(a, ax, ay, b, bx, by);
    }
    void snd_load_sample(RtString const& path, int32_t slot, int32_t count) override
    {
        ::snd_load_sample(path, slot, count);
    }
    int32_t snd_play_sample(int32_t slot, float pan, float volume) override
    {
        return ::snd_play_sample(slot, pan, volume);
    }
    int32_t snd_sample_playing(int32_t handle) override { return ::snd_sample_playing(handle); }
    void snd_play_music(RtString const& path, int32_t loop) override { ::snd_play_music(path, loop); }
    void snd_music_volume(float volume) override { ::snd_music_volume(volume); }
    int32_t inp_key_down(int32_t key) override { return ::inp_key_down(key); }
    void sys_busy_wait_ms(float ms) override { ::sys_busy_wait_ms(ms); }
    void app_present_frame() override { ::app_present_frame(); }
};

// Numbers the frame that the next present will produce: the engine's count of presented frames
// plus one. It is passed to the traced interface as a function, so the number is read at each call
// rather than once.
uint32_t next_presented_frame()
{
    return gfx_frames_presented() + 1;
}

// An unset or empty variable, or a file that cannot be opened for writing, leaves the game on the
// plain engine commands. An open failure is only reported on stderr; the game still runs,
// untraced.
GameIo& choose_io()
{
    char const* path = std::getenv("SORVEL_GAME_TRACE");
    if (!path || !*path)
        return game_engine_io();
    std::FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "game trace: cannot write %s\n", path);
        return game_engine_io();
    }
    // Lives as long as the process; the program ends inside a present.
    static TracingIo traced(game_engine_io(), game_globals, out, next_presented_frame);
    return traced;
}

} // namespace

GameIo& game_engine_io()
{
    // Built on first use and shared by game_io and the traced wrapper.
    static EngineIo io;
    return io;
}

GameIo& game_io()
{
    // Initialised by the first call only, so the environment is read and the trace file opened
    // once. Later changes to SORVEL_GAME_TRACE have no effect.
    static GameIo& io = choose_io();
    return io;
}
