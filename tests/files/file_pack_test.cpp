// Resource requests: packs appended to a copy of this test program (and to
// small hand-laid bases), extracts to memory and to temporary files, the
// pack's life cycle and every failure with its messages.
#include "files/file_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/file_mem.h"
#include "files/pack_directory.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

// Each test starts from a fresh pack. The extracts/ directory that at() names becomes the pack's
// temporary directory, so temporary extracts land where the test can inspect them.
class FilePackTest : public TempDirTest {
protected:
    // The pack under test. use_base() resets it, so any extract or state from an earlier base is
    // dropped before the next base is used.
    FilePack pack;
    std::string temp;

    void SetUp() override
    {
        TempDirTest::SetUp();
        // The trailing slash matters because the directory string is used as a plain prefix.
        // Temporary names are checked below as temp followed directly by sbx.
        temp = at("extracts/");
        mkdir(temp.c_str(), 0777);
        file_pack_set_temp_dir(temp.c_str());
    }

    void use_base(std::string const& path)
    {
        // Resetting first drops the previous base's extract and state before the new path is set,
        // so each base is judged on its own.
        pack.reset();
        set_base_path(pack, path);
    }

    // resolve with a captured standard output.
    int request(char const* name, char* out, bool to_memory, std::string* printed = nullptr)
    {
        // Capture brackets only the resolve call, so printed holds exactly this request's
        // messages. Callers that pass no string simply discard them.
        start_capture();
        int r = pack.resolve(name, out, to_memory);
        std::string text = end_capture();
        if (printed)
            *printed = text;
        return r;
    }

    // Reads a name through the stream layer, as a consumer would, so both memory names and
    // temporary file paths can be checked. A memory stream is copied from its block and a file
    // stream is read with fread. The markers <not open> and <short> stand for the two failures.
    std::string read_stream(char const* name)
    {
        FileStream s;
        if (!file_stream_open_read(s, name))
            return "<not open>";
        std::string out(size_t(s.size), '\0');
        if (s.mem)
            std::memcpy(&out[0], s.mem, size_t(s.size));
        else if (std::fread(&out[0], 1, out.size(), s.file) != out.size())
            return "<short>";
        return out;
    }
};

std::string const music_bytes = std::string(5000, 'm') + "end of the tune";
std::string const font_bytes = "font pixels";

std::vector<PackItem> two_items()
{
    // The music entry is over 5000 bytes and is stored in mixed case, while the font entry is
    // small. Lookups below use other cases of both names.
    return { { "Music.MP3", lzo_pack(bytes_of(music_bytes)) }, { "smalfont.png", lzo_pack(bytes_of(font_bytes)) } };
}

TEST_F(FilePackTest, ServesEntriesFromAProgramCopyWithBothDirectoryOffsets)
{
    // Both directory placements that program_with_pack can lay out, false then true, must be
    // served the same way.
    for (bool from_end : { false, true }) {
        use_base(program_with_pack(two_items(), from_end));
        char out[file_path_room];
        std::string printed;
        ASSERT_EQ(request("gfx/SMALFONT.PNG", out, true, &printed), 1) << from_end;
        // The request is always tried as a file first.
        EXPECT_EQ(printed, "request: fopen(\"gfx/SMALFONT.PNG\", \"rb\") failed\n");
        // A memory name is 23 characters long, and its size field shows b for the 11 bytes of
        // font_bytes.
        EXPECT_EQ(std::strlen(out), 23u);
        EXPECT_EQ(std::string(out).substr(0, 15), "mem://       b.");
        EXPECT_EQ(read_stream(out), font_bytes);

        ASSERT_EQ(request("music.mp3", out, true), 1);
        EXPECT_EQ(read_stream(out), music_bytes);
        EXPECT_EQ(pack.enabled, 1);
    }
}

