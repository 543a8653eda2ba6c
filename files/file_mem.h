// The registry of read-only memory blocks that memory names refer to. A
// block is published by its owner (a FilePack, for an extract) and named by a
// 32-bit handle; streams that read it hold counted references. When the owner
// withdraws it, its name stops resolving at once, and its bytes are freed when
// the last stream lets go. Nothing that reads a name can reach any other
// memory. Main thread only, like the rest of the file layer.
#pragma once

#include <cstdint>

// Takes over data (allocated with new[]; may be null only when size is 0)
// and returns the handle of the new block, never 0. The owner's reference is
// the first one.
uint32_t file_mem_publish(uint8_t* data, int32_t size);

// The owner gives the block up: its name is no longer found, and the bytes
// go when no stream holds them any more. Unknown handles are ignored.
void file_mem_withdraw(uint32_t handle);

// Looks a memory name up. On success returns the handle with one more
// reference taken, and data/size describe the block; 0 when the name is not
// a well-formed memory name of a published block of exactly that length.
uint32_t file_mem_acquire(char const* name, uint8_t const** data, int32_t* size);

// Drops a reference taken by file_mem_acquire.
void file_mem_release(uint32_t handle);

// Writes the 23-character name and its NUL (24 bytes) into out.
void file_mem_make_name(char* out, int32_t size, uint32_t handle);

// Number of blocks still held (by owners or streams); for tests.
int file_mem_live_blocks();
