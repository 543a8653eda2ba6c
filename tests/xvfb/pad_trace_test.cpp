// The pad trace that the window test reads: one "frame word" line per change
// of the word read, in the form a pad script takes, so that replaying a trace
// gives the pad the words of the traced run.
#include "platform/host/instruments.h"
#include "platform/host/pad_device.h"
#include "platform/host/pad_script.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A private directory for this process, removed at exit.
std::string const& work_dir()
{
    static TempDir const dir;
    return dir.path();
}

// The trace is named once per process, before the pad device is first used.
std::string const& trace_path()
{
    static std::string const path = [] {
        std::string p = work_dir() + "/trace.txt";
        setenv("SORVEL_PAD_TRACE", p.c_str(), 1);
        return p;
    }();
    return path;
}

void present_frames(uint32_t n)
{
    uint16_t pixel = 0;
    for (uint32_t i = 0; i < n; ++i)
        host_frame_presented(&pixel, 1, 1, 1);
}

uint32_t read_word(int handle)
{
    uint32_t word = 0xDEADBEEF;
    EXPECT_EQ(pad_device_read(handle, &word, sizeof word), static_cast<long>(sizeof word));
    return word;
}

// What the trace got since `from` bytes.
std::string trace_since(size_t from)
{
    std::string all = read_text(trace_path());
    return from <= all.size() ? all.substr(from) : std::string();
}

class PadTrace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(work_dir().empty()) << "no temporary directory";
        start = read_text(trace_path()).size();
    }
    void TearDown() override
    {
        unsetenv("SORVEL_PAD_SCRIPT");
        unsetenv("SORVEL_DEVICE_ROOT");
        pad_device_select(PadSource::keyboard);
    }
    size_t start = 0;
};

} // namespace

TEST_F(PadTrace, ScriptedRunTracesEachChangeOnceAndReplays)
{
    uint32_t const f = host_frames_presented();
    // A repeated word and a word that returns to 0; the top bit must survive.
    std::string const script = std::to_string(f + 2) + " 0x1\n" + std::to_string(f + 5) + " 0x41\n"
        + std::to_string(f + 6) + " 0x41\n" + std::to_string(f + 9) + " 0\n" + std::to_string(f + 12) + " 0x80000100\n"
        + std::to_string(f + 15) + " 0\n";
    std::string const script_path = work_dir() + "/script.txt";
    write_file(script_path, script);
    setenv("SORVEL_PAD_SCRIPT", script_path.c_str(), 1);
    pad_device_select(PadSource::script);
    int handle = pad_device_open();
    ASSERT_GE(handle, 0);
    for (int frame = 0; frame < 20; ++frame) {
        // Several reads within one frame see one word and trace it once.
        read_word(handle);
        read_word(handle);
        present_frames(1);
    }
    pad_device_close(handle);

    std::string const expected = std::to_string(f + 2) + " 0x00000001\n" + std::to_string(f + 5) + " 0x00000041\n"
        + std::to_string(f + 9) + " 0x00000000\n" + std::to_string(f + 12) + " 0x80000100\n" + std::to_string(f + 15)
        + " 0x00000000\n";
    EXPECT_EQ(trace_since(start), expected);

    FrameScript original, replay;
    original.parse(script.c_str(), 1);
    replay.parse(read_text(trace_path()).c_str(), 1);
    for (uint32_t frame = f; frame < f + 20; ++frame) {
        int64_t want = -1, got = -1;
        original.values_at(frame, &want);
        replay.values_at(frame, &got);
        EXPECT_EQ(got, want) << "frame " << frame - f;
    }
}

TEST_F(PadTrace, DeviceFileWordsAreTracedShortReadsAreNot)
{
    std::string const root = work_dir() + "/devices";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/dev").c_str(), 0700);
    std::string const gpio = root + "/dev/GPIO";
    setenv("SORVEL_DEVICE_ROOT", root.c_str(), 1);
    auto write_word = [&](uint32_t word) { write_file(gpio, std::string(reinterpret_cast<char const*>(&word), 4)); };

    write_word(0x2000);
    pad_device_select(PadSource::device_file);
    int handle = pad_device_open();
    ASSERT_GE(handle, 0);
    uint32_t const f = host_frames_presented();
    EXPECT_EQ(read_word(handle), 0x2000u);
    present_frames(1);
    // Half a word is a failed read for the pad: nothing to trace.
    write_file(gpio, std::string("\x01\x00", 2));
    uint32_t half = 0;
    EXPECT_EQ(pad_device_read(handle, &half, sizeof half), 2);
    present_frames(1);
    write_word(0);
    EXPECT_EQ(read_word(handle), 0u);
    pad_device_close(handle);

    EXPECT_EQ(trace_since(start), std::to_string(f) + " 0x00002000\n" + std::to_string(f + 2) + " 0x00000000\n");
}
