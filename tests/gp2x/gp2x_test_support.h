// What the F100/F200 back-end tests share: a fresh emulated console for every
// test, a device root holding its files, a journal of console commands, and
// the emulation's faults collected instead of aborting.
#pragma once

#include "platform/host/mmsp2_emulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace gp2x_test {

inline std::vector<std::string>& faults()
{
    static std::vector<std::string> list;
    return list;
}

inline void record_fault(char const* message)
{
    faults().push_back(message);
}

inline std::string read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text before the first "0x" or "(nil)": a pointer's text differs in
// width between machines.
inline std::string up_to_address(std::string const& text)
{
    size_t at = std::min(text.find("0x"), text.find("(nil)"));
    return text.substr(0, at);
}

class Console : public testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/sorvel-gp2x-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        mkdir((root + "/dev").c_str(), 0700);
        mkdir((root + "/etc").c_str(), 0700);
        // The module is loaded: nothing to journal at the memory set-up.
        write_file(root + "/dev/mmuhack", "");
        setenv("SORVEL_DEVICE_ROOT", root.c_str(), 1);
        setenv("SORVEL_JOURNAL", (root + "/journal").c_str(), 1);
        mmsp2_emu::reset();
        mmsp2_emu::set_fault_handler(record_fault);
        faults().clear();
    }

    void TearDown() override
    {
        EXPECT_TRUE(faults().empty()) << "emulation fault: " << faults().front();
        EXPECT_EQ(mmsp2_emu::abandoned_waits(), 0u);
        mmsp2_emu::set_fault_handler(nullptr);
        unsetenv("SORVEL_DEVICE_ROOT");
        unsetenv("SORVEL_JOURNAL");
        nftw(root.c_str(), [](char const* p, struct stat const*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }

    std::string journal() const { return read_file(root + "/journal"); }

    std::string root;
};

} // namespace gp2x_test
