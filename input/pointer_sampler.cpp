// The pointer filter.
#include "input/pointer_sampler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by the age of a history entry (0 = newest).
constexpr int32_t weights[25] = { 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

// Fixed bounds, not the screen size: the pointer device covers 320 x 240.
constexpr int32_t pointer_width = 320;
constexpr int32_t pointer_height = 240;
constexpr int32_t jump_distance = 15;

bool is_jump(int32_t sx, int32_t sy, GpioPad const& pad)
{
    // 64-bit: the pad's position is whatever the program last set.
    int64_t dx = int64_t { sx } - pad.x;
    int64_t dy = int64_t { sy } - pad.y;
    return dx < -jump_distance || dx > jump_distance || dy < -jump_distance || dy > jump_distance;
}

} // namespace

void PointerSampler::append_history(Point p)
{
    // Before a run of far samples is accepted each of them also enters the
    // history, on top of up to 14 entries from earlier calls; the oldest
    // entry makes room. The accepted run replaces the history anyway.
    if (m_history_count == history_room) {
        std::memmove(m_history, m_history + 1, sizeof(Point) * (history_room - 1));
        --m_history_count;
    }
    m_history[m_history_count++] = p;
}

int32_t PointerSampler::sample(GpioPad& pad, PointerState& out, uint32_t now_ms, Reader read, void* context,
                               PointerFilter const& filter)
{
    // The history's room bounds what a filter may keep.
    int32_t const jumps_to_accept = filter.jumps_to_accept;
    int32_t const history_to_average = std::min(filter.history_to_average, history_room);
    int32_t const history_kept = std::min(filter.history_kept, history_room);
    out = m_last;
    // Compared as a difference, so the clock's wrap after 49 days is harmless.
    if (m_sampled && static_cast<int32_t>(now_ms - m_next_sample_time) < 0)
        return 1;
    m_sampled = true;
    m_next_sample_time = now_ms + sample_period_ms;
    out.pressed = 0;
    out.button2 = 0;
    out.button3 = 0;
    out.wheel = 0;
    if (pad.pointer_source < 0) {
        out = PointerState {};
        return 0;
    }

    int32_t jump_count = 0;
    for (;;) {
        int32_t mx = 0;
        int32_t my = 0;
        int32_t const buttons = read(context, mx, my);
        if (buttons == pointer_read_failed)
            return 0;
        bool pressed = (buttons & 1) != 0;
        // A negative coordinate becomes a large one and falls out of bounds.
        int32_t sx = static_cast<uint16_t>(mx);
        int32_t sy = static_cast<uint16_t>(my);
        if (!pressed) {
            m_history_count = 0;
            out.pressed = 0;
            m_last = out;
            return 1;
        }
        if (sx >= pointer_width || sy >= pointer_height) {
            out = m_last;
            return 1;
        }
        append_history({ sx, sy });
        if (is_jump(sx, sy, pad)) {
            // Once accepted, every further jump sets the history to the run,
            // and the run ends in a mean when it holds history_to_average
            // samples (at most the room), so it never outgrows its array;
            // the test only guards that.
            if (jump_count < history_room)
                m_jumps[jump_count++] = { sx, sy };
            if (jump_count < jumps_to_accept)
                continue;
            std::memcpy(m_history, m_jumps, sizeof(Point) * jump_count);
            m_history_count = jump_count;
            pad.x = sx;
            pad.y = sy;
        }
        if (m_history_count < history_to_average)
            continue;
        if (m_history_count > history_kept) {
            // Keep the newest 14. Only a run of unaccepted far samples can
            // leave more than one entry to drop.
            int32_t drop = m_history_count - history_kept;
            std::memmove(m_history, m_history + drop, sizeof(Point) * history_kept);
            m_history_count = history_kept;
        }

        int32_t n = m_history_count;
        int32_t sum_x = 0;
        int32_t sum_y = 0;
        int32_t sum_w = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t w = weights[n - 1 - i];
            sum_x += w * m_history[i].x;
            sum_y += w * m_history[i].y;
            sum_w += w;
        }
        // 8 fractional bits; the values are small enough for int32.
        int32_t x = ((sum_x * 256) / sum_w) >> 8;
        int32_t y = ((sum_y * 256) / sum_w) >> 8;

        pad.x = x;
        pad.y = y;
        out.pressed = 1;
        out.dx = static_cast<int16_t>(x - pad.last_x);
        out.dy = static_cast<int16_t>(y - pad.last_y);
        pad.last_x = static_cast<int16_t>(x);
        pad.last_y = static_cast<int16_t>(y);
        pad.last_wheel = out.wheel;
        m_last = out;
        return 1;
    }
}

PointerSampler& inp_pointer_sampler()
{
    static PointerSampler sampler;
    return sampler;
}