TEST_F(FilePackTest, MemoryExtractLivesUntilTheNextRequestButStreamsKeepIt)
{
    use_base(program_with_pack(two_items(), false));
    char first[file_path_room];
    ASSERT_EQ(request("smalfont.png", first, true), 1);

    // Handing the memory name back answers at once and keeps the block.
    char again[file_path_room];
    ASSERT_EQ(request(first, again, true), 1);
    EXPECT_STREQ(again, first);
    FileStream reader;
    // Opening a stream on the first name before the next request is what lets the test show the
    // stream outliving the name.
    ASSERT_EQ(file_stream_open_read(reader, first), 1);

    char other[file_path_room];
    ASSERT_EQ(request("Music.mp3", other, true), 1);
    // The old name is gone for new readers...
    EXPECT_EQ(read_stream(first), "<not open>");
    // ...but the stream that was reading it still has every byte.
    ASSERT_EQ(reader.size, int32_t(font_bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(reader.mem), size_t(reader.size)), font_bytes);
    // Closing the reader drops the live count by one, so after the pack let the font block go, the
    // reader held the last hold on it.
    int live = file_mem_live_blocks();
    file_stream_close(reader);
    EXPECT_EQ(file_mem_live_blocks(), live - 1);

    // Resetting the pack withdraws the current memory extract as well and leaves no buffer behind.
    pack.reset();
    EXPECT_EQ(read_stream(other), "<not open>");
    EXPECT_EQ(pack.buffer, nullptr);
}

TEST_F(FilePackTest, TemporaryExtractsAreNamedAndRemoved)
{
    use_base(program_with_pack(two_items(), true));
    char out[file_path_room];
    ASSERT_EQ(request("sound/music.mp3", out, false), 1);
    std::string name = out;
    // The name is the temporary directory, then sbx, then two letters, then the entry's stored
    // name Music.MP3 rather than the requested music.mp3.
    ASSERT_EQ(name.substr(0, temp.size() + 3), temp + "sbx");
    EXPECT_EQ(name.substr(temp.size() + 5), "Music.MP3");
    EXPECT_EQ(read_file(name), music_bytes);
    // The pack remembers the file it wrote so that the next request can delete it.
    EXPECT_STREQ(pack.temp_path, out);

    // Any next request, even one to memory, removes the previous temporary file and clears
    // temp_path.
    ASSERT_EQ(request("smalfont.png", out, true), 1);
    EXPECT_FALSE(file_exists_on_disk(name));
    EXPECT_STREQ(pack.temp_path, "");
}

TEST_F(FilePackTest, TemporaryNameLettersComeFromOffsetAndLength)
{
    // A plain base laid out so that the entry's data starts at 0x1234 and is
    // 300 bytes long: letters 'A' + (0x34 % 26) and 'A' + (44 % 26).
    Bytes base(0x1234, 'p');
    Bytes data = lzo_pack(bytes_of(std::string(20, 'r')));
    // Zero padding to 300 bytes fixes the packed length that the second letter is taken from.
    data.resize(300, 0);
    write_file(at("base.bin"), append_pack(base, { { "music.mp3", data } }, false));
    use_base(at("base.bin"));
    char out[file_path_room];
    ASSERT_EQ(request("music.mp3", out, false), 1);
    // 0x34 is 52, and 52 % 26 = 0 gives A. 44 % 26 = 18 gives S. Together they put AS between sbx
    // and the entry name.
    EXPECT_EQ(std::string(out), temp + "sbxASmusic.mp3");
    // The padding behind the LZO stream makes the library refuse it: an
    // empty extract, written all the same.
    EXPECT_EQ(read_file(out), "");
}

