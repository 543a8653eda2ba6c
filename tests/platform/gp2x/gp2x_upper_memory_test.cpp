// The upper-memory allocator: its set-up (the mmuhack module, /dev/mem), its
// first-fit search around the reserved areas, and its complaints.
#include "platform/gp2x/upper_memory.h"

#include "gfx2d/render_target.h"
#include "platform/gp2x/hw.h"
#include "platform/gp2x/mmsp2_display.h"

#include "gp2x_test_support.h"
#include "tests/support/deadline.h"

#include <cstring>
#include <unistd.h>

namespace {

// TearDown releases the allocator, so no test inherits a mapping or block table from the one
// before.
class UpperMemory : public gp2x_test::Console {
protected:
    void TearDown() override
    {
        plat_upper_mem_release();
        Console::TearDown();
    }

    // Sets up the allocator; what it printed.
    std::string init()
    {
        testing::internal::CaptureStdout();
        plat_upper_mem_init();
        return testing::internal::GetCapturedStdout();
    }

    // Address of 1024-byte block b in the mapping; for example, block(2) is base + 2048.
    uint8_t* block(int32_t b) { return plat_upper_mem_base() + static_cast<size_t>(b) * 1024; }
};

TEST_F(UpperMemory, SetUpMapsThe32MegabytesAndReservesTheSystemsAreas)
{
    // init prints the mapped address; up_to_address cuts it off, because its width differs between
    // machines.
    EXPECT_EQ(gp2x_test::up_to_address(init()), "Got /dev/mem at ");
    ASSERT_NE(plat_upper_mem_base(), nullptr);
    EXPECT_GE(plat_upper_mem_fd(), 0);
    // The physical address is 0x02000000 plus the offset from the base, so base + 1024 gives
    // 0x02000400.
    EXPECT_EQ(plat_upper_phys_addr(plat_upper_mem_base()), 0x02000000u);
    EXPECT_EQ(plat_upper_phys_addr(plat_upper_mem_base() + 1024), 0x02000400u);
    for (int32_t b = 0; b < upper_block_count; ++b) {
        // Right after set-up, only four entries are nonzero: 512 at block 16384, 150 at blocks
        // 17412 and 19972, and 32 at block 22528. Every other block reads 0, meaning free.
        int32_t const expected = b == 16384 ? 512 : b == 17412 || b == 19972 ? 150 : b == 22528 ? 32 : 0;
        ASSERT_EQ(plat_upper_block_entry(b), expected) << b;
    }
    // The base is the emulated RAM: a write there is a write at 0x02000000.
    plat_upper_mem_base()[5] = 0x77;
    EXPECT_EQ(*mmsp2_emu::physical(0x02000005, 1), 0x77);

    // While set up, a second set-up does nothing.
    uint8_t* base = plat_upper_mem_base();
    void* p = UpperMalloc(1);
    // The one-block allocation set entry 0 to 1. A second init that rebuilt the table would have
    // cleared it, so checking it still holds 1 shows the call was ignored.
    EXPECT_EQ(init(), "");
    EXPECT_EQ(plat_upper_mem_base(), base);
    EXPECT_EQ(plat_upper_block_entry(0), 1);
    UpperFree(p);

    // Release unmaps and closes: the base becomes null and the descriptor -1.
    plat_upper_mem_release();
    EXPECT_EQ(plat_upper_mem_base(), nullptr);
    EXPECT_EQ(plat_upper_mem_fd(), -1);
}

TEST_F(UpperMemory, TheMmuhackModuleIsLoadedThroughTheConsolesCommands)
{
    // What stands at "/etc/open2x" and "/dev/mmuhack". A FIFO without a
    // writer would hold an ordinary open for ever: it is neither the file
    // nor the device, so it counts as missing.
    enum class Is { missing, there, fifo };
    struct Case {
        Is open2x, device;
        char const* printed;
        char const* journal;
    } const cases[] = {
        { Is::there, Is::there, "On Open2X modprobing mmuhack.o\n", "shell /sbin/modprobe mmuhack\n" },
        { Is::missing, Is::there, "", "" },
        // insmod cannot make the device appear on a PC.
        { Is::missing, Is::missing, "MMU hack failed\n", "shell /sbin/insmod mmuhack.o\n" },
        { Is::fifo, Is::there, "", "" },
        { Is::missing, Is::fifo, "MMU hack failed\n", "shell /sbin/insmod mmuhack.o\n" },
    };
    // place removes whatever stands at path, then leaves it absent, writes an empty file, or makes
    // a FIFO. A failing ASSERT here ends only the lambda, but the failure is still recorded.
    auto place = [](std::string const& path, Is what) {
        std::remove(path.c_str());
        if (what == Is::there)
            write_file(path, "");
        if (what == Is::fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        }
    };
    // The deadline bounds the loop in case opening one of the FIFOs blocks.
    Deadline deadline(10);
    // Each case starts with no journal, so it sees only the commands of its own init, and ends
    // with a release so the next init sets up again.
    for (Case const& c : cases) {
        std::remove(root.file("journal").c_str());
        place(root.file("etc/open2x"), c.open2x);
        place(root.file("dev/mmuhack"), c.device);
        std::string const printed = init();
        // Only the text before "Got" is compared, since the rest carries the address.
        EXPECT_EQ(printed.substr(0, printed.find("Got")), c.printed);
        EXPECT_EQ(journal(), c.journal);
        EXPECT_NE(plat_upper_mem_base(), nullptr) << "a module failure does not stop the start-up";
        plat_upper_mem_release();
    }
}

TEST_F(UpperMemory, AllocationsTakeWholeBlocksFirstFit)
{
    init();
    EXPECT_EQ(UpperMalloc(1), block(0));
    EXPECT_EQ(UpperMalloc(1024), block(1));
    // 1025 bytes round up to two blocks, 2 and 3, so the next single block lands at 4.
    EXPECT_EQ(UpperMalloc(1025), block(2));
    EXPECT_EQ(UpperMalloc(1), block(4));
    EXPECT_EQ(GetUpperSize(block(2)), 2048);
    // Only an allocation's first entry holds its size; block 3, inside the allocation at block 2,
    // reads 0.
    EXPECT_EQ(GetUpperSize(block(3)), 0);
    UpperFree(block(1));
    // The freed block 1 is one block long and 2048 needs two, so the search goes on past block 4
    // to blocks 5 and 6.
    EXPECT_EQ(UpperMalloc(2048), block(5)) << "a free run too short for the request is passed over";
    EXPECT_EQ(UpperMalloc(1024), block(1)) << "the freed block is found first";

    void* z = plat_upper_calloc(3000);
    // 3000 bytes round up to three blocks, 7 to 9, which is the 3072 that GetUpperSize reports.
    ASSERT_EQ(z, block(7));
    EXPECT_EQ(GetUpperSize(z), 3072);
}

TEST_F(UpperMemory, ASearchSkipsTheReservedAreasAndEndsAtTheTable)
{
    init();
    ASSERT_EQ(UpperMalloc(16384 * 1024), block(0));
    // Blocks 16384 + 512 = 16896 up to the reserved entry at 17412 give only 516 free blocks, too
    // few for 600. The search resumes after that entry at 17412 + 150 = 17562, where 2410 blocks
    // are free.
    EXPECT_EQ(UpperMalloc(600 * 1024), block(17562));

    testing::internal::CaptureStdout();
    EXPECT_EQ(UpperMalloc(0), nullptr) << "0 bytes ask for 4194304 blocks";
    EXPECT_EQ(UpperMalloc(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(UpperMalloc(40000 * 1024), nullptr);
    // From block 22560 on all is free, 10208 blocks: one more reaches past the table.
    EXPECT_EQ(UpperMalloc(10209 * 1024), nullptr);
    // Each failure prints the message with no newline, so the four requests leave one run of text.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UpperMalloc out of mem!UpperMalloc out of mem!UpperMalloc out of mem!UpperMalloc out of mem!");
    // 22560 + 10208 = 32768 blocks, exactly 32 MB: the request fills the table to its end.
    EXPECT_EQ(UpperMalloc(10208 * 1024), block(22560));
}

TEST_F(UpperMemory, FreesOfForeignOrMisalignedPointersAreReported)
{
    init();
    ASSERT_EQ(UpperMalloc(3000), block(0));
    ASSERT_EQ(UpperMalloc(10), block(3));

    testing::internal::CaptureStderr();
    UpperFree(block(0) + 100);
    UpperFree(block(1)); // inside an allocation: frees nothing
    int outside = 0;
    UpperFree(&outside);
    UpperFree(plat_upper_mem_base() + 0x2000000);
    EXPECT_EQ(GetUpperSize(&outside), -1);
    // Five calls leave four complaint lines, so one of these calls reports nothing.
    std::string const complaints = testing::internal::GetCapturedStderr();

    std::vector<std::string> lines;
    std::istringstream in(complaints);
    for (std::string line; std::getline(in, line);)
        lines.push_back(gp2x_test::up_to_address(line));
    EXPECT_EQ(lines,
              (std::vector<std::string> {
                  "delete error: ", "UpperFree of not UpperMalloced mem: ", "UpperFree of not UpperMalloced mem: ",
                  "GetUpperSize of not UpperMalloced mem: " }));
    // The misaligned pointer still freed block 0's three-block allocation, while block 3's stays.
    // Three blocks then fit at block 0 again.
    EXPECT_EQ(plat_upper_block_entry(0), 0) << "the misaligned pointer freed its allocation";
    EXPECT_EQ(plat_upper_block_entry(3), 1);
    EXPECT_EQ(UpperMalloc(3 * 1024), block(0));
}

TEST_F(UpperMemory, NothingIsHandedOutBeforeTheSetUp)
{
    testing::internal::CaptureStdout();
    // Before set-up every request fails with the out-of-memory message.
    EXPECT_EQ(UpperMalloc(16), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
}

using UpperMemoryDeathTest = UpperMemory;

TEST_F(UpperMemoryDeathTest, AMissingMemoryDeviceEndsTheProgramWithAMessage)
{
    mmsp2_emu::config().memory_opens = false;
    // With the memory device refusing to open, set-up exits with code 3. The text is matched
    // against stderr as a regular expression.
    EXPECT_EXIT(plat_upper_mem_init(), testing::ExitedWithCode(3), "Can't open /dev/mem: ");
    mmsp2_emu::config().memory_opens = true;
    mmsp2_emu::config().memory_maps = false;
    EXPECT_EXIT(plat_upper_mem_init(), testing::ExitedWithCode(3), "Can't map /dev/mem at 0x02000000: ");
}

TEST_F(UpperMemoryDeathTest, ARegisterBlockThatCannotBeMappedEndsTheScreenOpen)
{
    init();
    mmsp2_emu::config().memory_maps = false;
    // The screen open maps the register block itself, apart from the allocator set up by init, so
    // refusing mappings now makes that open exit with code 3.
    EXPECT_EXIT(plat_mmsp2_screen_open(gfx_render_target, 0, 320, 240, 0), testing::ExitedWithCode(3),
                "Can't map /dev/mem at 0xC0000000: ");
}

} // namespace
