// The console back end's table, as shipped to the console: complete, the
// Wiz's values, the real device paths and the SD card. Nothing here runs a
// command, opens a device or starts the menu program.
#include "platform/platform.h"
#include "tests/platform/wiz/wiz_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleTable, EverySlotIsFilledWithTheWizValues)
{
    expect_complete_wiz_table(platform_ops());
}

TEST(ConsoleTable, DevicesAreTheConsolesOwnPaths)
{
    PlatformOps const& ops = platform_ops();
    char out[64];
    ASSERT_TRUE(ops.device_path("/dev/batt", out, sizeof out));
    EXPECT_EQ(std::string(out), "/dev/batt");
    char tiny[4];
    EXPECT_FALSE(ops.device_path("/dev/batt", tiny, sizeof tiny));
    EXPECT_EQ(std::string(tiny), "");
    EXPECT_EQ(std::string(ops.sd_card_dir()), "/mnt/sd/");
    EXPECT_EQ(ops.program_path(), nullptr);
    EXPECT_EQ(ops.debug_option(0), 0);
    EXPECT_EQ(ops.debug_option(1), 1);
}

} // namespace
