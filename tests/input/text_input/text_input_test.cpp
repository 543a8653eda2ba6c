// The line editor, the number prompts, the key character and the waits,
// driven through the real frame (app_present_frame on the virtual clock) by
// frame-keyed pad scripts, and by a button-device file where a wait presents
// no frames. Also the cross-fade command, which presents frames of its own.
#include "app/app.h"
#include "core/rt_string.h"
#include "gfx2d/context/font.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/context/sprite.h"
#include "gfx2d/render_target.h"
#include "input/gpio_pad.h"
#include "input/text_input/text_input.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_device.h"
#include "scene3d/halcyon3d.h"
#include "tests/gfx2d/context/sprites_test_support.h"
#include "tests/support/frame_fixture.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace b = pad_button;

// One step of a pad script: from `frame` frames after the start on, `word`.
using Step = std::pair<uint32_t, uint32_t>;

// Runs the wait for an input change and counts the failed device reads it
// reported.
size_t read_errors_while_waiting()
{
    testing::internal::CaptureStdout();
    inp_wait_input_change();
    std::string const lines = testing::internal::GetCapturedStdout();
    size_t count = 0;
    for (size_t at = lines.find("GPIO READ ERROR\n"); at != std::string::npos;
         at = lines.find("GPIO READ ERROR\n", at + 1))
        ++count;
    return count;
}

class TextInput : public FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        FrameFixture::SetUpTestSuite();
        gfx_context->install_default_font(0);
        fnt_select(0);
    }

    // Opens the pad on a script whose frame 0 is the next frame to be
    // presented's predecessor: a command that presents first reads frame 1.
    void play(std::vector<Step> const& steps)
    {
        uint32_t const base = host_frames_presented();
        std::ofstream out(script.file("pad.txt"));
        out << base << " 0\n";
        for (Step const& s : steps)
            out << base + s.first << " " << s.second << "\n";
        out.close();
        setenv("SORVEL_PAD_SCRIPT", script.file("pad.txt").c_str(), 1);
        reopen(PadSource::script);
        // The character emulation remembers the last character it saw: a
        // released frame first, so each case starts fresh.
        inp_pad->key_char();
    }

    // The button device as a file under a device root: `bytes` of the word.
    void device_file(uint32_t word, size_t bytes = 4) { FrameFixture::device_file(devices.path(), word, bytes); }

    TempDir script;
    TempDir devices;
};

TEST_F(TextInput, LineEditorAppendsTheCharacterOfEachNewlyPressedButton)
{
    struct Case {
        std::vector<Step> steps;
        char const* start;
        char const* text;
        char const* what;
    } const cases[] = {
        { { { 1, b::a }, { 2, 0 }, { 3, b::start } }, "", ",", "A is a comma" },
        { { { 1, b::b }, { 2, 0 }, { 3, b::start } }, "", " ", "B is a blank" },
        { { { 1, b::up }, { 2, 0 }, { 3, b::start } }, "", "\xC8", "up" },
        { { { 1, b::vol_up }, { 2, 0 }, { 3, b::start } }, "", "\xC9", "Vol+ is Page Up" },
        { { { 1, b::left }, { 2, 0 }, { 3, b::start } }, "", "\xCB", "left" },
        { { { 1, b::right }, { 2, 0 }, { 3, b::start } }, "", "\xCD", "right" },
        { { { 1, b::down }, { 2, 0 }, { 3, b::start } }, "", "\xD0", "down" },
        { { { 1, b::vol_down }, { 2, 0 }, { 3, b::start } }, "", "\xD1", "Vol- is Page Down" },
        { { { 1, b::a }, { 6, 0 }, { 7, b::start } }, "", ",", "a held button counts once" },
        { { { 1, b::a }, { 2, b::stick }, { 3, 0 }, { 4, b::start } }, "", ",9", "a new button while one is held" },
        { { { 1, b::a | b::l }, { 2, 0 }, { 3, b::start } }, "", ",", "L raises letters only" },
        { { { 1, b::x | b::y | b::select | b::r }, { 2, 0 }, { 3, b::start } }, "", "", "buttons without a character" },
        { { { 1, b::start } }, "ab", "ab", "Start at once keeps the text" },
        { { { 30, b::stick }, { 31, 0 }, { 60, b::start } }, "ab", "ab9", "the text is edited in place" },
    };
    for (Case const& c : cases) {
        play(c.steps);
        RtString text(c.start);
        inp_text_line(text, 10, 20);
        EXPECT_STREQ(text.data, c.text) << c.what;
        EXPECT_EQ(gfx_context->extra_images[3].pixels, nullptr) << c.what;
    }
}

