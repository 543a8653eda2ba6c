// The host back end's table: complete, the Wiz's values, and the test
// instruments behind the clock and present slots.
#include "input/pointer_sampler.h"
#include "platform/host/instruments.h"
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HostTable, EverySlotIsFilledWithTheWizValues)
{
    PlatformOps const& ops = platform_ops();
    EXPECT_TRUE(platform_ops_complete(ops));
    EXPECT_STREQ(ops.pad_name, "WIZ");
    EXPECT_STREQ(ops.device_name(), "WIZ");
    EXPECT_EQ(ops.audio_format, AUDIO_S16LSB);
    EXPECT_EQ(ops.pointer_filter.jumps_to_accept, 9);
    EXPECT_EQ(ops.pointer_filter.history_to_average, 13);
    EXPECT_EQ(ops.pointer_filter.history_kept, 14);
}

TEST(HostTable, TheClockSlotsRunOnTheVirtualClockWhenItIsChosen)
{
    // Chosen before the clock is first read, as a test run chooses it.
    setenv("SORVEL_CLOCK", "virtual", 1);
    ASSERT_TRUE(host_clock_is_virtual());
    PlatformOps const& ops = platform_ops();
    double const start = ops.clock_ticks();
    ops.clock_sleep(250);
    EXPECT_EQ(ops.clock_ticks(), start + 250.0);
    ops.clock_spin(0.0);  // a spin always moves on, so a busy wait ends
    EXPECT_GT(ops.clock_ticks(), start + 250.0);
    double now = 0.0;
    double const due = ops.clock_ticks() + 16.0;
    ASSERT_TRUE(ops.wait_for_frame(due, now));
    EXPECT_EQ(now, due);
}

} // namespace
