// The pointer filter against a small model of its rules, a few hand-worked
// cases, and the pointer commands on a scripted pointer.
#include "input/gpio_pad.h"
#include "input/pointer_sampler.h"
#include "platform/host/instruments.h"
#include "platform/host/pointer_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One raw pointer read; its coordinates may be negative or past the screen, which the filter must
// reject.
struct Sample {
    int32_t x;
    int32_t y;
    bool pressed;
};

// The rules written as plainly as possible: an unbounded history, the newest
// 14 kept for the mean.
struct Model {
    // The filtered position starts at 100, 100; MatchesTheModel compares it with pad.x and pad.y
    // after every call, and last_x, last_y are the base for dx and dy.
    int32_t x = 100, y = 100;
    int16_t last_x = 0, last_y = 0;
    int32_t pointer_source = 1;
    bool sampled = false;
    // The time from which the next sample is due; while sampled is false, the first call reads
    // whatever the time.
    uint32_t next = 0;
    PointerState last;
    std::vector<std::pair<int32_t, int32_t>> history;

    // The rate limit comes first: within 6 ms of the last due sample, the last result comes back
    // with 1 and nothing is read. Otherwise samples are read in a loop until one of them decides
    // the call.
    template<typename Next>
    int32_t read(uint32_t now, Next next_sample, PointerState& out)
    {
        out = last;
        // The difference is taken as signed so the clock can wrap: with next 4 and now 3 it is -1,
        // still early.
        if (sampled && static_cast<int32_t>(now - next) < 0)
            return 1;
        sampled = true;
        next = now + 6;
        // The buttons clear on every due sample, but dx and dy carry over from the last result.
        out.pressed = out.button2 = out.button3 = out.wheel = 0;
        // Without a source the zeros are never stored in last, so a call within 6 ms still returns
        // the older result.
        if (pointer_source < 0) {
            out = PointerState {};
            return 0;
        }
        std::vector<std::pair<int32_t, int32_t>> jumps;
        for (;;) {
            Sample s = next_sample();
            // Cast through uint16_t, a negative coordinate becomes a large one, so -1 fails the
            // bound below just as 320 does.
            int32_t sx = static_cast<uint16_t>(s.x), sy = static_cast<uint16_t>(s.y);
            // A release ends the call at once, empties the history and keeps the last dx and dy.
            if (!s.pressed) {
                history.clear();
                out.pressed = 0;
                last = out;
                return 1;
            }
            // Out of bounds while pressed, the last result comes back unchanged and nothing joins
            // the history, but the next due time has already moved on.
            if (sx >= 320 || sy >= 240) {
                out = last;
                return 1;
            }
            // Far samples are added too, so a near sample after a short run averages them in, as
            // the HistoryStaysInItsArrayDuringAJumpRun test works out.
            history.push_back({ sx, sy });
            // A sample more than 15 from the filtered position in either axis joins the jump run.
            // The ninth such sample makes the run the whole history and moves the position
            // straight to it.
            if (std::abs(sx - x) > 15 || std::abs(sy - y) > 15) {
                jumps.push_back({ sx, sy });
                if (jumps.size() <= 8)
                    continue;
                history = jumps;
                x = sx;
                y = sy;
            }
            // The mean waits for 13 samples, reading more within the same call; a far press
            // therefore reads 9 jump samples and then 4 more.
            if (history.size() <= 12)
                continue;
            while (history.size() > 14)
                history.erase(history.begin());
            int32_t n = static_cast<int32_t>(history.size()), sum_x = 0, sum_y = 0, sum_w = 0;
            for (int32_t i = 0; i < n; ++i) {
                int32_t age = n - 1 - i;
                // The newest sample weighs 8, the one before it 7, and so on down to 1 at age 7
                // and older; with 14 held, the weights sum to 36 + 6 = 42.
                int32_t w = age < 8 ? 8 - age : 1;
                sum_x += w * history[i].first;
                sum_y += w * history[i].second;
                sum_w += w;
            }
            x = sum_x * 256 / sum_w / 256; // all positive: the shift is a division
            y = sum_y * 256 / sum_w / 256;
            out.pressed = 1;
            // dx and dy are measured against the last reported position, then that position is
            // stored as int16_t.
            out.dx = static_cast<int16_t>(x - last_x);
            out.dy = static_cast<int16_t>(y - last_y);
            last_x = static_cast<int16_t>(x);
            last_y = static_cast<int16_t>(y);
            last = out;
            return 1;
        }
    }
};

// Feeds the sampler from a list and checks the history bound at every read.
struct Feed {
    // samples play back in order, sampler lets each read record the largest history_count it sees,
    // and reads counts the calls.
    std::vector<Sample> samples;
    size_t next = 0;
    PointerSampler const* sampler = nullptr;
    int32_t max_history = 0;
    int reads = 0;