// The RGB565 pixel (x, y) of a frame dumped as raw little-endian words.
uint16_t dumped_pixel(std::string const& path, int x, int y)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg((y * 320 + x) * 2);
    unsigned char bytes[2] = {};
    in.read(reinterpret_cast<char*>(bytes), 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

TEST_F(TextInput, EditorRunsOneFramePerPassAndShowsTheTextOverTheSavedScreen)
{
    gfx_context->fill_rect(0, 0, 320, 240, 0x203040);
    gfx_context->fill_rect(0, 0, 8, 8, 0xFFFFFF);
    play({ { 1, b::stick }, { 2, 0 }, { 30, b::start } });
    uint32_t const before = host_frames_presented();
    TempDir frames;
    std::string const chosen = std::to_string(before + 2) + "," + std::to_string(before + 23);
    setenv("SORVEL_FRAME_DUMP", chosen.c_str(), 1);
    setenv("SORVEL_FRAME_DUMP_DIR", frames.path().c_str(), 1);
    setenv("SORVEL_FRAME_DUMP_FORMAT", "rgb565", 1);
    RtString text;
    inp_text_line(text, 100, 50);
    unsetenv("SORVEL_FRAME_DUMP");
    EXPECT_STREQ(text.data, "9");
    // One present before the loop, one per pass that did not end it.
    EXPECT_EQ(host_frames_presented() - before, 30u);

    char name[64];
    std::snprintf(name, sizeof name, "/frame-%05u.rgb565", before + 2);
    std::string const first = frames.path() + name;
    // The saved screen under the text: its white corner and its colour.
    EXPECT_EQ(dumped_pixel(first, 0, 0), 0xFFFF);
    EXPECT_EQ(dumped_pixel(first, 200, 200), gfx_colour_to_rgb565(0x203040));
    // '9' at (100, 50): its top row .###. from column 2 of the cell, outlined.
    EXPECT_EQ(dumped_pixel(first, 102, 51), 0xFFFF);
    EXPECT_EQ(dumped_pixel(first, 101, 51), 0x0841);
    // No cursor yet.
    EXPECT_EQ(dumped_pixel(first, 110, 55), gfx_colour_to_rgb565(0x203040));
    // 21 passes without a character later the cursor shows: '_' in the next
    // cell, its bar in row 4 of the pattern.
    std::snprintf(name, sizeof name, "/frame-%05u.rgb565", before + 23);
    std::string const later = frames.path() + name;
    EXPECT_EQ(dumped_pixel(later, 102, 51), 0xFFFF);
    EXPECT_EQ(dumped_pixel(later, 110, 55), 0xFFFF);
    EXPECT_EQ(dumped_pixel(later, 109, 55), 0x0841);
}

TEST_F(TextInput, NumberPromptsAndTheFilePrompt)
{
    int32_t n = -1;
    play({ { 1, b::a }, { 2, b::stick }, { 3, b::start } });
    inp_read_int(n, 0, 0);
    EXPECT_EQ(n, 0); // ",9" has no leading digits
    play({ { 1, b::stick }, { 2, b::start } });
    inp_read_int(n, 0, 0);
    EXPECT_EQ(n, 9);
    float f = -1.0f;
    play({ { 1, b::stick }, { 2, 0 }, { 3, b::stick }, { 4, b::start } });
    inp_read_number(f, 0, 0);
    EXPECT_EQ(f, 99.0f);
    play({ { 1, b::start } });
    inp_read_number(f, 0, 0);
    EXPECT_EQ(f, 0.0f);
    play({ { 1, b::stick }, { 2, b::start } });
    EXPECT_STREQ(inp_file_prompt().data, "File:9");
}

TEST_F(TextInput, KeyCharReportsAHeldButtonOnce)
{
    play({ { 1, b::a } });
    EXPECT_STREQ(inp_key_char().data, "");
    gfx_context->show_screen(); // frame 1: A held
    EXPECT_STREQ(inp_key_char().data, ",");
    EXPECT_STREQ(inp_key_char().data, "");
    EXPECT_STREQ(inp_key_char().data, "");
}

TEST_F(TextInput, QuietWaitReturnsAfterFifteenPassesOfTwoHundredFiftySixReads)
{
    // No device: every read fails and says so, which counts the reads.
    unsetenv("SORVEL_DEVICE_ROOT");
    reopen(PadSource::device_file);
    EXPECT_EQ(read_errors_while_waiting(), 15u * 256u);
}

TEST_F(TextInput, WaitReturnsAtTheFirstKeyThatIsDown)
{
    // Half a word: every read is short and reported, but the bytes read (A,
    // bit 12) stay, so the key table finds A (key 30) in the first pass: one
    // read for the exit combination and 31 for keys 0..30.
    device_file(b::a, 2);
    EXPECT_EQ(read_errors_while_waiting(), 32u);
}

TEST_F(TextInput, ExitCombinationEndsTheWaitOnlyWhenItIsOn)
{
    device_file(b::vol_up | b::vol_down);
    EXPECT_EXIT(inp_wait_input_change(), testing::ExitedWithCode(0), "");
    app_set_exit_combo(0.0f);
    inp_wait_input_change(); // Esc (key 1) is down: returns at once
    app_set_exit_combo(1.0f);
}

TEST_F(TextInput, WaitKeyReturnsOnceAButtonWithACharacterIsPressed)
{
    // Buttons without a character do not end the wait; the press comes from
    // another thread through the device file, since the wait presents no frames.
    device_file(b::x | b::select);
    std::string const path = devices.path() + "/dev/GPIO";
    std::atomic<bool> pressed { false };
    std::thread presser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pressed = true;
        int fd = ::open(path.c_str(), O_WRONLY);
        uint32_t const word = b::a;
        if (fd >= 0) {
            EXPECT_EQ(pwrite(fd, &word, sizeof word, 0), 4);
            ::close(fd);
        }
    });
    inp_wait_key();
    EXPECT_TRUE(pressed);
    presser.join();
}

