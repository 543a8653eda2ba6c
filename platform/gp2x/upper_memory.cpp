// The upper-memory block allocator of the F100/F200 program.
#include "platform/gp2x/upper_memory.h"

#include "core/invariant.h"
#include "platform/gp2x/hw.h"
#include "platform/platform.h"
#include "sys/fixed_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct UpperMemory {
    int fd = -1;
    uint8_t* base = nullptr;
    // One entry per block: the block count of the allocation starting there,
    // 0 everywhere else (free or inside an allocation).
    int32_t table[upper_block_count] = {};
};

UpperMemory upper;

struct ReservedArea {
    int32_t first;
    int32_t blocks;
};

constexpr int32_t block_of(uint32_t phys)
{
    return static_cast<int32_t>((phys - gp2x::upper_phys) / upper_block_bytes);
}

constexpr int32_t blocks_of(uint32_t bytes)
{
    return static_cast<int32_t>((bytes + upper_block_bytes - 1) / upper_block_bytes);
}

// Memory the system and the display use inside the 32 MB.
constexpr ReservedArea reserved_areas[] = {
    { block_of(0x03000000), 512 },
    { block_of(gp2x::frame_a_phys), blocks_of(gp2x::frame_bytes) },
    { block_of(gp2x::frame_b_phys), blocks_of(gp2x::frame_bytes) },
    { block_of(0x03600000), 32 },
};
static_assert(reserved_areas[0].first == 16384 && reserved_areas[1].first == 17412);
static_assert(reserved_areas[2].first == 19972 && reserved_areas[3].first == 22528);
static_assert(reserved_areas[1].blocks == 150);

bool device_opens(char const* console_path, FixedPathKind kind, int flags)
{
    int fd = sys_open_console_path(console_path, kind, flags);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The module lets the kernel map this memory cached; without it the program
// still runs, only slower.
void load_mmuhack()
{
    if (device_opens("/etc/open2x", FixedPathKind::regular_file, O_RDONLY)) {
        std::puts("On Open2X modprobing mmuhack.o");
        platform_ops().console_command("/sbin/modprobe mmuhack");
        return;
    }
    if (device_opens("/dev/mmuhack", FixedPathKind::character_device, O_RDWR))
        return;
    // The module file is looked for in the working directory: the program's.
    platform_ops().console_command("/sbin/insmod mmuhack.o");
    if (!device_opens("/dev/mmuhack", FixedPathKind::character_device, O_RDWR))
        std::puts("MMU hack failed");
}

void out_of_memory()
{
    std::fputs("UpperMalloc out of mem!", stdout);
    std::fflush(stdout);
}

// Offset of p in the 32 MB, in the pointer's full width: a difference cut to
// 32 bits would take a pointer 4 GB away for one inside.
uintptr_t offset_of(void const* p)
{
    return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(upper.base);
}

} // namespace

void plat_upper_mem_init()
{
    if (upper.base)
        return;
    load_mmuhack();
    upper.fd = gp2x::open_physical_memory();
    if (upper.fd < 0)
        gp2x::device_failure("open /dev/mem");
    void* base = gp2x::map_physical(upper.fd, gp2x::upper_phys, gp2x::upper_bytes);
    if (!base) {
        int const error = errno;
        ::close(upper.fd);
        upper.fd = -1;
        errno = error;
        gp2x::device_failure("map /dev/mem at 0x%08X", gp2x::upper_phys);
    }
    upper.base = static_cast<uint8_t*>(base);
    std::printf("Got /dev/mem at %p\n", base);
    std::memset(upper.table, 0, sizeof upper.table);
    for (ReservedArea const& area : reserved_areas)
        upper.table[area.first] = area.blocks;
}

void plat_upper_mem_release()
{
    if (!upper.base)
        return;
    ::close(upper.fd);
    upper.fd = -1;
    upper.base = nullptr;
}

void* UpperMalloc(uint32_t n)
{
    // Unsigned, so n = 0 asks for 4194304 blocks; such a request, and any
    // larger than the table, fails before the scan.
    uint32_t const blocks = ((n - 1) >> 10) + 1;
    if (!upper.base || blocks > static_cast<uint32_t>(upper_block_count)) {
        out_of_memory();
        return nullptr;
    }
    int32_t const wanted = static_cast<int32_t>(blocks);
    int32_t i = 0;
    for (;;) {
        while (i < upper_block_count && upper.table[i] != 0) {
            // Only allocations and the reserved areas are marked: runs of
            // at least one block.
            SORVEL_INVARIANT(upper.table[i] > 0);
            i += upper.table[i]; // past the allocation starting there
        }
        // A run reaching past the last block is not free either.
        if (i >= upper_block_count || wanted > upper_block_count - i) {
            out_of_memory();
            return nullptr;
        }
        int32_t k = 1;
        while (k < wanted && upper.table[i + k] == 0)
            ++k;
        if (k == wanted) {
            upper.table[i] = wanted;
            return upper.base + static_cast<size_t>(i) * upper_block_bytes;
        }
        i += k;
    }
}

void UpperFree(void* p)
{
    uintptr_t const off = offset_of(p);
    if (off >= gp2x::upper_bytes) {
        std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", p);
        return;
    }
    if (off % upper_block_bytes != 0)
        std::fprintf(stderr, "delete error: %p\n", p);
    upper.table[off / upper_block_bytes] = 0;
}

int32_t GetUpperSize(void* p)
{
    uintptr_t const off = offset_of(p);
    if (off >= gp2x::upper_bytes) {
        std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", p);
        return -1;
    }
    return upper.table[off / upper_block_bytes] * static_cast<int32_t>(upper_block_bytes);
}

uint32_t plat_upper_phys_addr(void const* p)
{
    return static_cast<uint32_t>(offset_of(p)) + gp2x::upper_phys;
}

void* plat_upper_calloc(uint32_t n)
{
    void* p = UpperMalloc(n);
    if (p)
        std::memset(p, 0, n);
    return p;
}

int plat_upper_mem_fd()
{
    return upper.fd;
}

uint8_t* plat_upper_mem_base()
{
    return upper.base;
}

int32_t plat_upper_block_entry(int32_t b)
{
    return b >= 0 && b < upper_block_count ? upper.table[b] : 0;
}
