// Directory commands: the wildcard rule, the listing's order and count, the
// working directory's name and the directory test.
#include "files/dir_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dirent.h>

#include "files_test_support.h"

using namespace files_test;

namespace {

TEST(WildcardTest, Rules)
{
    struct Case {
        char const* pattern;
        char const* name;
        int32_t expect;
    };
    // Matching ignores case. "*.*" also matches a name with no dot. "?" and "*" do not stand for a
    // dot, since "a?c" rejects "a.c" and "*.png" rejects "a.png.bak". "*" backtracks over several
    // candidates. Brackets are literal characters. An empty pattern matches nothing.
    Case const cases[] = {
        { "*.*", "README", 1 },
        { "*.*", "a.b", 1 },
        { "*.png", "a.PNG", 1 },
        { "*.png", "x.png.png", 1 },
        { "*.png", "a.png.bak", 0 },
        { "a?c", "abc", 1 },
        { "a?c", "ABC", 1 },
        { "a?c", "a.c", 0 },
        { "a?c", "abcd", 0 },
        { "data*", "data", 1 },
        { "data*", "data01.bin", 1 },
        { "*", "anything.at.all", 1 },
        { "**", "anything", 1 },
        { "", "a", 0 },
        { "*a*b*c", "xxaxxbxxbxc", 1 },
        { "*ab", "aab", 1 },
        { "a*b?d", "a.b.bcd", 1 },
        { "[a]", "[A]", 1 },
        { "?", ".", 0 },
        { "*.", "x.", 1 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(txt_wildcard_match(c.pattern, c.name), c.expect) << c.pattern << " " << c.name;
}

class DirListTest : public TempDirTest {};

TEST_F(DirListTest, DirectoriesFirstThenMatchingFilesInSystemOrder)
{
    mkdir("gfx", 0777);
    for (char const* name : { "a.txt", "b.png", "c.txt" })
        write_file(name, "x");
    // The expectation is built from readdir itself because the listing keeps the system's order
    // within each group.
    std::vector<std::string> dirs, txt;
    DIR* d = opendir(".");
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == "gfx")
            dirs.push_back(name);
        else if (name != "b.png")
            txt.push_back(name);
    }
    closedir(d);

    RtStringArray out;
    // The result packs two counts: 65536 times the directory count plus the matching file count,
    // so three directories and two .txt files give 196610.
    EXPECT_EQ(file_list_dir(RtString("*.TXT"), out), 65536.0f * 3 + 2);
    ASSERT_EQ(out.dim1, 5);
    std::vector<std::string> expect = dirs;
    expect.insert(expect.end(), txt.begin(), txt.end());
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(out.element(i).data, expect[size_t(i)]);

    // Directories are listed whatever the pattern; an empty pattern matches no files.
    EXPECT_EQ(file_list_dir(RtString(""), out), 65536.0f * 3);
    EXPECT_EQ(out.dim1, 3);
    EXPECT_EQ(file_list_dir(RtString("*.*"), out), 65536.0f * 3 + 3);
}

TEST_F(DirListTest, CurrentDirectoryAndDirectoryTest)
{
    // The directory name ends with a slash, except that the root is just "/".
    EXPECT_EQ(std::string(file_get_current_dir().data), dir + "/");
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_STREQ(file_get_current_dir().data, "/");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mkdir("sub", 0777);
    write_file("plain", "");
    symlink("sub", "link");
    EXPECT_EQ(sys_is_directory("sub"), 1);
    // A symbolic link to a directory counts as a directory; a missing path gives 0.
    EXPECT_EQ(sys_is_directory("link"), 1);
    EXPECT_EQ(sys_is_directory("plain"), 0);
    EXPECT_EQ(sys_is_directory("missing"), 0);
}

} // namespace
