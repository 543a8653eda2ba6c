// The per-frame trace of the game (test-only; see game_trace.h).
#include "game/game_trace.h"

#include "core/rt_string.h"
#include "game/game_globals.h"

namespace {

// The runtime's number-to-text rule, so the trace reads as the game's texts do.
struct NumberText {
    // `string` is declared before `text`, so it is built first and `text` can point into its data.
    // That pointer is valid only while this object lives.
    explicit NumberText(float v)
        : string(RtString::from_float(v))
        , text(string.data)
    {
    }
    RtString string;
    char const* text;
};

} // namespace

// Writes "frame n" and then one " name=value" pair per table entry, in table order. Every value
// goes through the table as a float and is spelled by NumberText. The line ends with a newline.
void game_trace_frame_line(std::FILE* out, uint32_t n, GameGlobals const& g)
{
    struct Field {
        char const* name;
        float value;
    };
    Field const fields[] = {
        { "state", g.state },
        { "quit", g.quit },
        { "crashed", g.crashed },
        { "x", g.x },
        { "y", g.y },
        { "lives", g.lives },
        { "score", g.score },
        { "level", g.level },
        { "bonus", g.bonus_life_taken },
        { "mode", g.vertical_mode },
        { "level_time", g.level_time },
        { "total_time", g.total_time },
        { "explosion", g.explosion_frame },
        { "mover_a", g.mover_a },
        { "mover_b", g.mover_b },
        { "enemy_x", g.enemy_x },
        { "switch", g.switch_on },
        { "ring_a_y", g.ring_a_y },
        { "ring_b_y", g.ring_b_y },
        { "dashing", g.dashing },
        { "ring_passed", g.ring_passed },
    };
    std::fprintf(out, "frame %u", static_cast<unsigned>(n));
    for (Field const& f : fields)
        std::fprintf(out, " %s=%s", f.name, NumberText(f.value).text);
    std::fputc('\n', out);
}

void TracingIo::gfx_load_background_file(RtString const& path)
{
    // Each traced call writes its line before forwarding, so the line comes before whatever the
    // inner call does.
    std::fprintf(m_out, "background %s\n", path.data);
    m_inner.gfx_load_background_file(path);
}

void TracingIo::gfx_drop_background()
{
    std::fputs("background -\n", m_out);
    m_inner.gfx_drop_background();
}

void TracingIo::fnt_print(RtString const& text, float x, float y)
{
    std::fprintf(m_out, "text %s %s %s\n", NumberText(x).text, NumberText(y).text, text.data);
    m_inner.fnt_print(text, x, y);
}

int32_t TracingIo::snd_play_sample(int32_t slot, float pan, float volume)
{
    // Only the slot is written. Pan and volume are passed on untraced, and the inner call's handle
    // is returned unchanged.
    std::fprintf(m_out, "sample %d\n", static_cast<int>(slot));
    return m_inner.snd_play_sample(slot, pan, volume);
}

void TracingIo::snd_play_music(RtString const& path, int32_t loop)
{
    std::fprintf(m_out, "music %s\n", path.data);
    m_inner.snd_play_music(path, loop);
}

void TracingIo::sys_busy_wait_ms(float ms)
{
    std::fprintf(m_out, "wait %s\n", NumberText(ms).text);
    m_inner.sys_busy_wait_ms(ms);
}

void TracingIo::app_present_frame()
{
    // The count goes up before it is used, so without m_frame_number the first present is numbered
    // 1. It also counts when m_frame_number is set.
    ++m_presents;
    game_trace_frame_line(m_out, m_frame_number ? m_frame_number() : m_presents, m_globals);
    // The present may end the program; the line must already be out.
    std::fflush(m_out);
    m_inner.app_present_frame();
}