    static int32_t read(void* context, int32_t& x, int32_t& y)
    {
        Feed& feed = *static_cast<Feed*>(context);
        // Checked before each read, so the history size is seen in the middle of a jump run, not
        // only at the end.
        if (feed.sampler && feed.sampler->history_count() > feed.max_history)
            feed.max_history = feed.sampler->history_count();
        // Past the end of the list the pointer holds still.
        Sample s = feed.samples.empty() ? Sample { 0, 0, false }
                                        : feed.samples[std::min(feed.next, feed.samples.size() - 1)];
        ++feed.next;
        ++feed.reads;
        x = s.x;
        y = s.y;
        return s.pressed ? 1 : 0;
    }
};

void expect_same(PointerState const& a, PointerState const& b)
{
    EXPECT_EQ(a.pressed, b.pressed);
    EXPECT_EQ(a.button2, b.button2);
    EXPECT_EQ(a.button3, b.button3);
    EXPECT_EQ(a.dx, b.dx);
    EXPECT_EQ(a.dy, b.dy);
    EXPECT_EQ(a.wheel, b.wheel);
}

GpioPad& opened(GpioPad& pad)
{
    pad.pointer_source = 1;
    return pad;
}

} // namespace

// From the start at 100, 100, the press at 10, 10 is far, so a jump run takes over; dx is measured
// from last_x 40, and dy from 0.
TEST(PointerFilter, PressAfterReleaseReportsThePositionAtOnce)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad).last_x = 40;
    Feed feed { { { 10, 10, true } } };
    PointerState out;
    EXPECT_EQ(sampler.sample(pad, out, 1000, Feed::read, &feed), 1);
    EXPECT_EQ(out.pressed, 1);
    EXPECT_EQ(pad.x, 10);
    EXPECT_EQ(pad.y, 10);
    EXPECT_EQ(out.dx, 10 - 40);
    EXPECT_EQ(out.dy, 10);
    // Nine jump samples take the run over, four more fill the history to 13.
    EXPECT_EQ(feed.reads, 13);
    EXPECT_EQ(sampler.history_count(), 13);
}

// 105, 95 lies within 15 of 100, 100 in both axes, so 13 plain samples fill the history and their
// mean is the sample itself.
TEST(PointerFilter, NearPressFillsTheHistoryWithoutAJumpRun)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 105, 95, true } } };
    PointerState out;
    sampler.sample(pad, out, 0, Feed::read, &feed);
    EXPECT_EQ(feed.reads, 13);
    EXPECT_EQ(pad.x, 105);
    EXPECT_EQ(pad.y, 95);
}

TEST(PointerFilter, SmallMovesAreFollowedGradually)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 100, 100, true } } };
    PointerState out;
    sampler.sample(pad, out, 0, Feed::read, &feed);
    sampler.sample(pad, out, 6, Feed::read, &feed); // 14 entries held now
    EXPECT_EQ(sampler.history_count(), 14);
    feed.samples = { { 110, 100, true } };
    feed.next = 0;
    sampler.sample(pad, out, 12, Feed::read, &feed);
    // The newest weighs 8 of 42: (100 * 42 + 10 * 8) * 256 / 42 >> 8 = 101.
    EXPECT_EQ(pad.x, 101);
    EXPECT_EQ(out.dx, 1);
    EXPECT_EQ(out.dy, 0);
    // Fourteen more due calls each add one 110, pushing out every 100, so the mean reaches 110.
    for (uint32_t t = 18; t < 18 + 6 * 14; t += 6)
        sampler.sample(pad, out, t, Feed::read, &feed);
    EXPECT_EQ(pad.x, 110);
}

TEST(PointerFilter, ReleaseKeepsTheLastMoveAndEmptiesTheHistory)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 50, 60, true } } };
    PointerState out;
    sampler.sample(pad, out, 0, Feed::read, &feed);
    feed.samples = { { 0, 0, false } };
    feed.next = 0;
    // The release reports pressed 0 with the dx and dy of the press: 50 and 60, measured from 0,
    // 0.
    EXPECT_EQ(sampler.sample(pad, out, 6, Feed::read, &feed), 1);
    EXPECT_EQ(out.pressed, 0);
    EXPECT_EQ(out.dx, 50);
    EXPECT_EQ(out.dy, 60);
    EXPECT_EQ(sampler.history_count(), 0);
    EXPECT_EQ(pad.x, 50);
}

