// The pad on its host devices: the keyboard table, the frame-keyed script,
// the device file under the device root, and the commands on the one pad.
#include "core/rt_string.h"
#include "input/gpio_pad.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_device.h"
#include "platform/host/pad_script.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void advance_frames(uint32_t n)
{
    uint16_t pixel = 0;
    for (uint32_t i = 0; i < n; ++i)
        host_frame_presented(&pixel, 1, 1, 1);
}

// A pad opened on a script, installed as the one pad; restores everything.
class ScriptedPad : public testing::Test {
protected:
    // Lines of (frame since the open, word); the script names absolute frames.
    void open_with(std::vector<std::pair<uint32_t, char const*>> const& lines)
    {
        first_frame = host_frames_presented();
        std::string script_text;
        for (auto const& [frame, word] : lines)
            script_text += std::to_string(first_frame + frame) + " " + word + "\n";
        script_path = script_dir.file("pad.txt");
        write_file(script_path, script_text);
        setenv("SORVEL_PAD_SCRIPT", script_path.c_str(), 1);
        pad_device_select(PadSource::script);
        pad.open(0, 0);
        inp_pad = &pad;
    }
    // Moves to frame n of the script (frames presented since the open).
    void go_to_frame(uint32_t n) { advance_frames(first_frame + n - host_frames_presented()); }
    void TearDown() override
    {
        pad.close();
        inp_pad = nullptr;
        unsetenv("SORVEL_PAD_SCRIPT");
        pad_device_select(PadSource::keyboard);
    }

    GpioPad pad;
    TempDir script_dir;
    std::string script_path;
    uint32_t first_frame = 0;
};

} // namespace

TEST(PadKeyboard, InverseOfTheKeyTable)
{
    struct Case {
        std::vector<SDLKey> keys;
        uint32_t word;
    } const cases[] = {
        { {}, 0 },
        { { SDLK_UP }, pad_button::up },
        { { SDLK_DOWN }, pad_button::down },
        { { SDLK_LEFT }, pad_button::left },
        { { SDLK_RIGHT }, pad_button::right },
        { { SDLK_UP, SDLK_LEFT }, pad_button::up | pad_button::left },
        { { SDLK_KP7 }, pad_button::up_left },
        { { SDLK_KP9 }, pad_button::up_right },
        { { SDLK_KP1 }, pad_button::down_left },
        { { SDLK_KP3 }, pad_button::down_right },
        { { SDLK_RETURN }, pad_button::start },
        { { SDLK_KP_ENTER }, pad_button::start },
        { { SDLK_TAB }, pad_button::select },
        { { SDLK_LSHIFT }, pad_button::l },
        { { SDLK_RSHIFT }, pad_button::r },
        { { SDLK_a }, pad_button::a },
        { { SDLK_z }, pad_button::a },
        { { SDLK_x }, pad_button::b },
        { { SDLK_d }, pad_button::b },
        { { SDLK_s }, pad_button::x },
        { { SDLK_LCTRL }, pad_button::x },
        { { SDLK_w }, pad_button::y },
        { { SDLK_PAGEUP }, pad_button::vol_up },
        { { SDLK_PAGEDOWN }, pad_button::vol_down },
        { { SDLK_SPACE }, pad_button::stick },
        // Esc ends the program through the quit path, not as a button; Caps
        // Lock reads as held while the lock is on.
        { { SDLK_ESCAPE, SDLK_CAPSLOCK, SDLK_q }, 0 },
    };
    for (auto const& c : cases) {
        uint8_t keys[SDLK_LAST] = {};
        for (SDLKey k : c.keys)
            keys[k] = 1;
        EXPECT_EQ(pad_keyboard_word(keys, SDLK_LAST), c.word) << (c.keys.empty() ? -1 : c.keys[0]);
    }
    // A short key array (keypad not covered) reads only what it has.
    uint8_t keys[SDLK_LAST] = {};
    keys[SDLK_KP7] = 1;
    keys[SDLK_a] = 1;
    EXPECT_EQ(pad_keyboard_word(keys, SDLK_KP0), pad_button::a);
    EXPECT_EQ(pad_keyboard_word(nullptr, 0), 0u);
}

TEST(PadKeyboard, TheKeyboardSourceNeverFails)
{
    pad_device_select(PadSource::keyboard);
    GpioPad pad;
    testing::internal::CaptureStdout();
    pad.open(0, 0);
    pad.poll();
    pad.key_char();
    pad.close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pad.bits, 0u); // no key is held in a headless test
}

