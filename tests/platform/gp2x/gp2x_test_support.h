// What the F100/F200 back end's tests share: a fresh emulated console for
// every test, a device root holding its files, a journal of console commands,
// and the emulation's faults collected instead of aborting.
#pragma once

#include "platform/gp2x/emulated/mmsp2_emulation.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// A write of the MMSP2 block and of the blitter, as the emulation logs them.
inline mmsp2_emu::RegWrite m(uint32_t offset, uint32_t value)
{
    return { mmsp2_emu::Block::mmsp2, offset, value };
}

inline mmsp2_emu::RegWrite b(uint32_t offset, uint32_t value)
{
    return { mmsp2_emu::Block::blitter, offset, value };
}

// The text before the first "0x" or "(nil)": a pointer's text differs in
// width between machines.
inline std::string up_to_address(std::string const& text)
{
    return text.substr(0, std::min(text.find("0x"), text.find("(nil)")));
}

class Console : public testing::Test {
protected:
    void SetUp() override
    {
        mkdir(root.file("dev").c_str(), 0700);
        mkdir(root.file("etc").c_str(), 0700);
        // The module is loaded: nothing to journal at the memory set-up.
        write_file(root.file("dev/mmuhack"), "");
        setenv("SORVEL_DEVICE_ROOT", root.path().c_str(), 1);
        setenv("SORVEL_JOURNAL", root.file("journal").c_str(), 1);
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
    }

    // Back to power-on in the middle of a test, faults still collected.
    void power_cycle()
    {
        mmsp2_emu::reset();
        mmsp2_emu::set_fault_handler(record_fault);
    }

    std::string journal() const { return read_text(root.file("journal")); }

    TempDir root;
};

} // namespace gp2x_test
