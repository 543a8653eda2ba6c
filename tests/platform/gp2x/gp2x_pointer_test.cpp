// The touchscreen behind the pad's pointer filter, on the virtual clock: a
// program of its own, since the clock is chosen once per process.
#include "input/gpio_pad.h"
#include "platform/host/instruments.h"
#include "platform/platform.h"

#include "gp2x_test_support.h"

#include <cstring>

namespace {

std::string sample(uint16_t pressure, uint16_t x, uint16_t y)
{
    std::string s(16, '\0');
    uint16_t const fields[3] = { pressure, x, y };
    std::memcpy(s.data(), fields, sizeof fields);
    return s;
}

class Gp2xPointer : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        setenv("SORVEL_CLOCK", "virtual", 1);
        Console::SetUp();
        mkdir(root.file("dev/touchscreen").c_str(), 0700);
    }
    void TearDown() override
    {
        platform_ops().pad_close(pad);
        Console::TearDown();
    }

    GpioPad pad;
};

// Samples with the calibration "65536 0 0 0 65536 0", which maps a raw
// sample to the pixel of the same numbers.
TEST_F(Gp2xPointer, TouchscreenSamplesReachThePadThroughTheFourSampleFilter)
{
    ASSERT_TRUE(host_clock_is_virtual()) << "the clock was read before this test chose it";
    write_file(root.file("etc/pointercal"), "65536 0 0 0 65536 0");
    write_file(root.file("dev/touchscreen/wm97xx"),
               sample(40000, 200, 100) + sample(40000, 202, 100) + sample(40000, 204, 100)
                   + sample(40000, 206, 100) // a touch far from (100, 100)
                   + sample(40000, 205, 100) // close to the reported position
                   + sample(35000, 0, 0)     // released
                   + sample(40000, 211, 108) + sample(40000, 213, 108) + sample(40000, 215, 108)
                   + sample(40000, 217, 108).substr(0, 5)); // a read that comes short
    platform_ops().pad_open(pad);
    PointerState out;

    // The first report is the mean of the four samples, newest weighing 8:
    // (206 * 8 + 204 * 7 + 202 * 6 + 200 * 5) / 26 = 203.4.
    EXPECT_EQ(pad.read_pointer(out), 1);
    EXPECT_EQ(out.pressed, 1);
    EXPECT_EQ(pad.x, 203);
    EXPECT_EQ(pad.y, 100);
    EXPECT_EQ(out.dx, 203);
    EXPECT_EQ(out.dy, 100);

    // Within 6 ms the same result, no sample read.
    host_virtual_advance(5);
    PointerState again;
    EXPECT_EQ(pad.read_pointer(again), 1);
    EXPECT_EQ(std::memcmp(&again, &out, sizeof out), 0);

    // (205 * 8 + 206 * 7 + 204 * 6 + 202 * 5 + 200 * 4) / 30 = 203.9.
    host_virtual_advance(1);
    EXPECT_EQ(pad.read_pointer(out), 1);
    EXPECT_EQ(pad.x, 203);
    EXPECT_EQ(out.dx, 0);

    host_virtual_advance(6);
    EXPECT_EQ(pad.read_pointer(out), 1);
    EXPECT_EQ(out.pressed, 0);

    // The next touch is near: three samples reach no mean, the fourth read
    // comes short: 0, and the last result stays.
    host_virtual_advance(6);
    EXPECT_EQ(pad.read_pointer(out), 0);
    EXPECT_EQ(out.pressed, 0);
    EXPECT_EQ(pad.x, 203);
}

// Six samples kept, then a run of far ones: each enters the history until the
// fourth takes it over, so it holds up to nine positions on the way; the
// report is the mean of the run alone.
TEST_F(Gp2xPointer, ARunOfFarSamplesAfterAFullHistoryReportsTheRunAlone)
{
    ASSERT_TRUE(host_clock_is_virtual()) << "the clock was read before this test chose it";
    write_file(root.file("etc/pointercal"), "65536 0 0 0 65536 0");
    write_file(root.file("dev/touchscreen/wm97xx"),
               sample(35000, 0, 0) // released
                   + sample(40000, 50, 50) + sample(40000, 51, 50) + sample(40000, 52, 50)
                   + sample(40000, 53, 50)                                                 // a touch: 4 in the history
                   + sample(40000, 52, 50) + sample(40000, 53, 50) + sample(40000, 54, 50) // 5, 6, 6 kept
                   + sample(40000, 300, 200) + sample(40000, 302, 200) + sample(40000, 304, 200)
                   + sample(40000, 306, 200)); // far away
    platform_ops().pad_open(pad);
    PointerState out;
    for (int call = 0; call < 5; ++call) {
        host_virtual_advance(6);
        ASSERT_EQ(pad.read_pointer(out), 1) << call;
    }
    // (53 * 8 + 52 * 7 + 51 * 6 + 50 * 5) / 26 = 51.7 was the first report;
    // the near samples moved it little.
    EXPECT_EQ(pad.y, 50);
    host_virtual_advance(6);
    ASSERT_EQ(pad.read_pointer(out), 1);
    // (306 * 8 + 304 * 7 + 302 * 6 + 300 * 5) / 26 = 303.4.
    EXPECT_EQ(pad.x, 303);
    EXPECT_EQ(pad.y, 200);
    EXPECT_EQ(out.pressed, 1);
}

} // namespace