TEST_F(FilePackTest, FilesOnDiskWinAndComeBackAsRequested)
{
    write_file("Title.png", "on disk");
    use_base(program_with_pack({ { "title.png", lzo_pack(bytes_of("in pack")) } }, false));
    char out[file_path_room];
    std::string printed;
    ASSERT_EQ(request("TITLE.PNG", out, true, &printed), 1);
    // A disk hit hands back the request exactly as written, not the on-disk spelling Title.png. It
    // prints nothing because the open succeeded.
    EXPECT_STREQ(out, "TITLE.PNG");
    EXPECT_EQ(printed, "");

    // The name and the result may share one buffer.
    char shared[file_path_room] = "title.PNG";
    ASSERT_EQ(pack.resolve(shared, shared, true), 1);
    EXPECT_STREQ(shared, "title.PNG");

    std::strcpy(out, "untouched");
    // An empty request is a miss that still clears out to an empty string.
    EXPECT_EQ(request("", out, true), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(FilePackTest, BaseNameRulesOfTheLookup)
{
    use_base(program_with_pack({ { "file.png", lzo_pack(bytes_of("f")) } }, false));
    char out[file_path_room];
    // Both backslash and slash end a directory part, so only FILE.png is compared with the entry
    // name, without regard to case.
    EXPECT_EQ(request("dir\\Sub/FILE.png", out, true), 1);
    EXPECT_EQ(request("dir\\file.png", out, true), 1);
    std::strcpy(out, "untouched");
    // A trailing separator leaves an empty base name, which matches nothing. Misses inside a
    // readable pack write an empty out string and keep the pack enabled.
    EXPECT_EQ(request("nowhere/", out, true), 0);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "untouched");
    EXPECT_EQ(request("absent.png", out, true), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(pack.enabled, 1);
}

TEST_F(FilePackTest, UnusableBasesDisableThePack)
{
    char out[file_path_room] = "untouched";
    std::string printed;

    // No base path at all.
    EXPECT_EQ(request("x.png", out, true, &printed), 0);
    EXPECT_EQ(pack.enabled, 0);
    // Unlike a miss inside a readable pack, this failure leaves out untouched.
    EXPECT_STREQ(out, "untouched");

    // A base that cannot be found: its own request line, then disabled.
    use_base(at("no-such-program"));
    EXPECT_EQ(request("x.png", out, true, &printed), 0);
    // The base is opened through the same request layer, so its failure prints the same fopen
    // line, right after the request's own line.
    EXPECT_EQ(printed,
              "request: fopen(\"x.png\", \"rb\") failed\n"
              "request: fopen(\""
                  + at("no-such-program") + "\", \"rb\") failed\n");
    EXPECT_EQ(pack.enabled, 0);

    // A base without a trailer: disabled after the first miss, and later
    // misses do not read the base again.
    write_file(at("plain"), "no trailer here at all");
    use_base(at("PLAIN"));
    EXPECT_EQ(request("x.png", out, true, &printed), 0);
    EXPECT_EQ(pack.enabled, 0);
    EXPECT_STREQ(out, "untouched");
    // Deleting the base before the next request shows it is not reopened. Only the request's own
    // fopen line is printed, where an unreadable base would add a second.
    std::remove(at("plain").c_str());
    EXPECT_EQ(request("y.png", out, true, &printed), 0);
    EXPECT_EQ(printed, "request: fopen(\"y.png\", \"rb\") failed\n");

    // A reset enables it again.
    file_general_pack = &pack;
    file_music_pack = nullptr;
    file_set_pack_paths(at("program").c_str(), "");
    EXPECT_EQ(pack.enabled, 1);
    EXPECT_EQ(std::string(pack.base_path), at("program"));
    file_general_pack = nullptr;
}

TEST_F(FilePackTest, TruncatedAndDamagedPacksAreMissesThatKeepThePackEnabled)
{
    Bytes good_data = lzo_pack(bytes_of("payload"));
    Bytes good = append_pack(Bytes(100, 'b'), { { "a.bin", good_data } }, false);
    // The offsets below follow one entry: a length byte, the five bytes of a.bin, a four-byte data
    // offset, then a four-byte packed length. So dir_at + 1 + 5 is the data offset and 4 more is
    // the length.
    size_t const dir_at = 100 + good_data.size();
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Stores v low byte first at byte offset at.
    auto set32 = [](Bytes& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    struct Case {
        char const* what;
        Bytes base;
    };
    Case const cases[] = {
        { "shorter than the trailer", Bytes { 's', 'b', 'X' } },
        { "directory offset past the end", with([&](Bytes& b) { set32(b, b.size() - 4, 1 << 30); }) },
        { "directory offset before the start", with([&](Bytes& b) { set32(b, b.size() - 4, -(1 << 30)); }) },
        { "name running past the end", with([&](Bytes& b) {
              // The directory is moved to eight bytes before the end, and its first name length
              // becomes 200, longer than what remains.
              set32(b, b.size() - 4, int32_t(b.size() - 8));
              b[b.size() - 8] = 200;
          }) },
        { "data offset past the end", with([&](Bytes& b) { set32(b, dir_at + 1 + 5, 1 << 30); }) },
        { "negative data offset", with([&](Bytes& b) { set32(b, dir_at + 1 + 5, -5); }) },
        { "negative packed length", with([&](Bytes& b) { set32(b, dir_at + 1 + 5 + 4, -1); }) },
        { "packed length past the end", with([&](Bytes& b) { set32(b, dir_at + 1 + 5 + 4, 1 << 30); }) },
        { "directory without its end", with([&](Bytes& b) {
              // The renamed entry x.bin no longer matches. The byte after the entry, set to 9,
              // keeps the walk going instead of ending the directory.
              b[dir_at + 1] = 'x';
              b[dir_at + 1 + 5 + 8] = 9;
          }) },
    };
    for (Case const& c : cases) {
        write_file(at("damaged"), c.base);
        use_base(at("damaged"));
        char out[file_path_room] = "untouched";
        // Every damage is only a miss: the result is 0 with an empty out, and enabled stays 1,
        // unlike the unusable bases above.
        EXPECT_EQ(request("a.bin", out, true), 0) << c.what;
        EXPECT_STREQ(out, "") << c.what;
        EXPECT_EQ(pack.enabled, 1) << c.what;
    }

    write_file(at("good"), good);
    use_base(at("good"));
    char out[file_path_room];
    // The undamaged copy, looked up in another case, still resolves, so each case above fails from
    // its own change alone.
    EXPECT_EQ(request("A.BIN", out, true), 1);
    EXPECT_EQ(read_stream(out), "payload");
}

TEST_F(FilePackTest, DataThatDoesNotUnpackIsAnEmptyExtract)
{
    Bytes damaged = lzo_pack(bytes_of(std::string(500, 'd') + "xyz"));
    // The flipped byte and the cut tail damage this stream. greedy.bin has byte 3 changed, and
    // short.bin is just two bytes.
    damaged[8] ^= 0x5A;
    damaged.resize(damaged.size() - 3);
    Bytes claims_too_much = lzo_pack(bytes_of("tiny"));
    claims_too_much[3] = 0x7F;
    use_base(program_with_pack({ { "bad.bin", damaged }, { "greedy.bin", claims_too_much }, { "short.bin", { 1, 2 } } },
                               true));
    for (char const* name : { "bad.bin", "greedy.bin", "short.bin" }) {
        char out[file_path_room];
        // A failed unpack still counts as a hit. Memory gets a block whose size field is 0, and a
        // temporary file is written empty.
        ASSERT_EQ(request(name, out, true), 1) << name;
        EXPECT_EQ(std::string(out), "mem://       0." + std::string(out + 15)) << name;
        FileStream s;
        ASSERT_EQ(file_stream_open_read(s, out), 1) << name;
        EXPECT_EQ(s.size, 0);
        ASSERT_EQ(request(name, out, false), 1) << name;
        EXPECT_EQ(read_file(out), "") << name;
    }
}

TEST_F(FilePackTest, EntryNamesNeverBecomePaths)
{
    // Only a name equal to the request's base name can match, and that has
    // no separator; a ".." in it is refused all the same.
    use_base(program_with_pack({ { "..", lzo_pack(bytes_of("up")) }, { "a..b", lzo_pack(bytes_of("dots")) } }, false));
    char out[file_path_room] = "untouched";
    // The base name .. matches the entry .. but is refused as a temporary file name, and out stays
    // untouched.
    EXPECT_EQ(request("x\\..", out, false), 0);
    EXPECT_STREQ(out, "untouched");
    // a..b contains .. as well, so it is refused for a temporary file even though it is no
    // directory step.
    EXPECT_EQ(request("a..b", out, false), 0);
    // To memory they are harmless.
    EXPECT_EQ(request("a..b", out, true), 1);
    EXPECT_EQ(read_stream(out), "dots");
}

TEST_F(FilePackTest, TemporaryFileThatCannotBeWritten)
{
    use_base(program_with_pack(two_items(), false));
    // A temporary directory that does not exist makes the extract's write fail.
    file_pack_set_temp_dir(at("missing-dir").c_str());
    char out[file_path_room] = "untouched";
    std::string printed;
    EXPECT_EQ(request("music.mp3", out, false, &printed), 0);
    EXPECT_STREQ(out, "untouched");
    std::string temp_name = at("missing-dir/sbx");
    // The write failure names the temporary file under the missing directory. It follows the
    // request's fopen line, and out is left untouched.
    EXPECT_NE(printed.find("can't write to file: " + temp_name), std::string::npos) << printed;
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), "request: fopen(\"music.mp3\", \"rb\") failed\n");
}

TEST_F(FilePackTest, MemoryBaseAndOverlongNames)
{
    Bytes packed = append_pack(Bytes(3, 'z'), { { "inner.txt", lzo_pack(bytes_of("inside")) } }, true);
    uint8_t* block = new uint8_t[packed.size()];
    std::memcpy(block, packed.data(), packed.size());
    uint32_t handle = file_mem_publish(block, int32_t(packed.size()));
    char base[24];
    file_mem_make_name(base, int32_t(packed.size()), handle);
    use_base(base);
    char out[file_path_room];
    ASSERT_EQ(request("inner.txt", out, true), 1);
    EXPECT_EQ(read_stream(out), "inside");
    file_mem_withdraw(handle);

    // The request misses even though its base name inner.txt names an entry. Only the fopen line
    // is printed, and out is emptied.
    std::string long_name = std::string(1030, 'd') + "/inner.txt";
    std::strcpy(out, "untouched");
    std::string printed;
    EXPECT_EQ(request(long_name.c_str(), out, true, &printed), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(printed, "request: fopen(\"" + long_name + "\", \"rb\") failed\n");
}

TEST_F(FilePackTest, DefaultTemporaryDirectoryIsPrivateAndRemovedAtExit)
{
    use_base(program_with_pack(two_items(), false));
    // The child must choose a directory that starts with tmp followed by the eight characters
    // /sorvel-. The extract must lie inside that directory and exist there.
    std::string tmp = at("tmp");
    mkdir(tmp.c_str(), 0777);
    // EXPECT_EXIT runs the block in a child process, so the default directory is chosen and
    // removed there. Afterwards rmdir succeeds only on an empty tmp, which proves the child's
    // directory and the extract in it are gone.
    EXPECT_EXIT(
        {
            setenv("TMPDIR", tmp.c_str(), 1);
            unsetenv("SORVEL_TEMP_DIR");
            file_pack_set_temp_dir(nullptr);
            std::string chosen = file_pack_temp_dir();
            char out[file_path_room];
            start_capture();
            int ok = pack.resolve("music.mp3", out, false);
            end_capture();
            bool inside = chosen.compare(0, tmp.size() + 8, tmp + "/sorvel-") == 0
                && std::string(out).compare(0, chosen.size(), chosen) == 0;
            std::exit(ok && inside && file_exists_on_disk(out) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's private directory went with it, extract and all.
    EXPECT_EQ(std::system(("rmdir '" + tmp + "'").c_str()), 0);
}

TEST(PackDirectoryTest, BaseNameSplitsAtBothSeparators)
{
    // Both separators split the name, and a trailing separator gives an empty base name.
    EXPECT_STREQ(pack_base_name("dir\\Sub/file.png"), "file.png");
    EXPECT_STREQ(pack_base_name("dir\\file.png"), "file.png");
    EXPECT_STREQ(pack_base_name("plain"), "plain");
    EXPECT_STREQ(pack_base_name("end/"), "");
}

} // namespace
