// Fuzzes the mode-1 (LZO1X) unpacker with a stored length, and checks that a
// successful result is never longer than the stored length allows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/pack_codec.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static auto codec = std::make_unique<PackCodec>();
    codec->mode = 1;
    int32_t n = file_unpack_buffer(*codec, data, int32_t(size));
    if (n > 0) {
        uint32_t stored
            = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        if (uint32_t(n) > stored || n != codec->length)
            __builtin_trap();
        // Touch every byte: the result must all be inside the buffer.
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum = uint8_t(sum + codec->output[i]);
    }
    file_pack_free_output(*codec);
    return 0;
}
