// The file channels: byte forms of the typed values, reads from files and
// blocks with their end codes, seeks, the open modes, pack extracts that
// outlive the pack's next request, and size, exists and copy.
#include "files/file_channel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include "files/file_mem.h"
#include "files/file_pack.h"
#include "files_test_support.h"

using namespace files_test;
using ::testing::ExitedWithCode;

namespace {

class FileChannelTest : public TempDirTest {
protected:
    void TearDown() override
    {
        // Closes every channel before the base teardown removes the temporary directory.
        file_close_all();
        TempDirTest::TearDown();
    }

    // A memory name for a copy of data, withdrawn by its owner at once: only
    // the channel that opens it keeps it alive.
    uint32_t handle = 0;
    std::string block_name(std::string const& data)
    {
        uint8_t* copy = new uint8_t[data.size() + 1];
        std::memcpy(copy, data.data(), data.size());
        // Each call overwrites handle, so a test must withdraw a block before it creates the next
        // one.
        handle = file_mem_publish(copy, int32_t(data.size()));
        char name[24];
        file_mem_make_name(name, int32_t(data.size()), handle);
        return name;
    }
};

RtString text(std::string const& s)
{
    return RtString(s.c_str());
}

TEST_F(FileChannelTest, TypedValuesHaveTheirByteForms)
{
    ASSERT_EQ(file_channel_open(7, text("values.bin"), 0), 1);
    // Writes keep the low bytes: 0x1FF becomes FF and -1 as u16 becomes FF FF. u32 is
    // little-endian, float64 stores 1.5 as an eight-byte double, an empty string writes nothing,
    // and lines end with CR LF.
    file_write_u8(7, 0x1FF);
    file_write_u16(7, -1);
    file_write_u32(7, 0x01020304);
    file_write_float64(7, 1.5f);
    file_write_bytes(7, text("ab"));
    file_write_bytes(7, RtString());
    file_write_line(7, text("abc"));
    file_write_line(7, RtString());
    float f = 0.1f;
    file_write_line_float(7, f);
    int32_t i = -42;
    file_write_line_int(7, i);
    // The expectation is that a channel opened with mode 0 reports position 0 after these writes.
    EXPECT_EQ(file_channel_position(7), 0);
    file_close(7);
    std::string expect = std::string("\xFF\xFF\xFF\x04\x03\x02\x01", 7) + std::string("\0\0\0\0\0\0\xF8\x3F", 8)
        + "ababc\r\n\r\n.1000000015\r\n-42\r\n";
    EXPECT_EQ(read_file("values.bin"), expect);

    // The name matches the file written before despite the different case.
    ASSERT_EQ(file_channel_open(0, text("VALUES.BIN"), 1), 1);
    EXPECT_EQ(file_channel_position(0), 0);
    int32_t v;
    file_read_u8(0, v);
    EXPECT_EQ(v, 255);
    file_read_s16(0, v);
    EXPECT_EQ(v, -1);
    // Seeks back to offset 1 so the same FF FF bytes are read again, this time unsigned.
    file_seek(0, 1, 0);
    file_read_u16(0, v);
    EXPECT_EQ(v, 65535);
    file_read_u32(0, v);
    EXPECT_EQ(v, 0x01020304);
    float d;
    file_read_float64(0, d);
    EXPECT_EQ(d, 1.5f);
    RtString s;
    file_read_string(0, s, 2);
    EXPECT_STREQ(s.data, "ab");
    file_read_line(0, s);
    EXPECT_STREQ(s.data, "abc");
    file_read_line(0, s);
    EXPECT_STREQ(s.data, "");
    file_read_line_float(0, f);
    EXPECT_EQ(f, 0.1f);
    file_read_line_int(0, i);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(file_channel_at_end(0), 1);
    // Reading past the end ends the program with code 3.
    EXPECT_EXIT(file_read_line(0, s), ExitedWithCode(3), "");
}

TEST_F(FileChannelTest, BlocksGiveShortTailsAndFilesDoNot)
{
    ASSERT_EQ(file_channel_open(1, text(block_name("abc")), 1), 1);
    file_mem_withdraw(handle);
    int32_t v = -1;
    file_read_u32(1, v);
    // Only three bytes remain in the block, so the value holds "abc" zero-extended and the
    // position stops at 3; the next read gives 0.
    EXPECT_EQ(v, 0x636261);
    EXPECT_EQ(file_channel_position(1), 3);
    file_read_u32(1, v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(file_channel_at_end(1), 1);
    file_seek(1, 4, 0);
    EXPECT_EXIT(file_read_u8(1, v), ExitedWithCode(3), "");
    // A position before the start of the block is no read before the buffer.
    file_seek(1, -1, 0);
    EXPECT_EXIT(file_read_u8(1, v), ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            RtString s;
            file_read_string(1, s, 2);
        },
        ExitedWithCode(3), "");
    // Seeking to INT_MIN and then 1 further back leaves INT_MIN, so the position does not wrap
    // around.
    file_seek(1, INT_MIN, 0);
    file_seek(1, -1, 1);
    EXPECT_EQ(file_channel_position(1), INT_MIN);
    EXPECT_EXIT(file_read_u16(1, v), ExitedWithCode(3), "");

    write_file("three.bin", "abc");
    ASSERT_EQ(file_channel_open(2, text("three.bin"), 1), 1);
    // A file, unlike a block, ends the program when fewer bytes remain than the value needs.
    EXPECT_EXIT(file_read_u32(2, v), ExitedWithCode(3), "");
}

TEST_F(FileChannelTest, ReadStringStopsAtZeroAndSurvivesHugeCounts)
{
    std::string data = std::string("ab\0cdefghi", 10) + "rest";
    write_file("s.bin", data);
    ASSERT_EQ(file_channel_open(3, text("s.bin"), 1), 1);
    RtString s;
    // All 10 bytes are consumed, but the string stops at the first zero byte.
    file_read_string(3, s, 10);
    EXPECT_STREQ(s.data, "ab");
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(file_channel_position(3), 10);
    // A count larger than the rest of a file ends the program; a block instead returns its
    // remaining "rest" and stops at 14.
    EXPECT_EXIT(file_read_string(3, s, INT_MAX), ExitedWithCode(3), "");

    ASSERT_EQ(file_channel_open(4, text(block_name(data)), 1), 1);
    file_read_string(4, s, 10);
    EXPECT_STREQ(s.data, "ab");
    file_read_string(4, s, INT_MAX);
    EXPECT_STREQ(s.data, "rest");
    EXPECT_EQ(file_channel_position(4), 14);

    // A count below 1 is answered before the channel number is looked at.
    s.assign_text("x");
    file_read_string(99, s, 0);
    EXPECT_STREQ(s.data, "");
}

TEST_F(FileChannelTest, ChannelNumbersOutsideTheTableEndTheProgram)
{
    int32_t v;
    // Channels 8, -1, INT_MIN and -8 all end the program with code 7.
    EXPECT_EXIT(file_channel_open(8, text("x"), 1), ExitedWithCode(7), "");
    EXPECT_EXIT(file_channel_open(-1, text("x"), 1), ExitedWithCode(7), "");
    EXPECT_EXIT(file_read_u8(INT_MIN, v), ExitedWithCode(7), "");
    EXPECT_EXIT(file_write_u8(8, 1), ExitedWithCode(7), "");
    EXPECT_EXIT(file_seek(-8, 0, 0), ExitedWithCode(7), "");
    EXPECT_EXIT(file_close(8), ExitedWithCode(7), "");
    EXPECT_EXIT(
        {
            RtString s;
            file_read_string(8, s, 1);
        },
        ExitedWithCode(7), "");
}

TEST_F(FileChannelTest, WritesWithoutAFileEndTheProgram)
{
    // Writing on an unopened channel or a memory block, or reading a closed channel, ends the
    // program with code 3.
    EXPECT_EXIT(file_write_u8(5, 1), ExitedWithCode(3), "");
    EXPECT_EXIT(file_write_line(5, RtString()), ExitedWithCode(3), "");
    ASSERT_EQ(file_channel_open(5, text(block_name("block")), 1), 1);
    EXPECT_EXIT(file_write_u32(5, 1), ExitedWithCode(3), "");
    int32_t v;
    file_close(5);
    EXPECT_EXIT(file_read_u8(5, v), ExitedWithCode(3), "");
}

TEST_F(FileChannelTest, SeeksAndOpenModes)
{
    write_file("hundred.bin", std::string(100, 'h'));
    ASSERT_EQ(file_channel_open(0, text("hundred.bin"), 1), 1);
    // The third argument picks the origin: -1 counts from the end (100 - 4 = 96), 1 from the
    // current position (96 + 2 = 98), and 0 from the start.
    file_seek(0, -4, -1);
    EXPECT_EQ(file_channel_position(0), 96);
    file_seek(0, 2, 1);
    EXPECT_EQ(file_channel_position(0), 98);
    int32_t v;
    file_read_u16(0, v);
    EXPECT_EQ(file_channel_at_end(0), 1);

    // Mode -1 appends, and a later open with different case adds to the same file.
    ASSERT_EQ(file_channel_open(1, text("Appended.txt"), -1), 1);
    file_write_line(1, text("one"));
    file_close(1);
    ASSERT_EQ(file_channel_open(1, text("appended.TXT"), -1), 1);
    file_write_line(1, text("two"));
    file_close(1);
    EXPECT_EQ(read_file("Appended.txt"), "one\r\ntwo\r\n");

    // Mode 0 truncates the existing file.
    ASSERT_EQ(file_channel_open(1, text("appended.txt"), 0), 1);
    file_write_bytes(1, text("new"));
    file_close(1);
    EXPECT_EQ(read_file("Appended.txt"), "new");

    start_capture();
    // Memory names cannot be opened for writing; the open returns 0 without printing, as the
    // capture holds only the other failure.
    EXPECT_EQ(file_channel_open(2, text("mem://       1.       1"), 0), 0);
    EXPECT_EQ(file_channel_open(2, text("mem://       1.       1"), -1), 0);
    EXPECT_EQ(file_channel_open(2, text("nodir/x"), 0), 0);
    EXPECT_EQ(end_capture(), "wrt-request: fopen(\"nodir/x\", \"wb\") failed\n\ncan't write to file: nodir/x\n");
}

TEST_F(FileChannelTest, PackExtractsOutliveThePacksNextRequest)
{
    FilePack pack;
    set_base_path(pack,
                  program_with_pack({ { "only-in-pack.dat", lzo_pack(bytes_of("packed line\r\nsecond")) } }, true));
    file_general_pack = &pack;

    start_capture();
    // A file found only in the pack reports exists 0 and size 0, yet opening it for reading
    // succeeds; each of the three calls prints one failed fopen line.
    EXPECT_EQ(file_exists(text("only-in-pack.dat")), 0.0f);
    EXPECT_EQ(file_get_size(text("only-in-pack.dat")), 0);
    EXPECT_EQ(file_channel_open(6, text("only-in-pack.dat"), 1), 1);
    std::string printed = end_capture();
    EXPECT_EQ(printed,
              "request: fopen(\"only-in-pack.dat\", \"rb\") failed\n"
              "request: fopen(\"only-in-pack.dat\", \"rb\") failed\n"
              "request: fopen(\"only-in-pack.dat\", \"rb\") failed\n");

    RtString s;
    file_read_line(6, s);
    EXPECT_STREQ(s.data, "packed line");
    // Another request on the general pack drops its extract; the channel
    // keeps reading its own reference.
    char out[file_path_room];
    start_capture();
    pack.resolve("something-else", out, true);
    end_capture();
    // The channel keeps its own reference to the extract, so the pack's next request does not cut
    // the read short.
    file_read_line(6, s);
    EXPECT_STREQ(s.data, "second");
    file_close(6);
    file_general_pack = nullptr;
}

TEST_F(FileChannelTest, SizeExistsAndCopy)
{
    write_file("src.bin", std::string(10000, 's') + "tail");
    // Size and exists match the name regardless of case.
    EXPECT_EQ(file_get_size(text("SRC.bin")), 10004);
    EXPECT_EQ(file_exists(text("src.BIN")), 1.0f);
    std::string block = block_name("block bytes");
    EXPECT_EQ(file_get_size(text(block)), 11);
    EXPECT_EQ(file_exists(text(block)), 1.0f);

    file_copy(text("src.bin"), text("dst.bin"));
    EXPECT_EQ(read_file("dst.bin"), std::string(10000, 's') + "tail");
    // Copying replaces the destination's whole content, which was reached through a different case
    // of its name.
    file_copy(text(block), text("DST.BIN"));
    EXPECT_EQ(read_file("dst.bin"), "block bytes");
    write_file("empty", "");
    file_copy(text("empty"), text("dst.bin"));
    EXPECT_EQ(read_file("dst.bin"), "");

    // A copy that cannot be written whole leaves the old destination.
    write_file("dst.bin", "old destination");
    // The 4096-byte limit makes the write fail part way through the 10004-byte copy.
    rlimit const old_limit = limit_file_size(4096);
    file_copy(text("src.bin"), text("dst.bin"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    EXPECT_EQ(read_file("dst.bin"), "old destination");

    start_capture();
    file_copy(text("missing"), text("dst.bin"));
    file_copy(text("src.bin"), text(block));
    // A missing source prints one fopen line, while copying onto a memory name prints nothing.
    EXPECT_EQ(end_capture(), "request: fopen(\"missing\", \"rb\") failed\n");
    file_mem_withdraw(handle);
}

} // namespace
