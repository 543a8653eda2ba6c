// System information keys, the battery, the shell and standard input, with
// the console's devices laid out as fixture files under a device root.
#include "app/app.h"
#include "app/sys_commands.h"
#include "app/sys_info.h"
#include "core/rt_string.h"
#include "game/game.h"
#include "platform/host/console.h"
#include "platform/platform.h"
#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string query(char const* key)
{
    // The answer is copied by its length, so it needs no terminator and keeps any byte it holds.
    RtString answer = sys_query_info(RtString(key));
    return std::string(answer.data, answer.length);
}

// A private device root with /dev and /etc, removed afterwards.
class DeviceRoot : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the temporary directory could not be made.
        ASSERT_FALSE(root.empty());
        mkdir((root + "/dev").c_str(), 0700);
        // The platform's device paths resolve under this root, so each device is a file at root +
        // "/dev/...".
        setenv("SORVEL_DEVICE_ROOT", root.c_str(), 1);
    }
    void TearDown() override { unsetenv("SORVEL_DEVICE_ROOT"); }
    void put(char const* device, std::string const& bytes) { write_file(root + device, bytes); }
    void remove_device(char const* device) { std::remove((root + device).c_str()); }

    TempDir temp;
    // A reference into temp, declared after it so that temp is built first.
    std::string const& root = temp.path();
};

std::string raw16(uint16_t v)
{
    // Two bytes in host byte order, as a 16-bit read of the device returns them.
    return std::string(reinterpret_cast<char const*>(&v), 2);
}

// The empty key answers "GP2X". A key with the "GLEXT:" prefix answers "0" for any extension. Near
// misses such as "GLEXT" without the colon answer "NO_DATA".
TEST_F(DeviceRoot, FixedKeysAreCaseInsensitive)
{
    struct Case {
        char const* key;
        char const* answer;
    } const cases[] = {
        { "", "GP2X" },         { "DEVICE", "WIZ" },    { "device", "WIZ" },
        { "DeViCe", "WIZ" },    { "GLEXT:", "0" },      { "glext:GL_ARB_multitexture", "0" },
        { "GLEXT", "NO_DATA" }, { "GLEX:", "NO_DATA" }, { "DEVICES", "NO_DATA" },
        { "what", "NO_DATA" },  { "ID", "NO_DATA" }, // no drive fixture
    };
    for (Case const& c : cases)
        EXPECT_EQ(query(c.key), c.answer) << "key \"" << c.key << "\"";
}

TEST_F(DeviceRoot, BatteryFromDevBattAndFromTheAdc)
{
    struct Case {
        int raw;
        char const* answer;
    } const cases[]
        = { { 745, "100" }, { 746, "100" }, { 678, "0" }, { 679, "1" }, { 712, "50" }, { 0, "0" }, { 65535, "100" } };
    for (Case const& c : cases) {
        put("/dev/batt", raw16(static_cast<uint16_t>(c.raw)));
        EXPECT_EQ(query("battery"), c.answer) << "raw " << c.raw;
    }
    // An empty read counts as raw 0.
    put("/dev/batt", "");
    EXPECT_EQ(sys_battery_percent(), 0);

    remove_device("/dev/batt");
    struct Adc {
        uint16_t level;
        int32_t percent;
    } const adc[] = { { 0, 100 }, { 1, 67 }, { 2, 33 }, { 3, 0 }, { 9, 0 } };
    for (Adc const& a : adc) {
        // Four bytes, the level followed by a zero half-word.
        put("/dev/mmsp2adc", raw16(a.level) + raw16(0));
        EXPECT_EQ(sys_battery_percent(), a.percent) << "adc " << a.level;
    }
    put("/dev/mmsp2adc", raw16(1) + raw16(0));
    EXPECT_EQ(query("BATTERY"), "67");

    // Neither device: 0.
    remove_device("/dev/mmsp2adc");
    EXPECT_EQ(query("BATTERY"), "0");
}

// A FIFO without a writer in a device's place would hold an ordinary open
// for ever: each counts as a missing device.
TEST_F(DeviceRoot, FifosInPlaceOfTheDevicesCountAsMissing)
{
    Deadline deadline(10);
    // These FIFOs have no writer, so a blocking open on any of them would never return.
    for (char const* device : { "/dev/batt", "/dev/hda" })
        ASSERT_EQ(mkfifo((root + device).c_str(), 0600), 0) << device;
    put("/dev/mmsp2adc", raw16(1) + raw16(0));
    // The /dev/batt FIFO fails the kind check, so the battery is read from the ADC instead.
    EXPECT_EQ(query("BATTERY"), "67") << "the ADC, as without /dev/batt";
    remove_device("/dev/mmsp2adc");
    ASSERT_EQ(mkfifo((root + "/dev/mmsp2adc").c_str(), 0600), 0);
    // With the ADC a FIFO as well, no battery device counts as present, which gives 0.
    EXPECT_EQ(sys_battery_percent(), 0);
    // The /dev/hda FIFO is refused as a block device, so there is no drive identity.
    EXPECT_EQ(query("ID"), "NO_DATA");
}

