// Array allocation that reports failure as null instead of throwing: the
// planner's commands throw nothing, and sizes come from caller-supplied grids
// that may be larger than this machine (or a 32-bit size_t) can hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace pathfind_detail {

// Elements are default-initialised (left as they are) for plain types.
template<typename T>
T* new_array(uint64_t n)
{
    if (n > SIZE_MAX / sizeof(T))
        return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(n)];
}

// Elements are value-initialised (zero, null).
template<typename T>
T* new_zeroed_array(uint64_t n)
{
    if (n > SIZE_MAX / sizeof(T))
        return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(n)]();
}

} // namespace pathfind_detail
