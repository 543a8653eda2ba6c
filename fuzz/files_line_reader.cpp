// Fuzzes the line reader over a memory block and over a FILE with the same
// bytes: both give the same lines, none longer than max - 1 bytes, and the
// buffer is never written past max. Input: one byte for max, then the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_mem.h"
#include "files/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    int32_t max = data[0] ? data[0] * 5 : 1024;
    uint8_t const* body = data + 1;
    size_t n = size - 1;

    uint8_t* copy = new uint8_t[n + 1];
    std::memcpy(copy, body, n);
    uint32_t handle = file_mem_publish(copy, int32_t(n));
    char name[24];
    file_mem_make_name(name, int32_t(n), handle);
    FileStream block;
    file_stream_open_read(block, name);
    file_mem_withdraw(handle);

    std::vector<uint8_t> backing(body, body + n);
    backing.push_back(0);
    FileStream file;
    // fmemopen needs at least one byte; the stream then holds exactly n.
    file.file = n ? fmemopen(backing.data(), n, "rb") : std::fopen("/dev/null", "rb");
    if (!file.file)
        return 0;
    file.size = int32_t(n);

    std::vector<char> a(size_t(max) + 16), b(size_t(max) + 16);
    for (;;) {
        std::memset(a.data(), 0x55, a.size());
        std::memset(b.data(), 0x55, b.size());
        int ra = file_stream_read_line(block, a.data(), max);
        int rb = file_stream_read_line(file, b.data(), max);
        if (ra != rb)
            __builtin_trap();
        if (!ra)
            break;
        if (std::strlen(a.data()) > size_t(max - 1) || a[size_t(max)] != 0x55 || b[size_t(max)] != 0x55)
            __builtin_trap();
        if (std::strcmp(a.data(), b.data()) != 0 || block.pos != file.pos)
            __builtin_trap();
    }
    file_stream_close(block);
    file_stream_close(file);
    return 0;
}
