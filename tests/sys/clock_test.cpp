// The clock under the virtual time source: stamps, elapsed time, busy wait.
#include "platform/host/instruments.h"
#include "sys/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Chosen before anything reads the clock.
struct UseVirtualClock {
    // Construction happens during static initialisation, before main and before any test reads the
    // clock, so the virtual source is chosen in time; the overwrite flag 1 replaces any
    // SORVEL_CLOCK value the run's environment brings.
    UseVirtualClock() { setenv("SORVEL_CLOCK", "virtual", 1); }
} const use_virtual_clock;

// Frame times are compared with exact float equality, so the result must be the stamp difference
// narrowed to float. The last case computes 1000/60 in double and narrows it the same way.
TEST(Clock, FrameTimeIsTheStampDifferenceOrOne)
{
    ASSERT_TRUE(host_clock_is_virtual());
    struct Case {
        double previous, current;
        float expected;
    } const cases[] = {
        { 100.0, 100.0, 1.0f }, // two presents within one tick
        { 100.0, 116.5, 16.5f },
        { 100.0, 99.0, 1.0f }, // never 0 or negative
        { 0.0, 1000.0 / 60, static_cast<float>(1000.0 / 60) },
    };
    for (Case const& c : cases) {
        sys_clock.previous_frame = c.previous;
        sys_clock.current_frame = c.current;
        EXPECT_EQ(sys_get_frame_time(), c.expected);
    }
}

TEST(Clock, ElapsedCountsFromTheStartStamp)
{
    double now = sys_get_ticks();
    sys_clock.start = now;
    EXPECT_EQ(sys_get_elapsed_ms(), 0.0f);
    // The virtual source moves only when told to, so elapsed time can be checked exactly at 250.
    host_virtual_advance(250.0);
    EXPECT_EQ(sys_get_ticks(), now + 250.0);
    EXPECT_EQ(sys_get_elapsed_ms(), 250.0f);
    sys_clock.start = now + 300.0; // a start after now reads negative
    EXPECT_EQ(sys_get_elapsed_ms(), -50.0f);
}

TEST(Clock, BusyWaitAdvancesExactlyAndReturnsAtOnce)
{
    // Zero and negative waits must leave the ticks untouched, and a 0.5 ms wait must keep its
    // fraction.
    sys_clock.start = sys_get_ticks();
    struct Case {
        float wait;
        float advance;
    } const cases[] = { { 0.0f, 0.0f }, { -5.0f, 0.0f }, { 40.0f, 40.0f }, { 1000.0f, 1000.0f }, { 0.5f, 0.5f } };
    for (Case const& c : cases) {
        double before = sys_get_ticks();
        sys_busy_wait_ms(c.wait);
        EXPECT_EQ(sys_get_ticks() - before, c.advance) << "wait " << c.wait;
    }
}

TEST(Clock, SleepAdvancesTheVirtualClock)
{
    double before = sys_get_ticks();
    // The test expects the sleep to advance the virtual ticks by exactly 1500.
    sys_sleep_ms(1500);
    EXPECT_EQ(sys_get_ticks() - before, 1500.0);
}

} // namespace