TEST(Battery, WithoutDeviceRootNoDeviceIsOpened)
{
    // Without a device root, the expected answers are the ones given when neither device is there.
    unsetenv("SORVEL_DEVICE_ROOT");
    EXPECT_EQ(sys_battery_percent(), 0);
    EXPECT_EQ(query("ID"), "NO_DATA");
}

TEST_F(DeviceRoot, IdIsTheTextAtByte40BoundedByTheBlock)
{
    std::string block(drive_identity_size, '\0');
    // The serial text starts at byte 40, and the zero bytes after it end the answer.
    block.replace(40, 8, "WZ123456");
    put("/dev/hda", block);
    EXPECT_EQ(query("id"), "WZ123456");

    // No NUL anywhere after byte 40: the text ends with the block.
    std::string full(drive_identity_size, 'Q');
    put("/dev/hda", full + "PAST-THE-BLOCK");
    // Bytes past the block are not read, so the answer is the block's last drive_identity_size -
    // 40 bytes.
    EXPECT_EQ(query("ID"), std::string(drive_identity_size - 40, 'Q'));

    // A request that cannot fill the block fails.
    put("/dev/hda", full.substr(0, 100));
    EXPECT_EQ(query("ID"), "NO_DATA");
}

TEST(Time, FormatPadsEveryFieldButTheYear)
{
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 prints as "03".
    t.tm_year = 2009 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    char text[64];
    sys_format_time(t, text, sizeof text);
    EXPECT_STREQ(text, "2009-03-07 09:05:03");
    // A five-digit year prints whole: the year is neither padded nor cut.
    t.tm_year = 12345 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 10;
    sys_format_time(t, text, sizeof text);
    EXPECT_STREQ(text, "12345-12-31 23:59:10");
}

TEST(Time, KeyAnswersTheLocalTime)
{
    std::string t = query("time");
    // The year has at least four digits, and every other field has exactly two.
    EXPECT_TRUE(std::regex_match(t, std::regex(R"(\d{4,}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << t;
}

TEST(Compiled, KeyAnswersTheBuildStamp)
{
    // Before a game is handed over, the key answers empty text.
    EXPECT_EQ(query("COMPILED"), "") << "no game handed over yet";
    app_set_game(game_main, game_build_stamp);
    RtString stamp = game_build_stamp();
    std::string compiled = query("Compiled");
    EXPECT_EQ(compiled, std::string(stamp.data, stamp.length));
    // The stamp has a three-letter month, a day padded with a space, a four-digit year, a dash and
    // the time of day.
    EXPECT_TRUE(std::regex_match(compiled, std::regex(R"([A-Z][a-z]{2} [ 1-3]\d \d{4}-\d\d:\d\d:\d\d)"))) << compiled;
}

TEST(Shell, WaitRunsInForegroundAndReportsTheStatus)
{
    float out = -1.0f;
    RtString command("exit 3");
    EXPECT_EQ(sys_shell(command, 1.0f, out), 1.0f);
    // A wait status keeps the exit code in its second byte: 3 << 8 = 768.
    EXPECT_EQ(out, 768.0f); // the wait status of exit code 3
}

TEST(Shell, NoWaitAppendsTheBackgroundMarkToACopy)
{
    float out = -1.0f;
    RtString command("exit 3");
    EXPECT_EQ(sys_shell(command, 0.0f, out), 1.0f);
    // "exit 3 &" exits in a background shell: the shell itself returns 0.
    EXPECT_EQ(out, 0.0f);
    // Only a copy gets " &": the caller's text and length are unchanged.
    EXPECT_STREQ(command.data, "exit 3");
    EXPECT_EQ(command.length, 6u);
}

TEST(Stdin, LongLinesAreReadInPiecesOf4094)
{
    char path[] = "/tmp/sorvel-stdin-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The 5000-byte line is longer than one read of 4094 bytes, so it comes back in two pieces:
    // 4094 bytes and then 906.
    std::string line(5000, 'x');
    std::string data = line + "\nsecond\r\n";
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    // The real standard input is saved here and restored below. clearerr then drops the
    // end-of-file state the test left on stdin.
    int saved = dup(0);
    ASSERT_NE(std::freopen(path, "r", stdin), nullptr);
    EXPECT_EQ(sys_read_stdin_line().length, 4094u);
    EXPECT_EQ(sys_read_stdin_line().length, 5000u - 4094u); // the rest, its line feed dropped
    RtString second = sys_read_stdin_line();
    EXPECT_STREQ(second.data, "second\r"); // a carriage return stays
    // At the end of the file a read gives an empty line.
    EXPECT_EQ(sys_read_stdin_line().length, 0u);
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    std::remove(path);
}

TEST(RuntimeFlag, IsOneOrZero)
{
    // Any nonzero argument is stored and returned as 1.
    EXPECT_EQ(app_set_runtime_flag(5), 1);
    EXPECT_EQ(app_runtime_flag, 1);
    EXPECT_EQ(app_set_runtime_flag(0), 0);
    EXPECT_EQ(app_runtime_flag, 0);
}

TEST(Movie, PrintsTheUnsupportedLine)
{
    testing::internal::CaptureStdout();
    // Besides printing the line, the call returns 0.
    EXPECT_EQ(sys_movie_unsupported(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PLAYMOVIE + LOOPMOVIE only on Win32 so far...\n");
}

} // namespace
