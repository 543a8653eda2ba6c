// Reading the resource-pack directory. The directory is walked afresh, entry
// by entry, on every request; nothing is cached.
#include "files/pack_directory.h"

#include <cstring>

#include "core/ascii_case.h"

namespace {

// Converting through uint32_t keeps the sign bit, so a D or O stored as negative comes out
// negative and selects counting from the end.
int32_t read_i32_le(uint8_t const* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

bool PackSource::read(int64_t offset, void* out, size_t n) const
{
    // offset is checked against size first, so size - offset cannot go negative. For example, with
    // size 10, offset 8 and n 3, 3 > 2 and the read is refused.
    if (offset < 0 || offset > size || int64_t(n) > size - offset)
        return false;
    if (mem) {
        std::memcpy(out, mem + offset, n);
        return true;
    }
    if (!file)
        return false;
    // Any failed seek or short read sets file_pos to -1, so the next read seeks again.
    if (offset != file_pos && std::fseek(file, long(offset), SEEK_SET) != 0) {
        file_pos = -1;
        return false;
    }
    if (std::fread(out, 1, n, file) != n) {
        file_pos = -1;
        return false;
    }
    file_pos = offset + int64_t(n);
    return true;
}

char const* pack_base_name(char const* name)
{
    char const* base = name;
    for (char const* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

PackLookup pack_find_entry(PackSource const& source, char const* base_name, PackEntryInfo* entry)
{
    int64_t const s = source.size;
    uint8_t trailer[7];
    if (s < 7 || !source.read(s - 7, trailer, 7))
        return PackLookup::missing;
    if (std::memcmp(trailer, "sbX", 3) != 0)
        return PackLookup::no_trailer;
    int32_t const d = read_i32_le(trailer + 3);
    bool const from_end = d < 0;
    // With S = 100 and D = -30, the directory starts at 70.
    int64_t at = from_end ? s + d : d;
    size_t const base_length = std::strlen(base_name);

    // Each entry takes at least one byte, so the walk ends within S steps.
    for (;;) {
        uint8_t length;
        if (!source.read(at, &length, 1))
            return PackLookup::missing;
        if (length == 0)
            return PackLookup::missing;
        char name[256];
        uint8_t numbers[8];
        // L is at most 255, so the name fits in 256 bytes with room for the NUL at the end.
        if (!source.read(at + 1, name, length) || !source.read(at + 1 + length, numbers, 8))
            return PackLookup::missing;
        // The position moves past the entry before the name is compared, so a name that does not
        // match goes on to the next entry.
        at += 1 + length + 8;
        if (!ascii_equal_nocase(name, length, base_name, base_length))
            continue;
        int32_t const o = read_i32_le(numbers);
        int32_t const p = read_i32_le(numbers + 4);
        int64_t const start = from_end ? s + o : o;
        // Writing p > s - start instead of start + p > s avoids overflow and keeps all P bytes
        // inside the base.
        if (p < 0 || start < 0 || start > s || p > s - start)
            return PackLookup::missing;
        std::memcpy(entry->name, name, length);
        entry->name[length] = 0;
        entry->name_length = length;
        entry->offset = o;
        entry->packed_length = p;
        entry->data_start = start;
        return PackLookup::found;
    }
}
