// The button word as a joystick state and as PC keys and characters.
#include "input/key_emulation.h"

namespace {

// Bit n of the word as 0 or 1.
int32_t bit(uint32_t bits, int n)
{
    return static_cast<int32_t>((bits >> n) & 1u);
}

} // namespace

void inp_pad_state_from_bits(uint32_t b, PadState& out)
{
    // Each direction combines its straight bit with both neighbouring diagonals. E.g. down-left
    // (bit 3) alone gives left = 1 and down = 1, so x = -1 and y = 1; left and right held together
    // cancel to x = 0.
    int32_t right = bit(b, 5) | bit(b, 6) | bit(b, 7);
    int32_t left = bit(b, 1) | bit(b, 2) | bit(b, 3);
    int32_t down = bit(b, 3) | bit(b, 4) | bit(b, 5);
    int32_t up = bit(b, 0) | bit(b, 1) | bit(b, 7);
    int32_t x = right - left;
    int32_t y = down - up;
    // A straight direction held with a neighbouring diagonal wins over the
    // diagonal: up with up-right is up, right with down-right is right.
    if (x != 0 && y != 0) {
        // E.g. up with up-right (bits 0 and 7) gives x = 1 and y = -1; only the vertical straight
        // is held, so x becomes 0. Up with right (bits 0 and 6) has both straights and stays
        // diagonal.
        bool straight_vertical = bit(b, 0) | bit(b, 4);
        bool straight_horizontal = bit(b, 2) | bit(b, 6);
        if (straight_vertical && !straight_horizontal)
            x = 0;
        else if (straight_horizontal && !straight_vertical)
            y = 0;
    }
    out.x = x;
    out.y = y;
    out.rx = bit(b, 11) - bit(b, 10);
    out.rz = bit(b, 17) - bit(b, 16);
    // Word bits in the order A, B, X, Y, stick, Start, Select, Vol-, Vol+, L, R.
    static constexpr int button_bits[11] = { 12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11 };
    for (int i = 0; i < 11; ++i)
        out.buttons[i] = static_cast<uint8_t>(bit(b, button_bits[i]));
}

int32_t inp_key_table_down(PadState const& s, int32_t key)
{
    uint8_t const* b = s.buttons;
    bool down = false;
    switch (key) {
    case 1:
        down = b[7] && b[8];
        break; // Esc: both volume buttons
    case 15:
        down = b[6];
        break;
    case 17:
        down = b[3];
        break;
    case 28:
        down = b[5];
        break;
    case 29:
        down = b[2];
        break;
    case 30:
        down = b[0];
        break;
    case 31:
        down = b[2];
        break;
    case 32:
        down = b[1];
        break;
    case 42:
        down = b[9];
        break;
    case 44:
        down = b[0];
        break;
    case 45:
        down = b[1];
        break;
    case 54:
        down = b[10];
        break;
    case 57:
        down = b[4];
        break;
    case 58:
        down = b[3];
        break;
    // Read from the axes, so a held diagonal counts as both of its keys.
    case 200:
        down = s.y < 0;
        break;
    case 201:
        down = b[8];
        break;
    case 203:
        down = s.x < 0;
        break;
    case 205:
        down = s.x > 0;
        break;
    case 208:
        down = s.y > 0;
        break;
    case 209:
        down = b[7];
        break;
    default:
        break;
    }
    return down ? 1 : 0;
}

int32_t inp_key_code_to_char(int32_t key)
{
    int32_t c;
    switch (key) {
    case 14:
        c = 8;
        break;
    case 28:
    case 156:
        c = 10;
        break;
    case 29:
    case 42:
    case 54:
    case 56:
    case 58:
    case 69:
    case 221:
        c = 0;
        break;
    default:
        // E.g. 300 gives 44.
        c = key & 0xFF;
        break;
    }
    // Control characters are dropped, e.g. key 15 gives 15 and then 0.
    if (c < 32 && c != 8 && c != 10)
        c = 0;
    return c;
}

int32_t inp_key_char_from_bits(uint32_t bits, uint8_t& seen)
{
    PadState state;
    inp_pad_state_from_bits(bits, state);
    bool raise = (bits & (pad_button::l | pad_button::r)) != 0;
    seen = 0;
    // E.g. with A held, key 30 is down but its character 30 is dropped; key 44 then returns 44.
    for (int32_t k = 0; k < 255; ++k) {
        if (!inp_key_table_down(state, k))
            continue;
        int32_t c = inp_key_code_to_char(k);
        // Set before the test below, so a key with no character leaves seen at 0.
        seen = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        if (c == 0)
            continue;
        // Only letters are raised; other characters pass unchanged.
        return raise && c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    }
    return 0;
}
