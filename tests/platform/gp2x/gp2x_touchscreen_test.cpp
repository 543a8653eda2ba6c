// Touchscreen samples and calibration: the device and "/etc/pointercal"
// under the device root.
#include "platform/gp2x/touchscreen.h"

#include "gp2x_test_support.h"

#include "input/gpio_pad.h"
#include "tests/support/deadline.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string sample(uint16_t pressure, uint16_t x, uint16_t y)
{
    TouchSample s {};
    s.pressure = pressure;
    s.raw_x = x;
    s.raw_y = y;
    return std::string(reinterpret_cast<char const*>(&s), sizeof s);
}

class Touchscreen : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        Console::SetUp();
        mkdir(root.file("dev/touchscreen").c_str(), 0700);
        plat_pointer_cal = plat_builtin_pointer_cal;
    }
    void TearDown() override
    {
        plat_pointer_cal = plat_builtin_pointer_cal;
        Console::TearDown();
    }

    void write_samples(std::string const& bytes) { write_file(root.file("dev/touchscreen/wm97xx"), bytes); }

    PointerCal loaded(std::string const* text)
    {
        std::remove(root.file("etc/pointercal").c_str());
        if (text)
            write_file(root.file("etc/pointercal"), *text);
        PointerCal cal = plat_builtin_pointer_cal;
        plat_pointercal_load(cal);
        return cal;
    }
};

void expect_cal(PointerCal const& cal, std::array<int32_t, 7> const& a, char const* what)
{
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cal.a[i], a[i]) << what << ": a" << i;
}

TEST_F(Touchscreen, BuiltInCalibrationMapsRawSamplesToTheScreen)
{
    int32_t x = 0, y = 0;
    TouchSample s {};
    s.raw_x = 3650;
    s.raw_y = 100;
    plat_touch_position(plat_builtin_pointer_cal, s, x, y);
    EXPECT_EQ(x, 322); // (6203 * 3650 - 1501397) >> 16: right of the screen
    EXPECT_EQ(y, 239); // (-4200 * 100 + 16132680) >> 16
    s.raw_x = 200;
    s.raw_y = 3800;
    plat_touch_position(plat_builtin_pointer_cal, s, x, y);
    EXPECT_EQ(x, -4); // the shift keeps the sign
    EXPECT_EQ(y, 2);
    // Products wrap at 32 bits as the console's do.
    PointerCal big = { { 0x10000, 0, 0x7FFF0000, 0, 0, 0, 0 } };
    s.raw_x = 0x10;
    plat_touch_position(big, s, x, y);
    EXPECT_EQ(x, static_cast<int32_t>(0x800F0000u) >> 16);
}

TEST_F(Touchscreen, SamplesAreReadFromTheDeviceUntilItRunsDry)
{
    EXPECT_EQ(plat_touchscreen_open(), -1) << "no device under the root";
    write_samples(sample(35000, 1000, 1000) + sample(35001, 1000, 2000) + sample(40000, 1, 2).substr(0, 6)
                  + sample(40000, 1, 2).substr(0, 5));
    int fd = plat_touchscreen_open();
    ASSERT_GE(fd, 0);
    int32_t x = -1, y = -1;
    EXPECT_EQ(plat_touch_read(fd, x, y), TouchRead::released);
    EXPECT_EQ(plat_touch_read(fd, x, y), TouchRead::touched);
    EXPECT_EQ(x, (6203 * 1000 - 1501397) >> 16);
    EXPECT_EQ(y, (-4200 * 2000 + 16132680) >> 16);
    // A short read of at least pressure, x and y still counts...
    EXPECT_EQ(plat_touch_read(fd, x, y), TouchRead::touched);
    EXPECT_EQ(x, (6203 * 1 - 1501397) >> 16);
    // ...the rest of the file, 5 bytes, does not; then the end.
    EXPECT_EQ(plat_touch_read(fd, x, y), TouchRead::failed);
    EXPECT_EQ(plat_touch_read(fd, x, y), TouchRead::failed);
    ::close(fd);
}

TEST_F(Touchscreen, CalibrationFileGivesSevenBlankSeparatedNumbers)
{
    std::array<int32_t, 7> const builtin = { 6203, 0, -1501397, 0, -4200, 16132680, 65536 };
    expect_cal(loaded(nullptr), builtin, "no file");
    std::string const same = "6203 0 -1501397 0 -4200 16132680 65536";
    expect_cal(loaded(&same), builtin, "the built-in numbers");
    std::string const other = "  100  -2   3 4x 5 6 7 8\n";
    expect_cal(loaded(&other), { 100, -2, 3, 4, 5, 6, 7 }, "extra blanks and words");
    // Line ends do not split: one word, the number it begins with.
    std::string const lines = "100\n200\n300\n400\n500\n600\n700\n";
    expect_cal(loaded(&lines), { 100, 0, -1501397, 0, -4200, 16132680, 65536 }, "lines");
    std::string const three = "1 2 3";
    expect_cal(loaded(&three), { 1, 2, 3, 0, -4200, 16132680, 65536 }, "three numbers");
    std::string const words = "abc 5";
    expect_cal(loaded(&words), { 0, 5, -1501397, 0, -4200, 16132680, 65536 }, "a word that is no number");
    // Only the first 200 bytes count: the seventh number lies beyond them.
    std::string const padded = "1 2 3 4 5 6" + std::string(200, ' ') + "7";
    expect_cal(loaded(&padded), { 1, 2, 3, 4, 5, 6, 65536 }, "200 bytes");
}

// A FIFO without a writer would hold an ordinary open for ever: in place of
// the calibration or of the device it counts as missing.
TEST_F(Touchscreen, FifosCountAsMissing)
{
    Deadline deadline(10);
    ASSERT_EQ(mkfifo(root.file("etc/pointercal").c_str(), 0600), 0);
    PointerCal cal = { { 1, 2, 3, 4, 5, 6, 7 } };
    plat_pointercal_load(cal);
    expect_cal(cal, { 1, 2, 3, 4, 5, 6, 7 }, "a FIFO as the calibration");

    write_samples("");
    GpioPad pad;
    testing::internal::CaptureStdout();
    plat_gp2x_input_open(pad);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GE(pad.pointer_source, 0) << "an F200 with the built-in calibration";
    expect_cal(plat_pointer_cal, { 6203, 0, -1501397, 0, -4200, 16132680, 65536 }, "after the open");
    plat_gp2x_input_close(pad);

    std::string const device = root.file("dev/touchscreen/wm97xx");
    std::remove(device.c_str());
    ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
    EXPECT_EQ(plat_touchscreen_open(), -1);
    testing::internal::CaptureStdout();
    plat_gp2x_input_open(pad);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "touchscreen device not present\n");
    EXPECT_EQ(pad.pointer_source, -1);
    plat_gp2x_input_close(pad);
}

} // namespace
