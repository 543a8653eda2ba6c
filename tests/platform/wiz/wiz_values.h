// What both Wiz back ends' tables hold alike.
#pragma once

#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Takes the table to check; EXPECT_ rather than ASSERT_ lets one run report every mismatching
// slot, not only the first.
inline void expect_complete_wiz_table(PlatformOps const& ops)
{
    EXPECT_TRUE(platform_ops_complete(ops));
    EXPECT_STREQ(ops.pad_name, "WIZ");
    EXPECT_STREQ(ops.device_name(), "WIZ");
    EXPECT_EQ(ops.audio_format, AUDIO_S16LSB);
    EXPECT_EQ(ops.pointer_filter.jumps_to_accept, 9);
    EXPECT_EQ(ops.pointer_filter.history_to_average, 13);
    EXPECT_EQ(ops.pointer_filter.history_kept, 14);
}
