// Saves killed halfway: a child process saves a large INI file, line file or
// channel file and is killed at a random moment of the save, again and
// again. The target must always hold one whole version, the old or the new,
// and at most one temporary file may stay beside it; the next save that is
// not killed leaves none.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/file_channel.h"
#include "files/ini_file.h"
#include "files/line_file.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

// One kind of save: the file's text for a version, and the save itself.
struct Saver {
    char const* name;
    std::function<std::string(int version)> text;
    std::function<void(std::string const& path, int version)> save;
};

std::string filler(int version, int i, size_t length)
{
    std::string s = "v" + std::to_string(version) + "-" + std::to_string(i) + "-";
    while (s.size() < length)
        s += char('a' + (s.size() + size_t(version)) % 26);
    return s;
}

constexpr int ini_entries = 2000;

std::string ini_text(int version)
{
    std::string text = "[data]\r\n";
    for (int i = 0; i < ini_entries; ++i)
        text += "k" + std::to_string(i) + "=" + filler(version, i, 40) + "\r\n";
    return text;
}

void save_ini(std::string const& path, int version)
{
    IniFile ini;
    ini.path = RtString(path.c_str());
    IniSection section;
    section.name = RtString("data");
    section.entries.resize(ini_entries);
    for (int i = 0; i < ini_entries; ++i) {
        section.entries[i].key = RtString(("k" + std::to_string(i)).c_str());
        section.entries[i].value = RtString(filler(version, i, 40).c_str());
    }
    section.entries.count = ini_entries;
    ini.sections.append(section);
    ini.dirty = 1;
    ini.save();
}

std::string line_text(int version)
{
    std::string text;
    for (int i = 0; i < linefile_max_lines; ++i)
        text += filler(version, i, 400) + "\r\n";
    return text;
}

void save_lines(std::string const& path, int version)
{
    for (int i = 0; i < linefile_max_lines; ++i)
        file_linefile_put_text(path.c_str(), uint32_t(i), RtString(filler(version, i, 400).c_str()));
    file_linefile_select(file_line_file, nullptr);
}

constexpr int channel_blocks = 300;

std::string channel_text(int version)
{
    std::string text;
    for (int i = 0; i < channel_blocks; ++i)
        text += filler(version, i, 1000);
    return text;
}

void save_channel(std::string const& path, int version)
{
    file_channel_open(0, RtString(path.c_str()), 0);
    for (int i = 0; i < channel_blocks; ++i)
        file_write_bytes(0, RtString(filler(version, i, 1000).c_str()));
    file_close(0);
}

int temporary_files(std::string const& dir)
{
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            n += std::string(e->d_name).rfind(".sorvel-write-", 0) == 0;
        closedir(d);
    }
    return n;
}

// Starts a child that saves `version` and says when its save begins; the
// child is killed `delay` after that (never, when delay is negative). The
// time from the start of the save to the child's end.
std::chrono::microseconds save_in_child(Saver const& saver, std::string const& path, int version,
                                        std::chrono::microseconds delay)
{
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        char go = 1;
        if (write(ready[1], &go, 1) != 1)
            _exit(2);
        saver.save(path, version);
        _exit(0);
    }
    close(ready[1]);
    char go;
    EXPECT_EQ(read(ready[0], &go, 1), 1);
    auto const start = std::chrono::steady_clock::now();
    close(ready[0]);
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (delay.count() < 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << saver.name;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

class KilledSavesTest : public TempDirTest {};

TEST_F(KilledSavesTest, LeaveTheOldOrTheNewFileAndOneTemporaryFileAtMost)
{
    Saver const savers[] = {
        { "INI file", ini_text, save_ini },
        { "line file", line_text, save_lines },
        { "channel file", channel_text, save_channel },
    };
    unsigned const seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each kind gets at least 5 kills and at most 40, as many as fit into
    // half a second (slower builds and emulators get fewer).
    constexpr int least_kills = 5, most_kills = 40;
    constexpr std::chrono::milliseconds budget(500);
    for (Saver const& saver : savers) {
        SCOPED_TRACE(saver.name);
        std::string const dir = at(saver.name);
        ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
        std::string const path = dir + "/target.dat";
        write_file(path, saver.text(0));
        // An uninterrupted save shows how long one takes here.
        auto const whole = save_in_child(saver, path, 1, std::chrono::microseconds(-1));
        ASSERT_EQ(read_file(path), saver.text(1));
        ASSERT_EQ(temporary_files(dir), 0);

        int current = 1;
        // Kills come at a random moment up to a little past that; each kill
        // that came too late narrows the range, in case the measured save
        // was a slow one.
        long latest = long(whole.count()) * 5 / 4;
        int cut_short = 0;
        auto const begin = std::chrono::steady_clock::now();
        for (int kill = 0;
             kill < most_kills && (kill < least_kills || std::chrono::steady_clock::now() - begin < budget); ++kill) {
            int const version = current + 1;
            long const moment = std::uniform_int_distribution<long>(0, latest)(random);
            save_in_child(saver, path, version, std::chrono::microseconds(moment));
            std::string const now = read_file(path);
            if (now == saver.text(version)) {
                current = version;
                latest = latest * 2 / 3;
            } else {
                ++cut_short;
                ASSERT_EQ(now, saver.text(current)) << "kill " << kill << ": neither the old nor the new file";
            }
            ASSERT_LE(temporary_files(dir), 1) << "kill " << kill;
        }
        EXPECT_GT(cut_short, 0) << "no kill came during a save";

        save_in_child(saver, path, current + 1, std::chrono::microseconds(-1));
        EXPECT_EQ(read_file(path), saver.text(current + 1));
        EXPECT_EQ(temporary_files(dir), 0);
    }
}

} // namespace
