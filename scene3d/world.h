// World files: INI text starting ";ZRW" that puts one object together from
// several ZRX files, one sub-mesh each, with the texture list it names.
#pragma once

#include <cstdint>

struct Object3D;

// Fills the (emptied) slot from the world file at path: 1, also when files
// it lists are missing or refused. A world that does not fit in memory
// leaves the slot emptied and gives 0, after "# malloc error" and the path.
// key is the transparent colour handed to the texture readers.
int32_t x3d_load_world(char const* path, Object3D& object, uint32_t key);

// The name a world file lists, joined to the world's folder, into out
// (1024 bytes); false when it is refused: a memory name, an absolute name,
// one that climbs out of the folder with "..", or a join that does not fit.
bool x3d_world_join(char const* world_path, char const* name, char* out);
