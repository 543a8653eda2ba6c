// The F100/F200 back end's table on the emulated console: its values, the
// system-information keys "DEVICE" and "ID", the clock and the "sync" after
// writes.
#include "app/sys_info.h"
#include "core/rt_string.h"
#include "input/gpio_pad.h"
#include "platform/gp2x/blitter.h"
#include "platform/platform.h"

#include "gp2x_test_support.h"

#include <SDL.h>

#include <cstring>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Returns the data of sys_query_info's answer for key as a std::string. The DEVICE test shows that
// the key is matched regardless of case.
std::string query(char const* key)
{
    return sys_query_info(RtString::from_text(key)).data;
}

class Gp2xTable : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        Console::SetUp();
        mkdir(root.file("dev/touchscreen").c_str(), 0700);
        // inp_pad points at this fixture's pad only while a test runs; TearDown clears it before
        // pad is destroyed.
        inp_pad = &pad;
    }
    void TearDown() override
    {
        // Whatever pad_close prints is captured and dropped, keeping it out of the test output.
        testing::internal::CaptureStdout();
        platform_ops().pad_close(pad);
        testing::internal::GetCapturedStdout();
        inp_pad = nullptr;
        Console::TearDown();
    }

    // Opens the pad as start-up does; what it printed.
    std::string open_pad()
    {
        testing::internal::CaptureStdout();
        platform_ops().pad_open(pad);
        return testing::internal::GetCapturedStdout();
    }

    GpioPad pad;
};

TEST_F(Gp2xTable, EverySlotIsFilledWithTheF100Values)
{
    PlatformOps const& ops = platform_ops();
    // The whole table must pass platform_ops_complete before its single values are checked.
    EXPECT_TRUE(platform_ops_complete(ops));
    EXPECT_STREQ(ops.pad_name, "GP2X");
    EXPECT_EQ(ops.audio_format, AUDIO_U8);
    EXPECT_EQ(ops.pointer_filter.jumps_to_accept, 4);
    EXPECT_EQ(ops.pointer_filter.history_to_average, 4);
    EXPECT_EQ(ops.pointer_filter.history_kept, 6);
    EXPECT_FALSE(ops.poll_quit()) << "the console has no window to close";

    // sync_after_write issues a console command, which the journal set up by Console records as
    // "shell sync".
    ops.sync_after_write();
    EXPECT_EQ(journal(), "shell sync\n");
}

TEST_F(Gp2xTable, DeviceAnswersF200OnlyWithATouchscreen)
{
    // With no dev/touchscreen/wm97xx under the root, the open prints a notice and leaves
    // pointer_source at -1, and DEVICE answers F100.
    EXPECT_EQ(open_pad(), "touchscreen device not present\n");
    EXPECT_EQ(pad.pointer_source, -1);
    EXPECT_EQ(query("DEVICE"), "F100");
    EXPECT_EQ(query("device"), "F100");
    platform_ops().pad_close(pad);

    // An empty device file is enough for the open: nothing is printed, there is a pointer source,
    // and DEVICE turns to F200.
    write_file(root.file("dev/touchscreen/wm97xx"), "");
    EXPECT_EQ(open_pad(), "");
    EXPECT_GE(pad.pointer_source, 0);
    EXPECT_EQ(pad.pad_count, 1);
    EXPECT_EQ(query("DEVICE"), "F200");
    char name[8];
    pad.pad_name(name, 0);
    EXPECT_STREQ(name, "GP2X");

    // Closing sets pointer_source back to -1, and DEVICE follows within the same test.
    platform_ops().pad_close(pad);
    EXPECT_EQ(pad.pointer_source, -1);
    EXPECT_EQ(query("DEVICE"), "F100");
}

TEST_F(Gp2xTable, IdAnswersTheEepromsTextOrNoData)
{
    int fd = gp2x::open_physical_memory();
    gp2x::Mmsp2Regs* saved = plat_display.regs;
    // Same mapping as the I2C fixture, because ID reads the EEPROM through plat_display.regs; the
    // saved pointer is restored at the end.
    plat_display.regs = static_cast<gp2x::Mmsp2Regs*>(gp2x::map_physical(fd, 0xC0000000, 0x10000));
    EXPECT_EQ(query("ID"), "SORVEL-EMU-F200-00000042");
    mmsp2_emu::config().i2c_fault = mmsp2_emu::I2cFault::fail_after_bytes;
    mmsp2_emu::config().i2c_good_bytes = 10;
    // A partial read answers NO_DATA, not the ten bytes that arrived.
    EXPECT_EQ(query("ID"), "NO_DATA") << "ten bytes of 24";
    mmsp2_emu::config().i2c_fault = mmsp2_emu::I2cFault::never_done;
    EXPECT_EQ(query("ID"), "NO_DATA");
    plat_display.regs = saved;
    ::close(fd);
}

TEST_F(Gp2xTable, TheClockIsTheTimeOfDay)
{
    timeval before {}, after {};
    gettimeofday(&before, nullptr);
    double const ticks = platform_ops().clock_ticks();
    gettimeofday(&after, nullptr);
    // clock_ticks counts milliseconds since the epoch, so it must lie between the two gettimeofday
    // readings converted the same way, tv_sec * 1000 + tv_usec / 1000.
    EXPECT_GE(ticks, before.tv_sec * 1000.0 + before.tv_usec / 1000.0);
    EXPECT_LE(ticks, after.tv_sec * 1000.0 + after.tv_usec / 1000.0);
}

} // namespace
