// Shape arithmetic and the end codes shared by RtArray and RtStringArray
// (internal to core/).
#pragma once

#include "end/end.h"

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

inline int32_t at_least_one(int32_t d)
{
    return d > 1 ? d : 1;
}

// The element count of a DIM with e = max(d1, 0): e times d2, d3 and d4,
// each taken as at least 1; -1 when it leaves 0..INT32_MAX.
inline int64_t checked_count(int32_t e, int32_t d2, int32_t d3, int32_t d4)
{
    int64_t count = checked_product(e, at_least_one(d2));
    count = checked_product(count, at_least_one(d3));
    return checked_product(count, at_least_one(d4));
}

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

// Records the shape of a DIM with e = max(d1, 0), its number of dimensions
// and the strides of the slot formula.
template<typename Array>
void set_shape(Array& a, int32_t e, int32_t d2, int32_t d3, int32_t d4)
{
    a.ndims = count_dims(e, d2, d3, d4);
    a.dim1 = e;
    a.dim2 = d2;
    a.dim3 = d3;
    a.dim4 = d4;
    a.stride2 = e;
    a.stride3 = wrapped_product(e, d2);
    a.stride4 = wrapped_product(a.stride3, d3);
}

// The shape a REDIM to fewer than one element leaves: no dimensions at all.
template<typename Array>
void clear_shape(Array& a)
{
    a.ndims = a.dim1 = a.dim2 = a.dim3 = a.dim4 = 0;
    a.stride2 = a.stride3 = a.stride4 = 0;
}

template<typename Array>
bool access_fits(Array const& a, int32_t& i, int32_t j, int32_t k, int32_t l)
{
    if (i < 0)
        i += a.dim1;
    if (i < 0 || j < 0 || k < 0 || l < 0 || !a.data || i >= a.dim1)
        return false;
    return index_fits(j, a.dim2) && index_fits(k, a.dim3) && index_fits(l, a.dim4);
}

// The slot of element (i, j, k, l); an index outside the shape (or an array
// without storage) ends the program with code 9. A negative i counts back
// from the end of the first dimension.
template<typename Array>
int32_t checked_slot(Array const& a, int32_t i, int32_t j, int32_t k, int32_t l)
{
    if (!access_fits(a, i, j, k, l))
        end_with_code(9);
    return i + j * a.stride2 + k * a.stride3 + l * a.stride4;
}

} // namespace core_detail
