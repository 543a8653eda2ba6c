// What the scene engine's harnesses ask of every mesh a reader accepted.
#pragma once

#include "render/swr.h"
#include "scene3d/mesh.h"

#include <cstdlib>
#include <new>

// An accepted mesh compiles and gets its bounds without reading outside its
// lists; running out of list names or memory leaves it without lists. Its
// lists then go, and a fresh list table keeps the memory of the runs bounded.
inline void fuzz_compile_and_release(MeshObjectX& mesh)
{
    try {
        mesh.compile();
        mesh.compute_bounds();
    } catch (std::bad_alloc const&) {
        if (mesh.list_ids.count != 0)
            std::abort();
    }
    x3d_release_lists(mesh);
    swr_init_target(nullptr, nullptr, 0, 0);
}
