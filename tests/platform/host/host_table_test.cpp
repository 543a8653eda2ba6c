// The host back end's table: complete, the Wiz's values, and the virtual
// clock behind its clock slots.
#include "platform/host/instruments.h"
#include "platform/platform.h"
#include "tests/platform/wiz/wiz_values.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HostTable, EverySlotIsFilledWithTheWizValues)
{
    expect_complete_wiz_table(platform_ops());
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
    ops.clock_spin(0.0); // a spin always moves on, so a busy wait ends
    EXPECT_GT(ops.clock_ticks(), start + 250.0);
    double now = 0.0;
    double const due = ops.clock_ticks() + 16.0;
    ASSERT_TRUE(ops.wait_for_frame(due, now));
    EXPECT_EQ(now, due);
}

} // namespace
