// Fuzzes the typed channel reads and seeks on a memory block. Input: two
// bytes of block length, the block, then operations. Operations that would
// end the program (a read with the position outside the block) are skipped:
// the harness knows the rule, and the unit tests cover the ending itself.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/file_channel.h"
#include "files/file_mem.h"

namespace {

int32_t take32(uint8_t const*& p, uint8_t const* end)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i)
        v |= uint32_t(*p++) << (8 * i);
    return int32_t(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t length = size_t(data[0] | data[1] << 8);
    if (length > size - 2)
        length = size - 2;
    uint8_t* copy = new uint8_t[length + 1];
    std::memcpy(copy, data + 2, length);
    uint32_t handle = file_mem_publish(copy, int32_t(length));
    char name[24];
    file_mem_make_name(name, int32_t(length), handle);
    RtString block_name(name);
    if (!file_channel_open(3, block_name, 1))
        __builtin_trap();
    file_mem_withdraw(handle);

    uint8_t const* p = data + 2 + length;
    uint8_t const* end = data + size;
    while (p < end) {
        uint8_t op = *p++;
        FileStream& s = file_channels[3];
        bool inside = s.pos >= 0 && s.pos <= s.size;
        bool read = op % 10 != 7 && op % 10 != 9;
        int32_t v;
        float f;
        RtString text;
        switch (op % 10) {
        case 0:
            if (inside)
                file_read_u8(3, v);
            break;
        case 1:
            if (inside)
                file_read_s16(3, v);
            break;
        case 2:
            if (inside)
                file_read_u16(3, v);
            break;
        case 3:
            if (inside)
                file_read_u32(3, v);
            break;
        case 4:
            if (inside)
                file_read_float64(3, f);
            break;
        case 5:
            if (inside)
                file_read_string(3, text, take32(p, end));
            break;
        case 6:
            if (inside && s.pos < s.size)
                file_read_line(3, text);
            break;
        case 7:
            file_seek(3, take32(p, end), int32_t(int8_t(op)) >> 4);
            break;
        case 8:
            if (inside && s.pos < s.size)
                file_read_line_int(3, v);
            break;
        default:
            (void)file_channel_at_end(3);
            break;
        }
        if (read && inside && (s.pos < 0 || s.pos > s.size))
            __builtin_trap();
    }
    file_close(3);
    return 0;
}
