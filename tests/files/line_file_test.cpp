// Line files: loading, the cache under its requested name, returned and
// stored codes, write-back with CR LF, and over-long lines.
#include "files/line_file.h"

#include <gtest/gtest.h>

#include <string>

#include "end/end.h"
#include "files/file_pack.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

class LineFileTest : public TempDirTest {
protected:
    // Each test starts with no line file selected and end code 0, so the app_end_report checks see
    // only codes set by the test itself.
    void SetUp() override
    {
        TempDirTest::SetUp();
        file_linefile_select(file_line_file, nullptr);
        app_set_end_code(0);
    }
    void TearDown() override
    {
        file_linefile_select(file_line_file, nullptr);
        TempDirTest::TearDown();
    }

    // Returns the line's text and hands the float code from file_linefile_get to code when a
    // pointer is given.
    std::string get(char const* name, uint32_t n, float* code = nullptr)
    {
        RtString out;
        float c = file_linefile_get(name, n, out);
        if (code)
            *code = c;
        return out.data;
    }
};

TEST_F(LineFileTest, ReadsLinesAndMarksMissingOnes)
{
    // Four CR LF lines: two letters, tab-space-tab, and two control bytes.
    write_file("ab.txt", "a\r\nb\r\n\t \t\r\n\x01\x02\r\n");
    float code = -1;
    EXPECT_EQ(get("ab.txt", 0, &code), "a");
    EXPECT_EQ(code, 0.0f);
    EXPECT_EQ(get("ab.txt", 1), "b");
    // Trailing control characters go; a blank stays.
    EXPECT_EQ(get("ab.txt", 2), "\t ");
    EXPECT_EQ(get("ab.txt", 3), "NO_DATA");
    EXPECT_EQ(get("ab.txt", 4), "NO_DATA");
    EXPECT_EQ(file_line_file.last_line, 3);

    // Lines run from 0 to 255; 256 is out of range, giving code 7, which also becomes the end
    // code.
    EXPECT_EQ(get("ab.txt", 256, &code), "NO_DATA");
    EXPECT_EQ(code, 7.0f);
    EXPECT_EQ(app_end_report.code, 7.0f);
    RtString out;
    // The float form with -1.0 is out of range too and gives the same 7 without switching away
    // from ab.txt.
    EXPECT_EQ(file_linefile_get_f(RtString("ab.txt"), -1.0f, out), 7.0f);
    EXPECT_STREQ(out.data, "NO_DATA");
    EXPECT_STREQ(file_line_file.name, "ab.txt");
}

TEST_F(LineFileTest, MissingFilesAreCachedUnderTheirName)
{
    start_capture();
    float code = -1;
    EXPECT_EQ(get("nothing.txt", 0, &code), "NO_FILE");
    EXPECT_EQ(code, 3.0f);
    EXPECT_EQ(app_end_report.code, 3.0f);
    // The second read of the same name is served from the cache: no second fopen message, code 0,
    // and NO_DATA for the line.
    EXPECT_EQ(get("nothing.txt", 7, &code), "NO_DATA");
    EXPECT_EQ(code, 0.0f);
    EXPECT_EQ(end_capture(), "request: fopen(\"nothing.txt\", \"rb\") failed\n");
}

TEST_F(LineFileTest, PutsAreWrittenBackWithCrLf)
{
    start_capture();
    // A put to a file that does not exist succeeds; the failed read it prints is captured.
    EXPECT_EQ(file_linefile_put_text("new.txt", 5, RtString("x")), 0.0f);
    end_capture();
    EXPECT_EQ(file_linefile_put_text("new.txt", 300, RtString("y")), 7.0f);
    write_file("other.txt", "o\n");
    EXPECT_EQ(get("other.txt", 0), "o");
    EXPECT_EQ(read_file("new.txt"), "\r\n\r\n\r\n\r\n\r\nx\r\n");

    // Numbers and their conversions.
    file_linefile_put_number(RtString("other.txt"), 1.9f, 2.5f);
    int32_t i = 0;
    float f = 0;
    file_linefile_get_int(RtString("other.txt"), 1.0f, i);
    file_linefile_get_float(RtString("other.txt"), 1.0f, f);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(f, 2.5f);
    // A line that is missing reads as 0.
    file_linefile_get_int(RtString("other.txt"), 9.0f, i);
    EXPECT_EQ(i, 0);
    // The flush writes other.txt with CR LF and leaves no file selected, as the empty name shows.
    file_linefile_flush_at_exit();
    EXPECT_EQ(read_file("other.txt"), "o\r\n2.5\r\n");
    EXPECT_STREQ(file_line_file.name, "");
}

TEST_F(LineFileTest, SameNameInAnotherCaseWritesBackAndReloads)
{
    write_file("case.txt", "one\n");
    file_linefile_put_text("case.txt", 1, RtString("two"));
    // A name that differs only in case counts as another file: the change is written out before
    // the reload, so the new name reads "two" and nothing is left dirty.
    EXPECT_EQ(get("CASE.TXT", 1), "two");
    EXPECT_STREQ(file_line_file.name, "CASE.TXT");
    EXPECT_EQ(file_line_file.dirty, 0);
    EXPECT_EQ(read_file("case.txt"), "one\r\ntwo\r\n");
}

TEST_F(LineFileTest, KeepsTwoHundredFiftySixLines)
{
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += "line " + std::to_string(i) + "\n";
    write_file("long.txt", data);
    // Lines past 255 are dropped at load.
    EXPECT_EQ(get("long.txt", 255), "line 255");
    EXPECT_EQ(file_line_file.last_line, 255);
    file_linefile_put_text("long.txt", 0, RtString("first"));
    file_linefile_flush_at_exit();
    std::string expect = "first\r\n";
    for (int i = 1; i < 256; ++i)
        expect += "line " + std::to_string(i) + "\r\n";
    // The write-back after one put therefore holds exactly 256 lines.
    EXPECT_EQ(read_file("long.txt"), expect);

    // Read back, the CR LF file is the same 256 lines.
    for (uint32_t n : { 0u, 1u, 128u, 255u })
        EXPECT_EQ(get("long.txt", n), n == 0 ? "first" : "line " + std::to_string(n));
}

TEST_F(LineFileTest, OverlongLinesAreCutAndTheirRestSkipped)
{
    write_file("wide.txt", std::string(3000, 'w') + "\r\nnext\r\n");
    EXPECT_EQ(get("wide.txt", 0), std::string(1023, 'w'));
    EXPECT_EQ(get("wide.txt", 1), "next");
    std::string wide(2000, 'p');
    file_linefile_put_text("wide.txt", 2, RtString(wide.c_str()));
    // A put is cut to the same 1023 characters.
    EXPECT_EQ(get("wide.txt", 2), std::string(1023, 'p'));
}

TEST_F(LineFileTest, FilesFromThePackAreWrittenToDiskUnderTheirPlainName)
{
    FilePack pack;
    set_base_path(pack, program_with_pack({ { "level.txt", lzo_pack(bytes_of("packed\r\n")) } }, false));
    file_general_pack = &pack;
    start_capture();
    EXPECT_EQ(get("level.txt", 0), "packed");
    end_capture();
    file_linefile_put_text("level.txt", 1, RtString("changed"));
    file_linefile_flush_at_exit();
    EXPECT_EQ(read_file("level.txt"), "packed\r\nchanged\r\n");
    // The pack is local, so the global pointer is cleared before it goes out of scope.
    file_general_pack = nullptr;
}

} // namespace
