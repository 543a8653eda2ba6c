// The pointer filter: samples are taken at most every 6 ms, a fresh press is
// filled to a full history at once, small moves are smoothed by a weighted
// mean of the recent samples and a run of far samples is taken over at once.
// The sampler's state lives for the whole program; the pad's position and
// last reported position live in the GpioPad.
#pragma once

#include "input/gpio_pad.h"
#include "platform/platform.h"

#include <cstdint>

// The Wiz's mouse: a run of far samples is taken over at its 9th sample, the
// first mean needs 13 samples and the newest 14 are kept. The F100/F200's
// touchscreen: at the 4th, from 4, and 6 kept.
inline constexpr PointerFilter pointer_filter_wiz { 9, 13, 14 };
inline constexpr PointerFilter pointer_filter_touchscreen { 4, 4, 6 };

class PointerSampler {
public:
    static constexpr int history_room = 16;
    static constexpr int32_t sample_period_ms = 6;

    // Reads the pointer once: position into x, y; button mask as the result
    // (bit 0 = pressed), or pointer_read_failed.
    using Reader = int32_t (*)(void* context, int32_t& x, int32_t& y);

    // One read of the pointer at time now_ms (a clock that never goes back).
    // The reader is called until the sample settles: as many times as the
    // first mean needs after a press, once while the pointer stays pressed.
    // A failed read ends the call with 0 and keeps the last result.
    int32_t sample(GpioPad& pad, PointerState& out, uint32_t now_ms, Reader read, void* context,
                   PointerFilter const& filter = pointer_filter_wiz);

    int32_t history_count() const { return m_history_count; }

private:
    struct Point {
        int32_t x;
        int32_t y;
    };

    void append_history(Point p);

    bool m_sampled = false; // the first call is always due
    uint32_t m_next_sample_time = 0;
    PointerState m_last;
    Point m_history[history_room] = {};
    int32_t m_history_count = 0;
    Point m_jumps[history_room] = {};
};

// The program's one sampler, shared by every caller of GpioPad::read_pointer.
PointerSampler& inp_pointer_sampler();
