// Fuzzes the resource-pack directory reader over a memory base, then unpacks
// whatever entry it finds, as a request would. Input: one byte n, n bytes of
// requested base name, then the base itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/pack_codec.h"
#include "files/pack_directory.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t n = data[0];
    if (size < 1 + n)
        return 0;
    std::string name(reinterpret_cast<char const*>(data + 1), n);
    name = name.c_str();
    PackSource source;
    source.mem = data + 1 + n;
    source.size = int64_t(size - 1 - n);
    PackEntryInfo entry;
    if (pack_find_entry(source, pack_base_name(name.c_str()), &entry) != PackLookup::found)
        return 0;
    if (entry.data_start < 0 || entry.data_start + entry.packed_length > source.size)
        __builtin_trap();
    static auto codec = std::make_unique<PackCodec>();
    codec->mode = 1;
    file_unpack_buffer(*codec, source.mem + entry.data_start, entry.packed_length);
    file_pack_free_output(*codec);
    return 0;
}