TEST(PointerFilter, RateOutOfBoundsAndNoSource)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 50, 60, true } } };
    PointerState out;
    sampler.sample(pad, out, 100, Feed::read, &feed);
    int reads = feed.reads;
    // Within 6 ms: the last result, no read.
    out = PointerState {};
    EXPECT_EQ(sampler.sample(pad, out, 105, Feed::read, &feed), 1);
    EXPECT_EQ(feed.reads, reads);
    EXPECT_EQ(out.pressed, 1);
    EXPECT_EQ(out.dx, 50);

    // Pressed outside 0..319 x 0..239 (a negative coordinate reads as a large
    // one): the last result unchanged, pressed flag included.
    for (Sample s : { Sample { 320, 10, true }, Sample { 10, 240, true }, Sample { -1, 10, true } }) {
        feed.samples = { s };
        feed.next = 0;
        out = PointerState {};
        // The time grows with the read count and is always at least 6 ms past the last due sample,
        // so each of these calls reads.
        EXPECT_EQ(sampler.sample(pad, out, 106 + 6 * feed.reads, Feed::read, &feed), 1);
        EXPECT_EQ(out.pressed, 1);
        EXPECT_EQ(out.dx, 50);
        EXPECT_EQ(pad.x, 50);
    }

    // No pointer: 0 and zeros when a sample is due; the last result stays.
    pad.pointer_source = -1;
    EXPECT_EQ(sampler.sample(pad, out, 10000, Feed::read, &feed), 0);
    EXPECT_EQ(out.pressed, 0);
    EXPECT_EQ(out.dx, 0);
    // One millisecond later no sample is due, and since the no-source zeros were never stored, the
    // earlier pressed result returns.
    EXPECT_EQ(sampler.sample(pad, out, 10001, Feed::read, &feed), 1);
    EXPECT_EQ(out.pressed, 1);
}

TEST(PointerFilter, TheClockWrapsWithoutAFreeze)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 50, 60, true } } };
    PointerState out;
    sampler.sample(pad, out, 0xFFFFFFFEu, Feed::read, &feed);
    int reads = feed.reads;
    sampler.sample(pad, out, 3, Feed::read, &feed); // 5 ms later
    EXPECT_EQ(feed.reads, reads);
    sampler.sample(pad, out, 4, Feed::read, &feed); // 6 ms later
    EXPECT_EQ(feed.reads, reads + 1);
}

TEST(PointerFilter, HistoryStaysInItsArrayDuringAJumpRun)
{
    PointerSampler sampler;
    GpioPad pad;
    opened(pad);
    Feed feed { { { 100, 100, true } }, 0, &sampler };
    PointerState out;
    sampler.sample(pad, out, 0, Feed::read, &feed);
    sampler.sample(pad, out, 6, Feed::read, &feed);
    ASSERT_EQ(sampler.history_count(), 14);
    // Eight far samples, one short of a run, then one near sample: 23
    // samples would be held without a bound.
    feed.samples.assign(8, Sample { 200, 200, true });
    feed.samples.push_back({ 102, 100, true });
    feed.next = 0;
    feed.max_history = 0;
    sampler.sample(pad, out, 12, Feed::read, &feed);
    // The first call reads 13, the second 1, and the third the 8 far samples plus the near one.
    EXPECT_EQ(feed.reads, 13 + 1 + 9);
    EXPECT_LE(feed.max_history, PointerSampler::history_room);
    EXPECT_EQ(sampler.history_count(), 14);
    // The mean of the newest 14 (5 at 100, 8 at 200, then 102 for x), weights
    // 1 x 5, then 1, 2, ..., 7 for the far ones and 8 for the newest: 42.
    // x: (5 * 100 + 29 * 200 + 8 * 102) * 256 / 42 >> 8 = 169, y likewise 169.
    EXPECT_EQ(pad.x, 169);
    EXPECT_EQ(pad.y, 169);
}

