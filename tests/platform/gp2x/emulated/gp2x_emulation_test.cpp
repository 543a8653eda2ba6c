// The emulated MMSP2 as hardware: aliasing RAM, registers that read back and
// are logged, a vertical sync that keeps changing, and a blitter that does
// what its registers say, row-checked against the RAM.
#include "platform/gp2x/hw.h"
#include "platform/gp2x/mmsp2_regs.h"

#include "tests/platform/gp2x/gp2x_test_support.h"

#include <chrono>
#include <cstring>
#include <unistd.h>

using namespace gp2x;
using mmsp2_emu::Block;
using mmsp2_emu::RegWrite;

namespace {

class Emulation : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        Console::SetUp();
        fd = open_physical_memory();
        ASSERT_GE(fd, 0);
        regs = static_cast<Mmsp2Regs*>(map_physical(fd, mmsp2_regs_phys, mmsp2_regs_bytes));
        blitter = static_cast<BlitterRegs*>(map_physical(fd, blitter_phys, blitter_bytes));
        ASSERT_NE(regs, nullptr);
        ASSERT_NE(blitter, nullptr);
    }
    void TearDown() override
    {
        ::close(fd);
        Console::TearDown();
    }

    uint16_t* ram16(uint32_t phys) { return reinterpret_cast<uint16_t*>(mmsp2_emu::physical(phys, 2)); }

    // Blitter registers, written in this order.
    void set(std::initializer_list<std::pair<uint32_t, uint32_t>> writes)
    {
        for (auto const& [offset, value] : writes)
            reg_write(blitter, offset, value);
    }

    // Starts an operation and polls until the blitter is idle; the polls.
    int run()
    {
        reg_write(blitter, blit_reg::run, 1);
        int polls = 1;
        while (reg_read(blitter, blit_reg::run) & 1)
            ++polls;
        return polls;
    }

    int fd = -1;
    Mmsp2Regs* regs = nullptr;
    BlitterRegs* blitter = nullptr;
};

TEST_F(Emulation, MappingsOfOneRangeAliasAndTheFrameBuffersLieInTheUpperArea)
{
    auto* upper = static_cast<uint8_t*>(map_physical(fd, upper_phys, upper_bytes));
    auto* frame_a = static_cast<uint8_t*>(map_physical(fd, frame_a_phys, frame_bytes));
    auto* frame_b = static_cast<uint8_t*>(map_physical(fd, frame_b_phys, frame_bytes));
    ASSERT_TRUE(upper && frame_a && frame_b);
    frame_a[7] = 0x5A;
    frame_b[frame_bytes - 1] = 0xA5;
    EXPECT_EQ(upper[0x01101000 + 7], 0x5A);
    EXPECT_EQ(upper[0x01381000 + frame_bytes - 1], 0xA5);
    EXPECT_EQ(*mmsp2_emu::physical(0x03101007, 1), 0x5A);
    upper[0x01101000] = 0x11;
    EXPECT_EQ(frame_a[0], 0x11);

    // Nothing outside the 32 MB maps; a reset clears the RAM under old mappings.
    EXPECT_EQ(map_physical(fd, 0x01FFF000, 0x2000), nullptr);
    EXPECT_EQ(map_physical(fd, 0x03FFF000, 0x2000), nullptr);
    EXPECT_EQ(map_physical(-1, upper_phys, 4096), nullptr);
    power_cycle();
    EXPECT_EQ(frame_a[7], 0);
    EXPECT_EQ(upper[0x01381000 + frame_bytes - 1], 0);
}

TEST_F(Emulation, RegistersReadBackTheirValuesAndEveryWriteIsLoggedInOrder)
{
    EXPECT_EQ(reg_read(regs, 0x0904), mmsp2_emu::clock_enable_0904_reset);
    EXPECT_EQ(reg_read(regs, 0x0910), mmsp2_emu::cpu_pll_reset);
    reg_write(regs, 0x2912, 0x1234);
    reg_write(blitter, 0x14, 0xDEADBEEF);
    reg_write(regs, 0x0910, 0x5904);
    EXPECT_EQ(reg_read(regs, 0x2912), 0x1234);
    EXPECT_EQ(reg_read(blitter, 0x14), 0xDEADBEEFu);
    EXPECT_EQ(mmsp2_emu::writes(),
              (std::vector<RegWrite> { { Block::mmsp2, 0x2912, 0x1234 },
                                       { Block::blitter, 0x14, 0xDEADBEEF },
                                       { Block::mmsp2, 0x0910, 0x5904 } }));
    // Reads are counted, not logged.
    EXPECT_EQ(mmsp2_emu::mmsp2_reads(0x2912), 1u);

    // A register that is not there, or a block that was never mapped, is ours.
    reg_write(regs, 0x10000, 1);
    reg_read(reinterpret_cast<Mmsp2Regs*>(ram16(upper_phys)), 0);
    EXPECT_EQ(gp2x_test::faults().size(), 2u);
    gp2x_test::faults().clear();
}

