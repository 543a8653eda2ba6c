// The identity read over I2C against the emulated controller and EEPROM: the
// register sequence, and what a dead or failing transfer leaves.
#include "platform/gp2x/blitter.h"
#include "platform/gp2x/i2c_id.h"

#include "gp2x_test_support.h"

#include <cstring>
#include <unistd.h>

using gp2x_test::m;
using mmsp2_emu::RegWrite;
using Writes = std::vector<RegWrite>;

namespace {

// Fixture that points plat_display.regs at the emulated register block for each test and puts the
// previous pointer back in TearDown, so later tests see the display state they started with.
class I2cIdentity : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        Console::SetUp();
        fd = gp2x::open_physical_memory();
        saved = plat_display.regs;
        // Maps 0x10000 bytes at 0xC0000000 through the emulated memory device. The identity read
        // goes through plat_display.regs: with it null, NoRegistersNoIdentity sees no write at
        // all.
        plat_display.regs = static_cast<gp2x::Mmsp2Regs*>(gp2x::map_physical(fd, 0xC0000000, 0x10000));
        ASSERT_NE(plat_display.regs, nullptr);
        // Filling id with 'x' makes any byte the read leaves unwritten visible. An expected empty
        // string then proves that a terminator was written at position 0.
        std::memset(id, 'x', sizeof id);
    }
    void TearDown() override
    {
        plat_display.regs = saved;
        ::close(fd);
        Console::TearDown();
    }

    int fd = -1;
    gp2x::Mmsp2Regs* saved = nullptr;
    char id[32];
};

// Set-up, start with the device address, the two word-address bytes, the
// restart to receive.
Writes const address_phase = {
    m(0x0D00, 0xEF), m(0x0D04, 0xA0), m(0x0D02, 0x10), m(0x0D06, 0xA0), m(0x0D02, 0xF0), m(0x0D06, 0x00),
    m(0x0D00, 0xEF), m(0x0D06, 0x20), m(0x0D00, 0xEF), m(0x0D06, 0xA0), m(0x0D02, 0xB0), m(0x0D00, 0xEF),
};
Writes const stop = { m(0x0D02, 0x90), m(0x0D00, 0xEF), m(0x0D00, 0x40), m(0x0D02, 0) };

// Expected write log for a read of `bytes` bytes: the address phase, one 0xEF write to 0x0D00 per
// byte, then the stop. For example, read_sequence(24) holds 12 + 24 + 4 = 40 writes.
Writes read_sequence(int bytes)
{
    Writes w = address_phase;
    for (int i = 0; i < bytes; ++i)
        w.push_back(m(0x0D00, 0xEF));
    w.insert(w.end(), stop.begin(), stop.end());
    return w;
}

TEST_F(I2cIdentity, ReadsTheTwentyFourBytesAtWordAddress0x20)
{
    EXPECT_EQ(plat_i2c_read_id(id), 1);
    EXPECT_STREQ(id, "SORVEL-EMU-F200-00000042");
    EXPECT_EQ(mmsp2_emu::writes(), read_sequence(24));
}

TEST_F(I2cIdentity, AControllerThatNeverFinishesGivesAnEmptyTextAfterTheStop)
{
    mmsp2_emu::config().i2c_fault = mmsp2_emu::I2cFault::never_done;
    EXPECT_EQ(plat_i2c_read_id(id), 0);
    EXPECT_STREQ(id, "");
    EXPECT_EQ(mmsp2_emu::mmsp2_reads(0x0D00), 10000000u) << "one full wait, at the start";
    // The first five address-phase writes come before the wait that never ends; the stop sequence
    // is still written after it gives up.
    Writes expected(address_phase.begin(), address_phase.begin() + 5);
    expected.insert(expected.end(), stop.begin(), stop.end());
    EXPECT_EQ(mmsp2_emu::writes(), expected);
}

TEST_F(I2cIdentity, ATransferFailingAfterTenBytesKeepsThoseTen)
{
    mmsp2_emu::config().i2c_fault = mmsp2_emu::I2cFault::fail_after_bytes;
    mmsp2_emu::config().i2c_good_bytes = 10;
    EXPECT_EQ(plat_i2c_read_id(id), 0);
    EXPECT_STREQ(id, "SORVEL-EMU");
    // The ten good bytes and the eleventh, failing one each get their write, hence 11. id keeps
    // the ten good bytes, terminated.
    EXPECT_EQ(mmsp2_emu::writes(), read_sequence(11));
}

TEST_F(I2cIdentity, NoRegistersNoIdentity)
{
    plat_display.regs = nullptr;
    EXPECT_EQ(plat_i2c_read_id(id), 0);
    EXPECT_STREQ(id, "");
    // Without a register block the emulation is never touched, yet id is still set to the empty
    // text.
    EXPECT_TRUE(mmsp2_emu::writes().empty());
}

} // namespace