TEST(PointerFilter, MatchesTheModel)
{
    std::mt19937 random(20261214);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        PointerSampler sampler;
        GpioPad pad;
        opened(pad);
        Model model;
        // A quarter of the runs start 256 ms before the wrap; 300 steps of up to 8 ms each can
        // carry them across zero.
        uint32_t now = random() % 4 == 0 ? 0xFFFFFF00u : 0u;
        int32_t mx = 100, my = 100;
        bool pressed = true;
        // For each sample, 3 in 100 toggle the press and 5 in 100 jump anywhere in -20..339 by
        // -20..259, out-of-bounds spots included. The rest step by -3..3 per axis.
        auto next_sample = [&] {
            // Mostly small moves, sometimes a jump, a release, a step outside.
            uint32_t r = random() % 100;
            if (r < 3)
                pressed = !pressed;
            else if (r < 8)
                mx = static_cast<int32_t>(random() % 360) - 20, my = static_cast<int32_t>(random() % 280) - 20;
            else
                mx += static_cast<int32_t>(random() % 7) - 3, my += static_cast<int32_t>(random() % 7) - 3;
            return Sample { mx, my, pressed };
        };
        for (int call = 0; call < 300; ++call) {
            now += random() % 9;
            // Both see the same samples: record the model's, replay them.
            Feed feed { {}, 0, &sampler };
            PointerState expected;
            int32_t model_result = model.read(
                now,
                [&] {
                    Sample s = next_sample();
                    feed.samples.push_back(s);
                    return s;
                },
                expected);
            PointerState out;
            int32_t result = sampler.sample(pad, out, now, Feed::read, &feed);
            ASSERT_EQ(result, model_result) << call;
            ASSERT_EQ(feed.reads, static_cast<int>(feed.samples.size())) << call;
            expect_same(out, expected);
            ASSERT_EQ(pad.x, model.x) << call;
            ASSERT_EQ(pad.y, model.y) << call;
            ASSERT_EQ(pad.last_x, model.last_x);
            ASSERT_EQ(pad.last_y, model.last_y);
            ASSERT_LE(feed.max_history, PointerSampler::history_room);
        }
    }
}

namespace {

// This clock is handed to the pointer code so the test sets the sample time itself.
uint32_t test_now = 0;
uint32_t test_clock()
{
    return test_now;
}

} // namespace

TEST(PointerCommands, ScriptedPointer)
{
    // The script has two lines keyed by presented-frame count: pressed at 30, 40 from the current
    // frame on, and released from the next.
    char path[] = "/tmp/sorvel-pointer-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    uint32_t base = host_frames_presented();
    std::string script = std::to_string(base) + " 30 40 1\n" + std::to_string(base + 1) + " 0 0 0\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    setenv("SORVEL_POINTER_SCRIPT", path, 1);
    pointer_device_select(PointerSource::script);
    pointer_clock_override(test_clock);

    GpioPad pad;
    inp_pad = &pad;
    int32_t x, y, b1, b2;
    // Before open there is no pointer: the stored position, clamped.
    inp_set_pointer(500, -3);
    test_now = 1000;
    inp_pointer_state(x, y, b1, b2);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b1, 0);
    EXPECT_EQ(pad.x, 319);
    EXPECT_EQ(pad.y, 0);
    // Steps of 10 ms keep each query past the 6 ms rate limit, so a new sample is due.
    test_now += 10;
    EXPECT_EQ(inp_pointer_query(3), 0);

    pad.open(0, 0);
    inp_set_pointer(100, 100);
    test_now += 10;
    EXPECT_EQ(inp_pointer_query(3), 1);
    EXPECT_EQ(inp_pointer_query(0), 30); // dx: from last x 0
    EXPECT_EQ(inp_pointer_query(1), 40);
    EXPECT_EQ(inp_pointer_query(2), 0);
    EXPECT_EQ(inp_pointer_query(4), 0);
    EXPECT_EQ(inp_pointer_query(9), 0);
    float fx, fy, fb1, fb2;
    inp_pointer_state_float(fx, fy, fb1, fb2);
    EXPECT_EQ(fx, 30.0f);
    EXPECT_EQ(fy, 40.0f);
    EXPECT_EQ(fb1, 1.0f);
    EXPECT_EQ(pad.pointer_pressed(), 1);

    uint16_t pixel = 0;
    // Presenting one frame moves the script on to its release line.
    host_frame_presented(&pixel, 1, 1, 1);
    test_now += 10;
    EXPECT_EQ(pad.pointer_pressed(), 0);
    inp_pointer_state(x, y, b1, b2);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(b1, 0);

    // The screen is the graphics context's once start-up names it.
    inp_set_screen_size_source([](int32_t& w, int32_t& h) { w = 20, h = 10; });
    inp_pointer_state(x, y, b1, b2);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, 9);
    inp_set_screen_size_source([](int32_t& w, int32_t& h) { w = 0, h = 0; });
    inp_pointer_state(x, y, b1, b2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    inp_set_screen_size_source(nullptr);

    inp_show_pointer(1.0f);
    EXPECT_EQ(pad.pointer_shown, 1);
    inp_show_pointer(0.0f);
    EXPECT_EQ(pad.pointer_shown, 0);

    // The global pad, clock, source and environment go back to their defaults for the tests that
    // follow.
    pad.close();
    inp_pad = nullptr;
    pointer_clock_override(nullptr);
    pointer_device_select(PointerSource::device);
    unsetenv("SORVEL_POINTER_SCRIPT");
    unlink(path);
}