TEST_F(Emulation, VerticalSyncAlternatesInCounterModeAndKeepsChangingInRealTime)
{
    mmsp2_emu::config().vsync_reads = 2;
    std::string seen;
    for (int i = 0; i < 8; ++i)
        seen += (reg_read(regs, 0x1182) & 0x10) ? '1' : '0';
    EXPECT_EQ(seen, "00110011");

    // At 60 Hz both levels show within two fields.
    mmsp2_emu::config().vsync = mmsp2_emu::VsyncMode::realtime;
    bool saw_set = false, saw_clear = false;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!(saw_set && saw_clear) && std::chrono::steady_clock::now() < deadline) {
        bool const set = reg_read(regs, 0x1182) & 0x10;
        saw_set |= set;
        saw_clear |= !set;
    }
    EXPECT_TRUE(saw_set && saw_clear);
}

TEST_F(Emulation, FillWritesThePatternColourFromTheOddPixel)
{
    // 3 x 2 pixels from the second pixel of the word at 0x03000004, rows 640 bytes apart.
    set({ { 0x00, 0x30 },
          { 0x04, 0x03000004 },
          { 0x08, 640 },
          { 0x24, 0xF81F },
          { 0x2C, 3 + (2 << 16) },
          { 0x30, 0x7F0 } });
    EXPECT_EQ(run(), 3); // busy for two polls after the start
    for (uint32_t row : { 0u, 640u }) {
        EXPECT_EQ(*ram16(0x03000004 + row), 0);
        for (uint32_t x : { 2u, 4u, 6u })
            EXPECT_EQ(*ram16(0x03000004 + row + x), 0xF81F) << row << " " << x;
        EXPECT_EQ(*ram16(0x03000004 + row + 8), 0);
    }
    EXPECT_EQ(*ram16(0x03000004 + 1280 + 2), 0);
    EXPECT_EQ(mmsp2_emu::blitter_operations(), 1u);
}

TEST_F(Emulation, CopyAndKeyedCopyTakeTheSourceRowsByTheirStride)
{
    // A 3 x 2 source with a 6-byte stride starting at an odd pixel (0x02000002).
    uint16_t const source[2][3] = { { 1, 0xF810, 3 }, { 4, 5, 0xF810 } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            *ram16(0x02000002 + r * 6 + c * 2) = source[r][c];
    for (uint32_t x = 0; x < 4; ++x)
        *ram16(0x03000000 + x * 2) = *ram16(0x03000280 + x * 2) = 9;

    set({ { 0x00, 0x20 },
          { 0x04, 0x03000000 },
          { 0x08, 640 },
          { 0x0C, 0x1B0 },
          { 0x10, 0x02000000 },
          { 0x14, 6 },
          { 0x2C, 3 + (2 << 16) },
          { 0x30, 0xFCC + (0xF810u << 16) } });
    run();
    uint16_t const keyed[2][4] = { { 1, 9, 3, 9 }, { 4, 5, 9, 9 } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(*ram16(0x03000000 + r * 640 + c * 2), keyed[r][c]) << r << " " << c;

    reg_write(blitter, 0x30, 0x7CC);
    run();
    EXPECT_EQ(*ram16(0x03000002), 0xF810);
    EXPECT_EQ(*ram16(0x03000284), 0xF810);
}

TEST_F(Emulation, TheFlushAndTheOpeningOperationLeaveMemoryAlone)
{
    *ram16(frame_a_phys) = 0x1234;
    set({ { 0x00, 0x60 },
          { 0x04, frame_a_phys },
          { 0x08, 4 },
          { 0x0C, 0x120 },
          { 0x20, 0x30 },
          { 0x24, 0xFFFFFFFF },
          { 0x28, 0xFFFFFFFF },
          { 0x2C, 32 + (1 << 16) },
          { 0x30, 0x7AA } });
    run();
    reg_write(blitter, 0x30, 0x3AA);
    run();
    EXPECT_EQ(*ram16(frame_a_phys), 0x1234);
    EXPECT_EQ(*ram16(frame_a_phys + 126), 0);
    EXPECT_EQ(mmsp2_emu::blitter_operations(), 2u);
}

TEST_F(Emulation, ProgramFaultsAreReportedNotCarriedOut)
{
    struct Case {
        uint32_t dst, stride, size, operation;
    } const cases[] = {
        { 0x01FFFFFC, 640, 2 + (1 << 16), 0x7F0 },   // starts below the RAM
        { 0x03FFFD80, 640, 320 + (2 << 16), 0x7F0 }, // its second row leaves it
        { 0x03000000, 640, 1 + (1 << 16), 0x766 },   // an operation nobody emulated
    };
    for (Case const& c : cases) {
        gp2x_test::faults().clear();
        set({ { 0x00, 0x20 }, { 0x04, c.dst }, { 0x08, c.stride }, { 0x2C, c.size }, { 0x30, c.operation } });
        run();
        EXPECT_EQ(gp2x_test::faults().size(), 1u) << std::hex << c.dst;
    }
    EXPECT_EQ(*ram16(0x03FFFD80), 0);
    // A start while the blitter is still busy.
    gp2x_test::faults().clear();
    set({ { 0x04, 0x03000000 }, { 0x30, 0x7AA }, { 0x34, 1 }, { 0x34, 1 } });
    EXPECT_EQ(gp2x_test::faults().size(), 1u);
    gp2x_test::faults().clear();
}

} // namespace