TEST_F(TextInput, FadePresentsFramesForFifteenHundredMillisecondsAndKeepsThePicture)
{
    play({});
    TempDir dir;
    RgbaImage p;
    ASSERT_TRUE(p.resize(320, 240));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            set_rgba(p, x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200);
    ASSERT_TRUE(write_rgba_png(dir.file("pic.png"), p));
    // One frame first, so the frame grid lies ahead of the clock: the fade
    // measures its progress by the time its frames take, and a frame that
    // takes none (possible only on the virtual clock) would end it at once.
    app_present_frame();
    gfx_context->fill_rect(0, 0, 320, 240, 0xFFFFFF);
    uint32_t const before = host_frames_presented();
    gfx_fade_picture_file(RtString(dir.file("pic.png").c_str()));
    uint32_t const frames = host_frames_presented() - before;
    // 1500 ms at 60 frames per second, and one more with the background.
    EXPECT_GE(frames, 90u);
    EXPECT_LE(frames, 92u);
    EXPECT_EQ(gfx_context->extra_images[0].width, 320);
    EXPECT_EQ(gfx_context->extra_images[1].pixels, nullptr);
    EXPECT_EQ(gfx_context->extra_images[2].pixels, nullptr);
    EXPECT_EQ(gfx_render_target.alpha, 0);
    // The back buffer starts every frame from the background now.
    EXPECT_EQ(gfx_render_target.colour_buffer[0], gfx_colour_to_rgb565(0xC80000));
    gfx_context->free_extra_image(0);

    // A name that does not resolve: nothing at all happens.
    uint32_t const again = host_frames_presented();
    gfx_fade_picture_file(RtString(""));
    EXPECT_EQ(host_frames_presented(), again);
}

} // namespace
