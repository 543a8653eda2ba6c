// Fuzzes the LZSS unpacker on arbitrary streams, and the LZSS packer with a
// round trip of the input through both.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "files/pack_codec.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static auto unpack = std::make_unique<PackCodec>();
    static auto pack = std::make_unique<PackCodec>();
    unpack->mode = 0;
    pack->mode = 0;
    file_unpack_buffer(*unpack, data, int32_t(size));

    if (size > 8192)
        return 0;
    int32_t packed = file_pack_buffer(*pack, data, int32_t(size));
    int32_t n = file_unpack_buffer(*unpack, pack->output, packed);
    if (n != int32_t(size) || (size && std::memcmp(unpack->output, data, size) != 0))
        __builtin_trap();
    return 0;
}
