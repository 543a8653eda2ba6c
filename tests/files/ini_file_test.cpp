// INI files: the reader's rules line by line, lookups, changes and removals,
// the writer's exact text, save-load fixed points, and write-back that
// survives a failed save.
#include "files/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>

#include "files/file_pack.h"
#include "files_test_support.h"
#include "tests/support/address_space_limit.h"

using namespace files_test;

namespace {

class IniFileTest : public TempDirTest {
protected:
    void TearDown() override
    {
        // Cleared first, so file_ini_close_at_exit has no change to the open shared file_ini to
        // write back into the test directory.
        file_ini.dirty = 0;
        file_ini_close_at_exit();
        TempDirTest::TearDown();
    }
};

RtString t(char const* s)
{
    return RtString(s);
}

// Reads through the shared file_ini that file_ini_open filled; a missing section or key comes back
// as the text "NO_DATA".
std::string get(char const* section, char const* key)
{
    return file_ini_get(t(section), t(key)).data;
}

// Sections as "name{key=value,...}" in order.
std::string shape(IniFile const& ini)
{
    std::string out;
    for (int32_t i = 0; i < ini.sections.count; ++i) {
        IniSection const& s = ini.sections[i];
        out += std::string(s.name.data) + "{";
        for (int32_t j = 0; j < s.entries.count; ++j)
            out += std::string(j ? "," : "") + s.entries[j].key.data + "=" + s.entries[j].value.data;
        out += "}";
    }
    return out;
}

// Loads into a local IniFile and leaves the shared file_ini alone; t.ini lands in the test's own
// directory because the fixture made that the working directory.
std::string loaded(std::string const& text)
{
    write_file("t.ini", text);
    IniFile ini;
    ini.load(t("t.ini"));
    // Loading by itself is no change, so nothing would be saved for it.
    EXPECT_EQ(ini.dirty, 0);
    return shape(ini);
}

TEST_F(IniFileTest, ReaderRules)
{
    struct Case {
        char const* text;
        char const* expect;
    };
    // What the cases show: a header with no entries is dropped; entries before any header go to a
    // nameless section; a name is trimmed and ends at its first blank; an inline "; note" stays in
    // the value, and a trailing tab goes while trailing spaces stay; empty or blank-only values,
    // keys with a blank and lines without '=' are skipped, yet an empty key is kept; the value
    // starts after the first '='; an empty or '='-led header repeats the previous name.
    Case const cases[] = {
        { "[Audio]\nx = 1\n[Video]\n[Keys]\ny=2\n", "Audio{x=1}Keys{y=2}" },
        { "x=1\n[Main]\nk=v\n", "{x=1}Main{k=v}" },
        { "[ Main ]\na=1\n[Main Section]\nb=2\n", "Main{a=1}Main{b=2}" },
        { "[s]\nk = a ; note\nt = v\t\nu = w  \r\n", "s{k=a ; note,t=v,u=w  }" },
        { "[s]\nkey =\nmy key = v\nkey = \t \nnoequals\n=empty key\n", "s{=empty key}" },
        { "  ; comment\n\t[s]\n   k=v\n\n;x=1\n", "s{k=v}" },
        { "[s]\nk==v\nq=a=b\n", "s{k==v,q=a=b}" },
        { "[a]\nk=1\n[]\nm=2\n", "a{k=1}a{m=2}" },
        { "[x]]\nk=1\n[=y]\nj=2\n", "x]{k=1}x]{j=2}" },
        { "[s]\r\nk=v\r\n", "s{k=v}" },
        { "", "" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(loaded(c.text), c.expect) << c.text;
}

TEST_F(IniFileTest, LookupsIgnoreCaseAndTakeTheFirstMatch)
{
    // Two sections whose names differ only in case, the first holding two keys that differ only in
    // case.
    write_file("game.ini", "[main]\nwidth=320\nWIDTH=999\n[MAIN]\nheight=240\n");
    file_ini_open(t("game.ini"));
    EXPECT_EQ(get("MAIN", "Width"), "320");
    // A lookup stops in the first section whose name matches, so height in the second one is never
    // reached.
    EXPECT_EQ(get("Main", "height"), "NO_DATA");
    EXPECT_EQ(get("nothing", "width"), "NO_DATA");
    // The path is kept exactly as it was given.
    EXPECT_EQ(file_ini.path.compare_text("game.ini"), 0);
}

TEST_F(IniFileTest, PutsRemovalsAndTheWrittenText)
{
    // new.ini does not exist yet; opening it still makes it the target of the puts.
    file_ini_open(t("new.ini"));
    file_ini_put(t("a"), t("k"), t("1"));
    file_ini_put(t("b"), t("k"), t("2"));
    file_ini_put(t("c"), t("k"), t("3"));
    // "A" and "K" match "a" and "k", so this replaces 1 with one instead of adding a section.
    file_ini_put(t("A"), t("K"), t("one"));
    // An empty value for a key that is absent adds the key with an empty value.
    file_ini_put(t("c"), t("gone"), t(""));
    file_ini_put(t("b"), t("x"), t("y"));
    // For a key that is present, an empty value removes it.
    file_ini_put(t("b"), t("k"), t(""));
    EXPECT_EQ(file_ini.dirty, 1);
    // An empty key and value remove the whole matching section; for "none" there is nothing to
    // remove. Removing a, the first of three, leaves c ahead of b.
    file_ini_put(t("A"), t(""), t(""));
    file_ini_put(t("none"), t(""), t(""));
    EXPECT_EQ(shape(file_ini), "c{k=3,gone=}b{x=y}");
    // Opening another file is what writes new.ini, with CR LF line ends.
    file_ini_open(t("other.ini"));
    EXPECT_EQ(read_file("new.ini"), "[c]\r\nk=3\r\ngone=\r\n[b]\r\nx=y\r\n");

    // The key saved without a value is ignored on the next load.
    file_ini_open(t("new.ini"));
    EXPECT_EQ(shape(file_ini), "c{k=3}b{x=y}");
    EXPECT_EQ(file_ini.dirty, 0);
}

TEST_F(IniFileTest, SaveThenLoadIsAFixedPoint)
{
    write_file("fix.ini", "x=1\n[Main]\nwidth = 320\nname=Glider Pilot ; best\n[Keys]\nfire=B\n");
    file_ini_open(t("fix.ini"));
    file_ini_put(t("Main"), t("height"), t("240"));
    file_ini_open(t("elsewhere.ini"));
    std::string first = read_file("fix.ini");
    // The nameless section is written first as "[]", the spaces around '=' are gone, the note
    // stays in the value, and height follows Main's existing entries.
    EXPECT_EQ(first,
              "[]\r\nx=1\r\n[Main]\r\nwidth=320\r\nname=Glider Pilot ; best\r\nheight=240\r\n[Keys]\r\nfire=B\r\n");
    // Load and save again: the same text.
    file_ini_open(t("fix.ini"));
    std::string before = shape(file_ini);
    // Nothing changed since the load, so dirty is set by hand to force a second save of the same
    // content.
    file_ini.dirty = 1;
    file_ini_open(t("elsewhere.ini"));
    EXPECT_EQ(read_file("fix.ini"), first);
    IniFile again;
    again.load(t("fix.ini"));
    EXPECT_EQ(shape(again), before);

    // The documented exceptions: an emptied section and a nameless section
    // after others do not come back as they were.
    file_ini_open(t("fix.ini"));
    // Keys loses its only entry, and a header with no entries is dropped on the next load.
    file_ini_put(t("Keys"), t("fire"), t(""));
    file_ini_put(t(""), t("late"), t("1"));
    file_ini_open(t("elsewhere.ini"));
    IniFile changed;
    changed.load(t("fix.ini"));
    EXPECT_EQ(shape(changed), "{x=1,late=1}Main{width=320,name=Glider Pilot ; best,height=240}");
}

TEST_F(IniFileTest, MemoryPathsAreNeverWrittenAndNewFilesCanBeMadeBesideAPack)
{
    FilePack pack;
    // The pack is appended to a copy of this program inside the temp directory, not to the running
    // executable.
    set_base_path(pack, program_with_pack({ { "packed.ini", lzo_pack(bytes_of("[p]\nk=v\n")) } }, false));
    file_general_pack = &pack;

    start_capture();
    file_ini_open(t("packed.ini"));
    end_capture();
    EXPECT_EQ(get("p", "k"), "v");
    EXPECT_EQ(std::string(file_ini.path.data).substr(0, 6), "mem://");
    file_ini_put(t("p"), t("k"), t("changed"));
    start_capture();
    file_ini_open(t("fresh.ini"));
    end_capture();
    // Leaving a changed memory file writes nothing to disk and queues nothing for a retry.
    EXPECT_FALSE(file_exists_on_disk("packed.ini"));
    EXPECT_EQ(file_ini_unsaved_count(), 0);

    // Not on disk and not in the pack: still created under its own name.
    EXPECT_EQ(file_ini.path.compare_text("fresh.ini"), 0);
    file_ini_put(t("s"), t("k"), t("v"));
    file_ini_close_at_exit();
    EXPECT_EQ(read_file("fresh.ini"), "[s]\r\nk=v\r\n");
    // The pack is a local object, so the global pointer is cleared before it goes out of scope.
    file_general_pack = nullptr;
}

TEST_F(IniFileTest, FailedSavesKeepTheOldFileAndAreRetried)
{
    write_file("big.ini", "[old]\nk=v\n");
    file_ini_open(t("big.ini"));
    // Each line is at least 45 bytes ("key0=", the 38-character value, CR LF), so 200 of them come
    // to at least 9,000 bytes, more than twice the 4 KiB limit set next.
    for (int i = 0; i < 200; ++i)
        file_ini_put(t("section"), t(("key" + std::to_string(i)).c_str()), t("a value long enough to pass the limit"));

    // Files may not grow beyond 4 KiB for a while: the save fails.
    rlimit const old_limit = limit_file_size(4096);
    start_capture();
    file_ini_open(t("other.ini"));
    std::string printed = end_capture();
    // Two lines in this order: the failed save of big.ini, then the failed read of other.ini,
    // which does not exist.
    EXPECT_EQ(printed, "can't write to file: big.ini\nrequest: fopen(\"other.ini\", \"rb\") failed\n");
    // The failed save left the old text whole rather than a cut-off file.
    EXPECT_EQ(read_file("big.ini"), "[old]\nk=v\n");
    // The unsaved file is kept for a retry, while file_ini itself is clean and already points at
    // other.ini.
    EXPECT_EQ(file_ini_unsaved_count(), 1);
    EXPECT_EQ(file_ini.dirty, 0);
    EXPECT_EQ(file_ini.path.compare_text("other.ini"), 0);

    // The limit must be back before the next open, or the retry would fail again.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    start_capture();
    file_ini_open(t("third.ini"));
    end_capture();
    // The next open retried the save; big.ini now holds both the old section and the new one.
    EXPECT_EQ(file_ini_unsaved_count(), 0);
    IniFile saved;
    saved.load(t("big.ini"));
    EXPECT_EQ(saved.find("section", "key199")->compare_text("a value long enough to pass the limit"), 0);
    EXPECT_EQ(saved.find("old", "k")->compare_text("v"), 0);
}

TEST_F(IniFileTest, LoadsAThousandSectionsWithFiveHundredTwelveEntriesEach)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    write_file("many.ini", text);
    IniFile ini;
    ini.load(t("many.ini"));
    ASSERT_EQ(ini.sections.count, 1000);
    // Each section starts with room for 512 entries even when it holds only one.
    EXPECT_EQ(ini.sections[999].entries.capacity, 512);
    EXPECT_EQ(ini.find("S500", "K")->compare_text("500"), 0);
    EXPECT_EQ(ini.sections.grow_step, 16);
    // The list as 1000 appends leave it: 8 first, then whole steps of 16.
    EXPECT_EQ(ini.sections.first_capacity, 8);
    // 1008 is the smallest multiple of 16 that is not below 1000.
    EXPECT_EQ(ini.sections.capacity, 1008);
}

TEST_F(IniFileTest, LoadingTakesTimeInProportionAndASectionCostsItsOwnEntries)
{
    // 20,000 keys in one section, then a section of one key, then 20,000
    // headers without entries.
    std::string text = "[big]\n";
    for (int i = 0; i < 20000; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[small]\nk=v\n";
    for (int i = 0; i < 20000; ++i)
        text += "[empty" + std::to_string(i) + "]\n";
    write_file("big.ini", text);
    IniFile ini;
    ini.load(t("big.ini"));
    // The 20,000 headers after small have no entries and are dropped, so the section list never
    // grows past its first 8.
    ASSERT_EQ(ini.sections.count, 2);
    EXPECT_EQ(ini.sections.capacity, 8);
    EXPECT_EQ(ini.sections[0].entries.count, 20000);
    // Entries grow in steps of 128: 20000 / 128 is 156 in integer division, and 157 steps give
    // 20,096.
    EXPECT_EQ(ini.sections[0].entries.capacity, 128 * (20000 / 128 + 1));
    EXPECT_EQ(ini.find("big", "k19999")->compare_text("19999"), 0);
    // The small section gets the 512 entries every section starts with,
    // not the room the big one needed.
    EXPECT_EQ(ini.sections[1].entries.count, 1);
    EXPECT_EQ(ini.sections[1].entries.capacity, 512);
}

TEST_F(IniFileTest, AFileThatDoesNotFitInMemoryLoadsNothingAndIsNeverOverwritten)
{
    if (!address_space_can_be_limited)
        GTEST_SKIP() << "the sanitizers' shadow memory does not fit a 256 MB address space";
    // 1.3 MB of text asking for 100,000 lists of 512 entries: over 1.2 GB.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "[s" + std::to_string(i) + "]\nk=v\n";
    write_file("bomb.ini", text);
    // The child runs under a 256 MB address space (256 << 20 bytes), so running out of memory
    // there cannot take down the test process.
    LimitedRun const run = run_with_address_space_limit(rlim_t { 256 } << 20, [] {
        file_ini_open(t("bomb.ini"));
        // A load that ran out of memory must leave no sections and an empty path; returning 1
        // reports that it did not.
        if (file_ini.sections.count != 0 || file_ini.path.length != 0)
            return 1;
        // With the path cleared, this put and close must leave bomb.ini as it was, which the last
        // check compares byte for byte.
        file_ini_put(t("s1"), t("k"), t("changed"));
        file_ini_close_at_exit();
        return 0;
    });
    if (!run.limited)
        GTEST_SKIP() << "address-space limits are not applied here (an emulator)";
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "Out of memory\n");
    EXPECT_EQ(read_file("bomb.ini"), text);
}

} // namespace