TEST(FrameScript, ValuesHoldUntilTheNextLine)
{
    FrameScript script;
    testing::internal::CaptureStderr();
    script.parse("# comment\n\n10 0x100\n  3 7\r\n20 junk\n15 -1\n10 5\n", 1);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("line 5"), std::string::npos) << errors;
    int64_t v = 0;
    std::pair<uint32_t, int64_t> const expected[]
        = { { 0, 0 }, { 2, 0 }, { 3, 7 }, { 9, 7 }, { 10, 5 }, { 14, 5 }, { 15, -1 }, { 1000000, -1 } };
    for (auto const& [frame, value] : expected) {
        script.values_at(frame, &v);
        EXPECT_EQ(v, value) << frame;
    }
}

TEST(FrameScript, ThreeColumns)
{
    FrameScript script;
    script.parse("0 10 20 1\n5 300 200 0\n7 1 2\n", 3); // the last line is short
    int64_t v[3];
    script.values_at(6, v);
    EXPECT_EQ(v[0], 300);
    EXPECT_EQ(v[1], 200);
    EXPECT_EQ(v[2], 0);
    script.values_at(100, v);
    EXPECT_EQ(v[0], 300);
    EXPECT_FALSE(script.load("/nonexistent/script", 3));
    EXPECT_TRUE(script.empty());
}

