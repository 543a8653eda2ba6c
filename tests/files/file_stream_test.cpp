// The request layer: case-folded lookups and opens with their messages,
// whole-file writes through a temporary file, memory names and the bounded
// line reader.
#include "files/file_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "files/file_mem.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

// The tests work in the fixture's temporary directory, so the relative names below are created
// there.
class FileStreamTest : public TempDirTest {};

std::string found(char const* name)
{
    char out[file_path_room];
    return file_find_nocase(name, out) ? std::string(out) : std::string("<none>");
}

TEST_F(FileStreamTest, OnlyTheLastComponentFoldsCase)
{
    mkdir("gfx", 0777);
    mkdir("data", 0777);
    write_file("gfx/title.png", "t");
    write_file("data/save.txt", "s");
    write_file("README", "r");
    write_file("dir\\file.png", "b");
    // Directory parts must match exactly, so GFX misses gfx. Only the last part is compared
    // without case, and the result keeps a leading ./ and the on-disk spelling.
    EXPECT_EQ(found("GFX/Title.PNG"), "<none>");
    EXPECT_EQ(found("gfx/TITLE.png"), "gfx/title.png");
    EXPECT_EQ(found("./data/Save.txt"), "./data/save.txt");
    // Readme finds README, and an exact match is returned as it stands.
    EXPECT_EQ(found("Readme"), "README");
    EXPECT_EQ(found("README"), "README");
    // A backslash is an ordinary character in a POSIX file name, so dir\file.png is one name that
    // is folded whole.
    EXPECT_EQ(found("DIR\\File.PNG"), "dir\\file.png");
    EXPECT_EQ(found((dir + "/GFX/title.png").c_str()), "<none>");
    EXPECT_EQ(found((dir + "/gfx/Title.png").c_str()), dir + "/gfx/title.png");
    // A trailing slash leaves no last component to match, and a 1022-character name gets no match
    // either.
    EXPECT_EQ(found("nothing/"), "<none>");
    EXPECT_EQ(found(std::string(1022, 'a').c_str()), "<none>");
}

TEST_F(FileStreamTest, OpenMessagesAreExact)
{
    mkdir("Sub", 0777);
    start_capture();
    // Read misses print a request line. Write misses print a wrt-request line followed by an extra
    // empty line.
    EXPECT_EQ(file_fopen_case("missing.txt", "rb"), nullptr);
    EXPECT_EQ(file_fopen_case("nodir/new.txt", "wb"), nullptr);
    // When the folded lookup lands on something that cannot be opened, here the directory Sub, the
    // message names both the request and the name it opened.
    EXPECT_EQ(file_fopen_case("sub", "wb"), nullptr);
    EXPECT_EQ(file_fopen_case("Sub", "ab"), nullptr);
    std::string long_name(1022, 'n');
    EXPECT_EQ(file_fopen_case(long_name.c_str(), "rb"), nullptr);
    EXPECT_EQ(end_capture(),
              "request: fopen(\"missing.txt\", \"rb\") failed\n"
              "wrt-request: fopen(\"nodir/new.txt\", \"wb\") failed\n\n"
              "request: fopen_case(\"sub\", \"wb\") opens \"Sub\": failed\n"
              "request: fopen_case(\"Sub\", \"ab\") opens \"Sub\": failed\n"
              "request: fopen(\""
                  + long_name + "\", \"rb\") failed\n");
}

