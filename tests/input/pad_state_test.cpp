// The button word as joystick state, PC keys and characters.
#include "input/gpio_pad.h"
#include "input/key_emulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// One row of the single-bit table: the bit that is set, the four axes it should move, and the
// buttons it should raise.
struct Expected {
    int bit;
    int32_t x, y, rx, rz;
    std::vector<int> buttons; // indices of buttons[] that are 1
};

// Decodes a button word into a default-constructed PadState, so any field the decoder leaves alone
// keeps its default; the checks on z, ry and pov[0] rely on that.
PadState state_of(uint32_t bits)
{
    PadState s;
    inp_pad_state_from_bits(bits, s);
    return s;
}

// Asks inp_key_table_down about every key code 0..255 and collects those reported down, so a test
// compares the complete set and an extra key fails as surely as a missing one.
std::set<int> keys_down(uint32_t bits)
{
    PadState s = state_of(bits);
    std::set<int> keys;
    for (int k = 0; k < 256; ++k) {
        if (inp_key_table_down(s, k))
            keys.insert(k);
    }
    return keys;
}

} // namespace

TEST(PadState, EachBitAlone)
{
    // Worked from the button table: direction bits to axes, the others to
    // buttons[0..10] = bits 12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11.
    Expected const table[] = {
        { 0, 0, -1, 0, 0, {} },     { 1, -1, -1, 0, 0, {} },   { 2, -1, 0, 0, 0, {} },     { 3, -1, 1, 0, 0, {} },
        { 4, 0, 1, 0, 0, {} },      { 5, 1, 1, 0, 0, {} },     { 6, 1, 0, 0, 0, {} },      { 7, 1, -1, 0, 0, {} },
        { 8, 0, 0, 0, 0, { 5 } },   { 9, 0, 0, 0, 0, { 6 } },  { 10, 0, 0, -1, 0, { 9 } }, { 11, 0, 0, 1, 0, { 10 } },
        { 12, 0, 0, 0, 0, { 0 } },  { 13, 0, 0, 0, 0, { 1 } }, { 14, 0, 0, 0, 0, { 2 } },  { 15, 0, 0, 0, 0, { 3 } },
        { 16, 0, 0, 0, -1, { 8 } }, { 17, 0, 0, 0, 1, { 7 } }, { 18, 0, 0, 0, 0, { 4 } },
    };
    for (Expected const& e : table) {
        SCOPED_TRACE(e.bit);
        PadState s = state_of(1u << e.bit);
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.rx, e.rx);
        EXPECT_EQ(s.rz, e.rz);
        // All 32 entries are checked, not just the listed ones, so a bit that raises a stray
        // button fails; bit 10, for instance, must give rx -1 and button 9 and nothing else.
        for (int i = 0; i < 32; ++i) {
            bool expected = std::find(e.buttons.begin(), e.buttons.end(), i) != e.buttons.end();
            EXPECT_EQ(s.buttons[i], expected ? 1 : 0) << "button " << i;
        }
        // Never written: they keep the record's defaults.
        EXPECT_EQ(s.z, 0);
        EXPECT_EQ(s.ry, 0);
        EXPECT_EQ(s.pov[0], pad_hat_centred);
    }
}

TEST(PadState, BitsAbove18MeanNothing)
{
    // Bits 19..31 are all set, and the whole record is compared byte for byte with a default one,
    // so a write to any field by these bits fails.
    PadState s = state_of(0xFFF80000u);
    PadState none;
    EXPECT_EQ(0, std::memcmp(&s, &none, sizeof s));
}

