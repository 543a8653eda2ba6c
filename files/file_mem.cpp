// The memory-block registry behind memory names. Handles are issued in
// sequence and never reused while a block is held, so a stale or forged name
// finds nothing rather than someone else's bytes.
#include "files/file_mem.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Block {
    uint32_t handle;
    uint8_t* data;
    int32_t size;
    int32_t refs;
    // Still held by its owner: only published blocks are found by name.
    bool published;
};

struct Registry {
    std::vector<Block> blocks;
    uint32_t next_handle = 1;
};

// Never destroyed: streams in static objects may release their blocks from
// exit handlers and static destructors, in any order.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

Block* find(uint32_t handle)
{
    for (Block& b : registry().blocks)
        if (b.handle == handle)
            return &b;
    return nullptr;
}

void unref(Block* b)
{
    if (--b->refs > 0)
        return;
    delete[] b->data;
    auto& blocks = registry().blocks;
    *b = blocks.back();
    blocks.pop_back();
}

// Base-16 number as the name format writes it: leading blanks, then hex
// digits, read from text[begin] up to text[end] at most. Fails on an
// empty field or a value beyond 32 bits.
bool parse_field(char const* text, size_t begin, size_t end, uint32_t* value)
{
    size_t i = begin;
    while (i < end && text[i] == ' ')
        ++i;
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < end; ++i, ++digits) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'   ? c - 'a' + 10
            : c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                     : -1;
        if (d < 0)
            break;
        v = v * 16 + uint64_t(d);
        if (v > 0xFFFFFFFFu)
            return false;
    }
    *value = uint32_t(v);
    return digits > 0;
}

} // namespace

uint32_t file_mem_publish(uint8_t* data, int32_t size)
{
    Registry& r = registry();
    uint32_t handle;
    do {
        handle = r.next_handle++;
    } while (handle == 0 || find(handle));
    r.blocks.push_back(Block { handle, data, size < 0 ? 0 : size, 1, true });
    return handle;
}

void file_mem_withdraw(uint32_t handle)
{
    Block* b = handle ? find(handle) : nullptr;
    if (!b || !b->published)
        return;
    b->published = false;
    unref(b);
}

uint32_t file_mem_acquire(char const* name, uint8_t const** data, int32_t* size)
{
    if (!name || std::strncmp(name, "mem://", 6) != 0)
        return 0;
    size_t len = strnlen(name, 64);
    uint32_t length = 0;
    uint32_t handle = 0;
    // The length field is characters 6..13, then '.', then the handle.
    if (len < 16 || name[14] != '.' || !parse_field(name, 6, 14, &length) || !parse_field(name, 15, len, &handle)
        || handle == 0)
        return 0;
    Block* b = find(handle);
    if (!b || !b->published || uint32_t(b->size) != length)
        return 0;
    ++b->refs;
    *data = b->data;
    *size = b->size;
    return handle;
}

void file_mem_release(uint32_t handle)
{
    if (Block* b = handle ? find(handle) : nullptr)
        unref(b);
}

void file_mem_make_name(char* out, int32_t size, uint32_t handle)
{
    std::snprintf(out, 24, "mem://%8x.%8x", unsigned(size), unsigned(handle));
}

int file_mem_live_blocks()
{
    return int(registry().blocks.size());
}
