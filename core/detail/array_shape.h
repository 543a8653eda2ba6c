// Shape arithmetic and the end codes shared by RtArray and RtStringArray
// (internal to core/).
#pragma once

#include "app/end.h"

#include <cstdint>

namespace core_detail {

[[noreturn]] inline void end_with_code(float code)
{
    app_set_end_code(code);
    app_end();
}

// a * b when both and the product lie in 0..INT32_MAX, else -1 (so a -1
// from an earlier step carries through).
inline int64_t checked_product(int64_t a, int64_t b)
{
    if (a < 0 || b < 0 || a > INT32_MAX || b > INT32_MAX)
        return -1;
    int64_t product = a * b;
    return product > INT32_MAX ? -1 : product;
}

inline int32_t at_least_one(int32_t d) { return d > 1 ? d : 1; }

// Strides are products of sizes. For every shape that can be accessed they
// are exact; shapes with a negative size (every access fails) may give any
// value, but the product must not overflow, so it wraps in 32 bits.
inline int32_t wrapped_product(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t count_dims(int32_t e, int32_t d2, int32_t d3, int32_t d4)
{
    return d4 != 0 ? 4 : d3 != 0 ? 3 : d2 != 0 ? 2 : e != 0 ? 1 : 0;
}

// An index of a used dimension must lie below its size; a dimension the
// array lacks (size 0) only has index 0, else the slot formula would reach
// past the elements.
inline bool index_fits(int32_t index, int32_t size)
{
    return size != 0 ? index < size : index == 0;
}

template<typename Array>
bool access_fits(const Array& a, int32_t& i, int32_t j, int32_t k, int32_t l)
{
    if (i < 0)
        i += a.dim1;
    if (i < 0 || j < 0 || k < 0 || l < 0 || !a.data || i >= a.dim1)
        return false;
    return index_fits(j, a.dim2) && index_fits(k, a.dim3) && index_fits(l, a.dim4);
}

} // namespace core_detail
