// The host stand-in layer: device root, journal, and the frame writers.
#include "platform/host/console.h"
#include "platform/host/instruments.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both checks pair a false return with an empty `out`, so a failed mapping leaves an empty string
// rather than leftover text.
TEST(DeviceRoot, MapsConsolePathsOnlyUnderASetRoot)
{
    char out[64];
    unsetenv("SORVEL_DEVICE_ROOT");
    // With no root set, no console path is mapped.
    EXPECT_FALSE(host_device_path("/dev/batt", out, sizeof out));
    EXPECT_STREQ(out, "");

    setenv("SORVEL_DEVICE_ROOT", "/tmp/fixture", 1);
    EXPECT_TRUE(host_device_path("/dev/batt", out, sizeof out));
    EXPECT_STREQ(out, "/tmp/fixture/dev/batt");
    EXPECT_TRUE(host_device_path("/etc/pointercal", out, sizeof out));
    EXPECT_STREQ(out, "/tmp/fixture/etc/pointercal");
    EXPECT_FALSE(host_device_path("dev/batt", out, sizeof out)); // only absolute console paths
    // "/tmp/fixture/dev/batt" needs 22 bytes with its terminator, more than these 16, so the
    // mapping fails and must leave an empty string.
    char tiny[16];
    EXPECT_FALSE(host_device_path("/dev/batt", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
    unsetenv("SORVEL_DEVICE_ROOT");
}

TEST(Journal, ConsoleCommandsAreWrittenNotRun)
{
    TempDir dir;
    std::string const path = dir.file("journal");
    setenv("SORVEL_JOURNAL", path.c_str(), 1);
    // Each console command is journalled as "shell " plus the command, and host_journal writes its
    // text as given, one line each in call order.
    host_console_command("clear");
    host_console_command("killall -9 gp2xmenu");
    host_journal("note");
    unsetenv("SORVEL_JOURNAL");
    host_console_command("sync"); // no journal named: nothing kept
    EXPECT_EQ(read_text(path), "shell clear\nshell killall -9 gp2xmenu\nnote\n");
}

// A 3 x 2 frame in a buffer of pitch 4; the fourth column must never be read.
std::vector<uint16_t> const frame = { 0xF800, 0x07E0, 0x001F, 0x1234, 0xFFFF, 0x0000, 0x8410, 0x4321 };

// FNV-1a of the bytes 00 F8 E0 07 1F 00 FF FF 00 00 10 84, worked out apart.
TEST(FrameWriters, TheFrameHashTakesTheVisiblePixelsOnly)
{
    EXPECT_EQ(host_frame_hash(frame.data(), 3, 2, 4), 0x99D85DF8EA60F691ull);
    // A 0 by 0 frame hashes no bytes, so the result is the hash's starting value.
    EXPECT_EQ(host_frame_hash(frame.data(), 0, 0, 4), 0xCBF29CE484222325ull);
    std::vector<uint16_t> changed = frame;
    changed[3] = 0; // outside the visible 3 columns
    EXPECT_EQ(host_frame_hash(changed.data(), 3, 2, 4), 0x99D85DF8EA60F691ull);
    // Index 5 is row 1, column 1 (4 + 1 with pitch 4), a visible pixel, so the hash must change.
    changed[5] = 1;
    EXPECT_NE(host_frame_hash(changed.data(), 3, 2, 4), 0x99D85DF8EA60F691ull);
}

TEST(FrameWriters, RawIsLittleEndianRowsWithoutPitchPadding)
{
    TempDir dir;
    std::string const path = dir.file("frame.rgb565");
    ASSERT_TRUE(host_write_frame_raw(path.c_str(), frame.data(), 3, 2, 4));
    std::string bytes = read_text(path);
    // Each visible pixel is written low byte first, e.g. 0xF800 as 00 F8; 0x1234 and 0x4321 in the
    // fourth column are left out, giving 3 x 2 x 2 = 12 bytes.
    std::string expected("\x00\xF8\xE0\x07\x1F\x00\xFF\xFF\x00\x00\x10\x84", 12);
    EXPECT_EQ(bytes, expected);
    // A file in a directory that does not exist cannot be created, and the writer must report
    // false.
    EXPECT_FALSE(host_write_frame_raw(dir.file("no-such-dir/x.rgb565").c_str(), frame.data(), 3, 2, 4));
}

TEST(FrameWriters, PngHoldsEachChannelAtTheTopOfItsByte)
{
    TempDir dir;
    std::string const path = dir.file("frame.png");
    ASSERT_TRUE(host_write_frame_png(path.c_str(), frame.data(), 3, 2, 4));
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // Reading back as 8-bit RGB lets each 5- or 6-bit channel be checked at the top of its byte.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // 0xF800 has red 11111, which becomes 248 with the low three bits zero; 0x07E0's six green
    // bits give 252; 0x8410 sets only the top bit of each channel, giving 128, 128, 128.
    std::vector<uint8_t> const expected = {
        248, 0, 0, 0, 252, 0, 0, 0, 248, 248, 252, 248, 0, 0, 0, 128, 128, 128,
    };
    EXPECT_EQ(rgb, expected);
}

} // namespace