TEST_F(FileStreamTest, WritesReuseAnExistingNameInAnotherCase)
{
    write_file("score.dat", "old content");
    // The write reuses the existing score.dat instead of creating a second file that differs only
    // in case.
    FILE* f = file_fopen_case("Score.dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(read_file("score.dat"), "new");
    EXPECT_FALSE(file_exists_on_disk("Score.dat"));

    FileStream s;
    // The stream form truncates as well: size starts at 0, and one byte replaces the old content.
    ASSERT_EQ(file_open_write_case(s, "SCORE.DAT"), 1);
    EXPECT_EQ(s.size, 0);
    EXPECT_TRUE(file_stream_write(s, "x", 1));
    file_stream_close(s);
    EXPECT_EQ(read_file("score.dat"), "x");
    EXPECT_FALSE(file_exists_on_disk("SCORE.DAT"));

    // With no entry in any case, the file is created under the name as given.
    ASSERT_EQ(file_open_write_case(s, "Fresh.dat"), 1);
    file_stream_close(s);
    EXPECT_EQ(read_file("Fresh.dat"), "");
}

TEST_F(FileStreamTest, WholeFileWritesKeepTheOldFileUntilTheyComplete)
{
    write_file("keep.ini", "old");
    FileStream s;
    ASSERT_EQ(file_open_write_case(s, "keep.ini"), 1);
    EXPECT_TRUE(file_stream_write(s, "new", 3));
    // Until the stream closes, readers still see the old file.
    EXPECT_EQ(read_file("keep.ini"), "old");
    // Aborting discards the pending data and keeps the old content.
    file_stream_abort(s);
    EXPECT_EQ(read_file("keep.ini"), "old");

    ASSERT_EQ(file_open_write_case(s, "keep.ini"), 1);
    EXPECT_TRUE(file_stream_write(s, "new", 3));
    // finish_write returns 1 once the new content has replaced the target.
    EXPECT_EQ(file_stream_finish_write(s), 1);
    EXPECT_EQ(read_file("keep.ini"), "new");

    // The exact name and another case both exist: the other entry takes
    // the data and the exact one goes, as if it had been removed first.
    write_file("Both.txt", "exact");
    write_file("both.txt", "other");
    ASSERT_EQ(file_open_write_case(s, "Both.txt"), 1);
    file_stream_write(s, "data", 4);
    file_stream_close(s);
    EXPECT_EQ(read_file("both.txt"), "data");
    EXPECT_FALSE(file_exists_on_disk("Both.txt"));

    // A replaced file keeps its permissions; a symbolic link is replaced,
    // its target left alone.
    write_file("private.dat", "secret");
    chmod("private.dat", 0600);
    ASSERT_EQ(file_open_write_case(s, "private.dat"), 1);
    // Closing with nothing written replaces private.dat with an empty file. That, and not the link
    // write, is why it reads empty at the end.
    file_stream_close(s);
    struct stat st;
    ASSERT_EQ(stat("private.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(symlink("private.dat", "link.dat"), 0);
    ASSERT_EQ(file_open_write_case(s, "link.dat"), 1);
    file_stream_write(s, "via link", 8);
    file_stream_close(s);
    ASSERT_EQ(lstat("link.dat", &st), 0);
    // The link itself has become a regular file holding the new data.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file("link.dat"), "via link");
    EXPECT_EQ(read_file("private.dat"), "");

    // Nothing of the temporary files stays behind.
    std::string listing;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            listing += std::string(e->d_name) + " ";
        closedir(d);
    }
    // Temporary files carry .sorvel in their names, so none may show up in the listing.
    EXPECT_EQ(listing.find(".sorvel"), std::string::npos) << listing;
}

// The temporary files in the working directory, sorted.
std::vector<std::string> temporary_files()
{
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(".sorvel-write-", 0) == 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    // Only names starting with .sorvel-write- are collected, and sorting makes the comparisons
    // independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileStreamTest, EachTargetHasItsOwnTemporaryFileWhichTheNextSaveTakesOver)
{
    write_file("save.dat", "old");
    FileStream first, second;
    ASSERT_EQ(file_open_write_case(first, "save.dat"), 1);
    // Opening a writer creates its temporary file at once, before anything is written.
    std::vector<std::string> const names = temporary_files();
    ASSERT_EQ(names.size(), 1u);
    std::string const temp = names[0];

    // A second writer of the target while the first is open takes another
    // name; the last to finish wins.
    ASSERT_EQ(file_open_write_case(second, "save.dat"), 1);
    EXPECT_EQ(temporary_files().size(), 2u);
    file_stream_write(first, "first", 5);
    file_stream_write(second, "second", 6);
    EXPECT_EQ(file_stream_finish_write(first), 1);
    // Each finish replaces the target with that writer's data, so the later finish decides the
    // final content.
    EXPECT_EQ(read_file("save.dat"), "first");
    EXPECT_EQ(file_stream_finish_write(second), 1);
    EXPECT_EQ(read_file("save.dat"), "second");
    EXPECT_TRUE(temporary_files().empty());

    // What a save killed halfway left behind is the next save's file.
    write_file(temp, "half of a save");
    ASSERT_EQ(file_open_write_case(first, "save.dat"), 1);
    EXPECT_EQ(temporary_files(), std::vector<std::string> { temp });
    file_stream_write(first, "third", 5);
    EXPECT_EQ(file_stream_finish_write(first), 1);
    EXPECT_EQ(read_file("save.dat"), "third");
    EXPECT_TRUE(temporary_files().empty());

    // Another target beside it has a name of its own.
    ASSERT_EQ(file_open_write_case(first, "other.dat"), 1);
    EXPECT_NE(temporary_files(), std::vector<std::string> { temp });
    file_stream_abort(first);

    // Whatever else stands under that name is not ours: a symbolic link or
    // a second name of another file is passed over and left as it is.
    write_file("precious.txt", "keep me");
    // symlink and link share one signature, so both fit in a single list of function pointers.
    for (auto make : { symlink, link }) {
        ASSERT_EQ(make("precious.txt", temp.c_str()), 0);
        ASSERT_EQ(file_open_write_case(first, "save.dat"), 1);
        file_stream_write(first, "fourth", 6);
        EXPECT_EQ(file_stream_finish_write(first), 1);
        EXPECT_EQ(read_file("save.dat"), "fourth");
        EXPECT_EQ(read_file("precious.txt"), "keep me");
        // The writer used another name and left the link at temp, which the loop removes before
        // trying the next kind.
        EXPECT_EQ(temporary_files(), std::vector<std::string> { temp });
        ASSERT_EQ(unlink(temp.c_str()), 0);
    }
}

TEST_F(FileStreamTest, WriteOpenFailuresAndMemoryNames)
{
    mkdir("adir", 0777);
    FileStream s;
    start_capture();
    // A memory name cannot be opened for writing, and it fails without printing a message.
    EXPECT_EQ(file_open_write_case(s, "mem://       3.       1"), 0);
    EXPECT_EQ(file_open_write_case(s, "nodir/x.txt"), 0);
    EXPECT_EQ(file_open_write_case(s, "adir"), 0);
    // Each failed write open adds a can't write to file line after the open's own message.
    EXPECT_EQ(end_capture(),
              "wrt-request: fopen(\"nodir/x.txt\", \"wb\") failed\n\n"
              "can't write to file: nodir/x.txt\n"
              "request: fopen_case(\"adir\", \"wb\") opens \"adir\": failed\n"
              "can't write to file: adir\n");
    // A failed open leaves no file handle.
    EXPECT_EQ(s.file, nullptr);
}

TEST_F(FileStreamTest, MemoryNamesResolveOnlyLiveBlocks)
{
    uint8_t* block = new uint8_t[5] { 'h', 'e', 'l', 'l', 'o' };
    uint32_t handle = file_mem_publish(block, 5);
    char name[24];
    file_mem_make_name(name, 5, handle);
    // The name is 23 characters long and holds the size, shown as 5 here, followed by the handle.
    // Both must match a live block for the name to open.
    ASSERT_EQ(std::strlen(name), 23u);
    EXPECT_EQ(std::string(name).substr(0, 15), "mem://       5.");

    FileStream s;
    ASSERT_EQ(file_stream_open_read(s, name), 1);
    EXPECT_EQ(s.size, 5);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(s.file, nullptr);

    // A wrong size or an unknown handle fails just as the bare prefix does. Their messages are
    // captured and dropped.
    char wrong_length[24];
    file_mem_make_name(wrong_length, 6, handle);
    char other_handle[24];
    file_mem_make_name(other_handle, 5, handle + 1000);
    FileStream t;
    start_capture();
    EXPECT_EQ(file_stream_open_read(t, wrong_length), 0);
    EXPECT_EQ(file_stream_open_read(t, other_handle), 0);
    EXPECT_EQ(file_stream_open_read(t, "mem://"), 0);
    end_capture();

    // The owner withdraws the block: its name stops resolving, but the open
    // stream still reads it.
    file_mem_withdraw(handle);
    start_capture();
    EXPECT_EQ(file_stream_open_read(t, name), 0);
    end_capture();
    char line[16];
    ASSERT_EQ(file_stream_read_line(s, line, sizeof line), 1);
    EXPECT_STREQ(line, "hello");
    int live = file_mem_live_blocks();
    file_stream_close(s);
    // Closing the last stream on a withdrawn block frees it. That drops the live count by one and
    // clears mem and size.
    EXPECT_EQ(file_mem_live_blocks(), live - 1);
    EXPECT_EQ(s.mem, nullptr);
    EXPECT_EQ(s.size, 0);
}

TEST_F(FileStreamTest, ReadsFollowTheChannelRules)
{
    uint8_t* block = new uint8_t[3] { 'a', 'b', 'c' };
    uint32_t handle = file_mem_publish(block, 3);
    char name[24];
    file_mem_make_name(name, 3, handle);
    FileStream s;
    ASSERT_EQ(file_stream_open_read(s, name), 1);
    file_mem_withdraw(handle);
    char buf[8] = {};
    // A memory read asking for more than remains returns only the bytes left, and then 0 at the
    // end.
    EXPECT_EQ(file_stream_read(s, buf, 2), 2);
    EXPECT_EQ(file_stream_read(s, buf, 5), 1);
    EXPECT_EQ(buf[0], 'c');
    EXPECT_EQ(file_stream_read(s, buf, 1), 0);
    // A position beyond the size or below zero makes the read fail with -1.
    s.pos = 4;
    EXPECT_EQ(file_stream_read(s, buf, 1), -1);
    s.pos = -1;
    EXPECT_EQ(file_stream_read(s, buf, 1), -1);

    write_file("abc.bin", "abc");
    ASSERT_EQ(file_stream_open_read(s, "abc.bin"), 1);
    EXPECT_EQ(file_stream_read(s, buf, 2), 2);
    // On a file, a short read gives -1 rather than a count, yet pos still moves by the full
    // request, from 2 to 4.
    EXPECT_EQ(file_stream_read(s, buf, 2), -1);
    EXPECT_EQ(s.pos, 4);
    file_stream_close(s);
    // A closed stream reads as -1.
    EXPECT_EQ(file_stream_read(s, buf, 1), -1);
}

std::vector<std::string> lines_of_file(std::string const& data, int32_t max)
{
    write_file("lines.txt", data);
    FileStream s;
    EXPECT_EQ(file_stream_open_read(s, "lines.txt"), 1);
    std::vector<std::string> out;
    // Eight guard bytes of # after max reveal any write past the limit.
    std::vector<char> buf(size_t(max) + 8, '#');
    while (file_stream_read_line(s, buf.data(), max)) {
        EXPECT_EQ(buf[size_t(max)], '#') << "wrote past max";
        out.push_back(buf.data());
        // The file and pos agree after every line.
        EXPECT_EQ(long(s.pos), std::ftell(s.file));
    }
    return out;
}

std::vector<std::string> lines_of_block(std::string const& data, int32_t max)
{
    // The copy gets one spare byte. The block is withdrawn right after opening, so reading relies
    // on the stream's own hold on it.
    uint8_t* copy = new uint8_t[data.size() + 1];
    std::memcpy(copy, data.data(), data.size());
    uint32_t handle = file_mem_publish(copy, int32_t(data.size()));
    char name[24];
    file_mem_make_name(name, int32_t(data.size()), handle);
    FileStream s;
    EXPECT_EQ(file_stream_open_read(s, name), 1);
    file_mem_withdraw(handle);
    std::vector<std::string> out;
    std::vector<char> buf(size_t(max) + 8, '#');
    while (file_stream_read_line(s, buf.data(), max)) {
        EXPECT_EQ(buf[size_t(max)], '#') << "wrote past max";
        out.push_back(buf.data());
    }
    // Reading to the end leaves pos equal to the block size.
    EXPECT_EQ(s.pos, s.size);
    return out;
}

TEST_F(FileStreamTest, LineReaderFromFilesAndBlocks)
{
    using Lines = std::vector<std::string>;
    std::string l64(64, 'x'), l128(128, 'y'), l2000(2000, 'z');
    struct Case {
        std::string data;
        int32_t max;
        Lines expect;
    };
    // A carriage return is dropped only right before a line feed, so a lone \r stays in the line,
    // as the second case shows.
    Case const cases[] = {
        { "a\r\nb\n\nc", 1024, { "a", "b", "", "c" } },
        { "\r\n\r\r\n", 1024, { "", "\r" } },
        { l64, 1024, { l64 } },
        { l128, 1024, { l128 } },
        { l64 + "\n" + l128 + "\r\n", 1024, { l64, l128 } },
        // An over-long line keeps max-1 bytes; the rest up to its line feed
        // is skipped, so the next line is the next line of the file.
        { l2000 + "\r\nnext\n", 1024, { std::string(1023, 'z'), "next" } },
        { l2000, 1024, { std::string(1023, 'z') } },
        { "abc\r\ndef\n", 4, { "abc", "def" } },
        { "abcd\nef\n", 4, { "abc", "ef" } },
        { "ab\r\n", 4, { "ab" } },
        { "abc\n", 1, { "" } },
        { "", 1024, {} },
    };
    // With max 4, a line keeps at most 3 bytes, so abcd gives abc and the d is skipped. With max 1
    // there is room only for the terminator.
    for (Case const& c : cases) {
        // Every case runs against a file and against a memory block, and both must split the lines
        // identically.
        EXPECT_EQ(lines_of_file(c.data, c.max), c.expect) << "file: " << c.data.substr(0, 20);
        EXPECT_EQ(lines_of_block(c.data, c.max), c.expect) << "block: " << c.data.substr(0, 20);
    }
    FileStream closed;
    char buf[8];
    // A stream that was never opened yields no line.
    EXPECT_EQ(file_stream_read_line(closed, buf, 8), 0);
}

} // namespace