TEST_F(ScriptedPad, EveryReadWithinAFrameAgrees)
{
    testing::internal::CaptureStdout();
    open_with({ { 0, "0" }, { 2, "0x1000" }, { 4, "0" } });
    for (int i = 0; i < 3; ++i) {
        pad.poll();
        EXPECT_EQ(pad.bits, 0u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // only the device file reports faults
    go_to_frame(2);
    for (int i = 0; i < 3; ++i) {
        pad.poll();
        EXPECT_EQ(pad.bits, pad_button::a);
    }
    go_to_frame(3);
    pad.poll();
    EXPECT_EQ(pad.bits, pad_button::a);
    go_to_frame(4);
    pad.poll();
    EXPECT_EQ(pad.bits, 0u);
}

TEST_F(ScriptedPad, KeyCharGivesAHeldButtonOnce)
{
    open_with({ { 0, "0" }, { 1, "0x1000" }, { 4, "0x1400" }, { 5, "0" }, { 6, "0x1000" }, { 7, "0x2000" } });
    pad.key_char(); // the emulation's memory starts from a released pad
    go_to_frame(1);
    EXPECT_EQ(pad.key_char(), ',');
    EXPECT_EQ(pad.key_char(), 0);
    EXPECT_EQ(pad.any_key(), 0);
    go_to_frame(4); // A and L: no letter to raise, no change
    EXPECT_EQ(pad.key_char(), 0);
    go_to_frame(5); // all released
    EXPECT_EQ(pad.key_char(), 0);
    go_to_frame(6);
    EXPECT_EQ(pad.any_key(), 1);
    go_to_frame(7); // A to B without a release in between still changes
    EXPECT_EQ(pad.key_char(), ' ');
}

TEST_F(ScriptedPad, Commands)
{
    using namespace pad_button;
    open_with({ { 0, "0x10040" }, { 1, "0x30000" }, { 2, "0x81" }, { 3, "0x800" } });
    // Right and Vol+.
    EXPECT_EQ(inp_key_down(205), 1);
    EXPECT_EQ(inp_key_down(205 + 256), 1);
    EXPECT_EQ(inp_key_down(201), 1);
    EXPECT_EQ(inp_key_down(1), 0);
    EXPECT_EQ(inp_key_down(203), 0);
    EXPECT_EQ(inp_key_down(99), 0);
    EXPECT_FLOAT_EQ(inp_joy_axis_x(0), 1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(inp_joy_axis_rz(0), -1.0f / 32767.0f);
    EXPECT_EQ(inp_joy_axis_y(0), 0.0f);
    float x, y, b0, b1;
    inp_joy_state(x, y, b0, b1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(inp_joy_button(0, 8), 1); // Vol+
    EXPECT_EQ(inp_joy_button(0, 32), 0);
    EXPECT_EQ(inp_joy_button(0, -1), 0);
    EXPECT_EQ(inp_joy_button(0, 31), 0);
    EXPECT_EQ(inp_joy_hat_x(0), 0.0f); // the pad has no hat
    EXPECT_EQ(inp_joy_hat_y(0), 0.0f);
    EXPECT_EQ(inp_joy_count(), 1.0f);
    inp_joy_rumble(0, 1.0f, 100);

    go_to_frame(1); // both volume buttons: Esc
    EXPECT_EQ(inp_key_down(1), 1);
    EXPECT_EQ(inp_key_down(201), 1);
    EXPECT_EQ(inp_key_down(209), 1);

    go_to_frame(2); // up with up-right: straight up
    EXPECT_EQ(inp_key_down(200), 1);
    EXPECT_EQ(inp_key_down(205), 0);

    go_to_frame(3); // R
    inp_key_down(0);
    EXPECT_FLOAT_EQ(inp_joy_axis_rx(0), 1.0f / 32767.0f);
    EXPECT_EQ(inp_joy_button(0, 10), 1);

    EXPECT_STREQ(inp_joy_name(0).data, "WIZ");
    EXPECT_STREQ(inp_joy_name(1).data, "");
    EXPECT_STREQ(inp_joy_name(-1).data, "");
    EXPECT_STREQ(inp_joy_name(256).data, ""); // the whole index counts here
    char name[522];
    pad.pad_name(name, 0);
    EXPECT_STREQ(name, "WIZ");
    pad.pad_name(name, 1);
    EXPECT_STREQ(name, "");
    pad.pad_name(name, -1);
    EXPECT_STREQ(name, "");
}

TEST(PadDeviceFile, ReadsTheCurrentWordAndReportsFaults)
{
    TempDir temp;
    std::string const& root = temp.path();
    ASSERT_EQ(mkdir((root + "/dev").c_str(), 0755), 0);
    std::string gpio = root + "/dev/GPIO";
    uint32_t word = pad_button::start | pad_button::b;
    write_file(gpio, &word, 4);
    setenv("SORVEL_DEVICE_ROOT", root.c_str(), 1);
    pad_device_select(PadSource::device_file);

    GpioPad pad;
    testing::internal::CaptureStdout();
    pad.open(0, 0);
    EXPECT_GE(pad.fd, 0);
    pad.poll();
    EXPECT_EQ(pad.bits, word);
    pad.poll(); // the device keeps no position
    EXPECT_EQ(pad.bits, word);
    word = pad_button::stick;
    write_file(gpio, &word, 4);
    pad.poll();
    EXPECT_EQ(pad.bits, word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A short read keeps what was read.
    uint8_t two[2] = { 0x34, 0x12 };
    write_file(gpio, two, 2);
    testing::internal::CaptureStdout();
    pad.poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO READ ERROR\n");
    EXPECT_EQ(pad.bits & 0xFFFFu, 0x1234u);
    pad.close();
    EXPECT_EQ(pad.fd, -1);
    EXPECT_EQ(pad.pointer_source, -1);
    EXPECT_EQ(pad.pointer_shown, 1);

    // Missing: reported once without a line end; every read then fails and
    // all buttons read as released.
    unlink(gpio.c_str());
    GpioPad missing;
    missing.bits = 0xFFFF;
    testing::internal::CaptureStdout();
    missing.open(0, 0);
    missing.poll();
    EXPECT_EQ(missing.key_char(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO device not presentGPIO READ ERROR\nGPIO READ ERROR\n");
    EXPECT_EQ(missing.bits, 0u);
    EXPECT_EQ(missing.pad_count, 1);
    EXPECT_EQ(missing.fd, -1);
    EXPECT_EQ(missing.pointer_source, 1);
    missing.close();

    // Unreadable: a directory in its place, or a FIFO, which is no device
    // whether or not anything writes to it.
    ASSERT_EQ(mkdir(gpio.c_str(), 0755), 0);
    GpioPad unreadable;
    testing::internal::CaptureStdout();
    unreadable.open(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO device not present");
    rmdir(gpio.c_str());
    ASSERT_EQ(mkfifo(gpio.c_str(), 0600), 0);
    GpioPad fifo;
    testing::internal::CaptureStdout();
    fifo.open(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO device not present");
    EXPECT_EQ(fifo.fd, -1);
    unlink(gpio.c_str());

    // Without a device root no device exists.
    unsetenv("SORVEL_DEVICE_ROOT");
    GpioPad rootless;
    testing::internal::CaptureStdout();
    rootless.open(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO device not present");
    pad_device_select(PadSource::keyboard);
    std::filesystem::remove_all(root);
}

TEST(GpioPad, ConstructionAndClose)
{
    GpioPad pad;
    EXPECT_EQ(pad.x, 100);
    EXPECT_EQ(pad.y, 100);
    EXPECT_EQ(pad.fd, -1);
    EXPECT_EQ(pad.pointer_source, -1);
    EXPECT_EQ(pad.pointer_shown, 0);
    EXPECT_EQ(pad.pad_count, 0);
    EXPECT_EQ(pad.last_x, 0);
    char name[8] = "x";
    pad.pad_name(name, 0); // no pad before open
    EXPECT_STREQ(name, "");
}