// In these cases a held straight bit drops the diagonals from both axes, so up with up_right gives
// x 0 rather than 1. Without a straight bit, each diagonal adds its sign per axis and opposite
// signs cancel, so up_right with down_right gives x 1, y 0.
TEST(PadState, Diagonals)
{
    using namespace pad_button;
    struct Case {
        uint32_t bits;
        int32_t x, y;
    } const cases[] = {
        { up | up_right, 0, -1 },   // straight up wins over its diagonal
        { right | up_right, 1, 0 }, // straight right wins
        { right | down_right, 1, 0 },
        { down | down_left, 0, 1 },
        { up_left, -1, -1 },   // a diagonal alone stays diagonal
        { up | left, -1, -1 }, // straight bits of both kinds
        { up | left | up_left, -1, -1 },
        { up_left | down_right, 0, 0 }, // opposite diagonals cancel
        { up | down, 0, 0 },
        { left | right, 0, 0 },
        { up_left | up_right, 0, -1 }, // x cancels, y stays
        { down_left | down_right | down, 0, 1 },
        { up | up_right | right, 1, -1 }, // both straight kinds held
        { up_right | down_right, 1, 0 },
    };
    for (Case const& c : cases) {
        PadState s = state_of(c.bits);
        EXPECT_EQ(s.x, c.x) << std::hex << c.bits;
        EXPECT_EQ(s.y, c.y) << std::hex << c.bits;
    }
}

// A diagonal presses the keys of both its straight directions (up_left gives up's 200 plus left's
// 203), and a face button may press two keys.
TEST(KeyEmulation, KeysOfEachButton)
{
    using namespace pad_button;
    struct Case {
        uint32_t bits;
        std::set<int> keys;
    } const cases[] = {
        { 0, {} },
        { up, { 200 } },
        { up_left, { 200, 203 } },
        { left, { 203 } },
        { down_left, { 203, 208 } },
        { down, { 208 } },
        { down_right, { 205, 208 } },
        { right, { 205 } },
        { up_right, { 200, 205 } },
        { start, { 28 } },
        { pad_button::select, { 15 } },
        { l, { 42 } },
        { r, { 54 } },
        { a, { 30, 44 } },
        { b, { 32, 45 } },
        { x, { 29, 31 } },
        { y, { 17, 58 } },
        { vol_up, { 201 } },
        { vol_down, { 209 } },
        { vol_up | vol_down, { 1, 201, 209 } }, // Esc needs both
        { stick, { 57 } },
        { up | up_right, { 200 } }, // the diagonal rule applies to keys too
    };
    for (Case const& c : cases)
        EXPECT_EQ(keys_down(c.bits), c.keys) << std::hex << c.bits;
}

// Key codes act as if reduced to their low byte first: 256 + 57 gives the same '9' as 57, 31 + 256
// the same 0 as 31, and -199 the same as 57, since -199 + 256 = 57.
TEST(KeyEmulation, KeyCodeToChar)
{
    struct Case {
        int32_t key, c;
    } const cases[] = {
        { 14, 8 },    { 28, 10 },      { 156, 10 },       { 29, 0 },    { 42, 0 },   { 54, 0 },   { 56, 0 },
        { 58, 0 },    { 69, 0 },       { 221, 0 },        { 1, 0 },     { 15, 0 },   { 17, 0 },   { 30, 0 },
        { 31, 0 },    { 31 + 256, 0 }, { 32, ' ' },       { 44, ',' },  { 45, '-' }, { 57, '9' }, { 200, 200 },
        { 209, 209 }, { 255, 255 },    { 256 + 57, '9' }, { -199, 57 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(inp_key_code_to_char(c.key), c.c) << c.key;
}

// The case a with start gives 10, not ',', because start's key 28 is lower than a's 30.
TEST(KeyEmulation, CharacterOfEachButton)
{
    using namespace pad_button;
    struct Case {
        uint32_t bits;
        int32_t c;
    } const cases[] = {
        { start, 10 },
        { b, ' ' },
        { a, ',' },
        { stick, '9' },
        { up, 200 },
        { vol_up, 201 },
        { left, 203 },
        { right, 205 },
        { down, 208 },
        { vol_down, 209 },
        { x, 0 },
        { y, 0 },
        { pad_button::select, 0 },
        { l, 0 },
        { r, 0 },
        { a | l, ',' },    // nothing to raise
        { a | start, 10 }, // the lowest key number wins
        { 0, 0 },
    };
    for (Case const& c : cases) {
        // Preset to 0xAA so that a result of 0 shows seen was written, not left alone.
        uint8_t seen = 0xAA;
        EXPECT_EQ(inp_key_char_from_bits(c.bits, seen), c.c) << std::hex << c.bits;
        EXPECT_EQ(seen, static_cast<uint8_t>(c.c)) << std::hex << c.bits;
    }
}
