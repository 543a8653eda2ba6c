// RtStringArray: DIM, checked access, growth keeping the strings, append.
#include "core/rt_string_array.h"

#include "core/detail/array_shape.h"

#include <cstddef>
#include <new>
#include <utility>

using namespace core_detail;

namespace {

// Storage for `count` strings: rounded down to 64, plus 64.
int64_t storage_for(int64_t count)
{
    return (count & ~int64_t(63)) + 64;
}

} // namespace

RtStringArray::~RtStringArray()
{
    delete[] data;
}

void RtStringArray::dim(int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    int32_t e = d1 > 0 ? d1 : 0;
    int64_t count = checked_count(e, d2, d3, d4);
    int64_t needed = count < 0 ? -1 : storage_for(count);
    if (needed < 0 || needed > INT32_MAX)
        end_with_code(7);

    if (d1 <= 0 || needed > capacity) {
        capacity = static_cast<int32_t>(needed);
        delete[] data;
        data = new (std::nothrow) RtString[static_cast<size_t>(needed)];
    } else {
        for (int32_t i = 0; i < needed; ++i)
            data[i].clear();
    }
    if (!data)
        end_with_code(7);

    set_shape(*this, e, d2, d3, d4);
}

RtString& RtStringArray::element(int32_t i, int32_t j, int32_t k, int32_t l)
{
    return data[checked_slot(*this, i, j, k, l)];
}

void RtStringArray::redim_keep(int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    regrow(d1, d2, d3, d4, nullptr);
}

void RtStringArray::regrow(int32_t d1, int32_t d2, int32_t d3, int32_t d4, RtString const* last)
{
    if (d1 < 1) {
        clear_shape(*this);
        return;
    }
    RtStringArray temp;
    temp.dim(d1, d2, d3, d4);
    // The appended text may be one of our own strings: it is copied before
    // any of them moves out.
    if (last)
        temp.element(d1 - 1) = *last;
    if (ndims > 0) {
        // Every index below lies inside both shapes, so the slots are
        // addressed directly; the old storage is freed right after, so the
        // strings are swapped over rather than copied.
        int32_t mi = dim1 < d1 ? dim1 : d1;
        int32_t mj = dim2 < d2 ? dim2 : d2;
        for (int32_t i = 0; i < mi; ++i) {
            if (mj == 0) {
                temp.data[i].swap(data[i]);
                continue;
            }
            for (int32_t j = 0; j < mj; ++j)
                temp.data[i + j * temp.stride2].swap(data[i + j * stride2]);
        }
    }
    std::swap(data, temp.data);
    std::swap(stride2, temp.stride2);
    std::swap(stride3, temp.stride3);
    std::swap(stride4, temp.stride4);
    std::swap(dim1, temp.dim1);
    std::swap(dim2, temp.dim2);
    std::swap(dim3, temp.dim3);
    std::swap(dim4, temp.dim4);
    std::swap(ndims, temp.ndims);
    std::swap(capacity, temp.capacity);
}

// A one-dimensional array with room left grows in place: storage comes in
// blocks of 64, so only every 64th append moves the strings.
bool RtStringArray::grows_in_place() const
{
    if (dim2 != 0)
        end_with_code(8);
    return ndims == 1 && dim3 == 0 && dim4 == 0 && storage_for(int64_t(dim1) + 1) <= capacity;
}

void RtStringArray::append(RtString const& text)
{
    if (!grows_in_place()) {
        regrow(dim1 + 1, 0, 0, 0, &text);
        return;
    }
    data[dim1] = text;
    stride2 = ++dim1;
}

void RtStringArray::append(RtString&& text)
{
    if (!grows_in_place()) {
        regrow(dim1 + 1, 0, 0, 0, &text);
        return;
    }
    data[dim1] = std::move(text);
    stride2 = ++dim1;
}
