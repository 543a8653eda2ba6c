// The resource-pack trailer and directory, read from a base file or a memory
// block. The format: the bytes "sbX" at S-7, the int32 directory offset D at
// S-4 (from the start when D >= 0, from the end when D < 0), then entries
// {uint8 name length L (0 ends), L name bytes, int32 data offset O (counted
// like D), int32 packed length P}, all little-endian. Every read is checked
// against S: a damaged pack is a missing entry, never a read outside it.
#pragma once

#include <cstdint>
#include <cstdio>

// Random access to the bytes of a base: a FILE or a block.
struct PackSource {
    FILE* file = nullptr;
    uint8_t const* mem = nullptr;
    int64_t size = 0;
    // Where the FILE stands: sequential reads skip the seek, which would
    // throw away the stdio buffer and cost a system call per field.
    mutable int64_t file_pos = -1;

    // n bytes at offset into out; false when they are not all inside the base.
    bool read(int64_t offset, void* out, size_t n) const;
};

enum class PackLookup {
    found,
    // No such entry, or the pack is truncated or damaged: the pack stays in use.
    missing,
    // The base has no "sbX" trailer: the pack is unusable.
    no_trailer,
};

struct PackEntryInfo {
    char name[256]; // as stored, NUL-terminated
    int32_t name_length;
    int32_t offset;        // O as stored
    int32_t packed_length; // P as stored, checked to be >= 0
    int64_t data_start;    // where the P bytes begin, checked to lie inside the base
};

// The first entry whose name equals base_name in ASCII case.
PackLookup pack_find_entry(PackSource const& source, char const* base_name, PackEntryInfo* entry);

// The part of a request name the pack matches: after its last '/' or '\'.
char const* pack_base_name(char const* name);
