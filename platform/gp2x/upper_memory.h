// The upper 32 MB of the F100/F200's RAM (physical 0x02000000-0x03FFFFFF),
// which the kernel does not manage: mapped through /dev/mem and handed out
// in 1 KB blocks, so that the blitter can reach every image and the depth
// buffer by physical address. The two frame buffers and two areas the system
// uses lie inside and are never handed out.
#pragma once

#include <cstdint>

inline constexpr uint32_t upper_block_bytes = 1024;
inline constexpr int32_t upper_block_count = 32768;

// Makes sure the mmuhack module is loaded, opens /dev/mem, maps the 32 MB
// and resets the block table; nothing while it is set up. When /dev/mem
// cannot be opened or mapped the program ends (end code 3) with a message.
void plat_upper_mem_init();
// Closes /dev/mem; the mapping stays, the allocator is no longer set up.
void plat_upper_mem_release();

// ceil(n / 1024) consecutive free blocks, first fit from block 0, not
// cleared; null (with "UpperMalloc out of mem!" on standard output) when
// there is no such run or nothing is set up.
void* UpperMalloc(uint32_t n);
// Gives back the allocation starting at the block of p. Pointers outside
// the 32 MB, and those not on a block boundary, are reported on standard
// error; only the former are ignored.
void UpperFree(void* p);
// Bytes of the allocation starting at the block of p (0 when none starts
// there), -1 for a pointer outside the 32 MB.
int32_t GetUpperSize(void* p);
// The physical address of a pointer into the 32 MB.
uint32_t plat_upper_phys_addr(void const* p);
// UpperMalloc(n), then n zero bytes.
void* plat_upper_calloc(uint32_t n);

// The /dev/mem descriptor (-1 when not set up) and the mapping's base (null
// when not set up), for the display layer and the identity read.
int plat_upper_mem_fd();
uint8_t* plat_upper_mem_base();
// The block table entry of block b: the block count of an allocation that
// starts there, else 0.
int32_t plat_upper_block_entry(int32_t b);
