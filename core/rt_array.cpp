// RtArray: DIM, checked access, REDIM and copies for int32 and float32.
#include "core/rt_array.h"

#include "core/detail/array_shape.h"

#include <cstring>
#include <new>

using namespace core_detail;

template<typename T>
RtArray<T>::~RtArray()
{
    release_heap();
}

template<typename T>
void RtArray<T>::release_heap()
{
    if (data != inline_buf)
        delete[] data;
}

template<typename T>
void RtArray<T>::dim(int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    int32_t e = d1 > 0 ? d1 : 0;
    // checked_count gives a negative count when the product of the sizes does not fit; that case,
    // and a storage size above INT32_MAX, both end with code 7.
    int64_t count = checked_count(e, d2, d3, d4);
    // The storage always holds more than the shape: rounded down to 8, plus 8.
    int64_t needed = count < 0 ? -1 : (count & ~int64_t(7)) + 8;
    if (needed < 0 || needed > INT32_MAX)
        end_with_code(7);

    // For example, 10 elements need 16 slots and stay in inline_buf, while 16 elements need 24
    // slots and go to the heap, so inline storage serves up to 15 elements. A zero first size
    // always rebuilds the storage and drops any heap block.
    if (e == 0 || needed > capacity) {
        release_heap();
        data = needed <= 16 ? inline_buf : new (std::nothrow) T[static_cast<size_t>(needed)];
        capacity = static_cast<int32_t>(needed);
    }
    if (!data)
        end_with_code(7);
    // The whole capacity is zeroed, including the spare slots past the element count.
    std::memset(static_cast<void*>(data), 0, sizeof(T) * static_cast<size_t>(capacity));

    set_shape(*this, e, d2, d3, d4);
}

template<typename T>
T& RtArray<T>::element(int32_t i, int32_t j, int32_t k, int32_t l)
{
    return data[checked_slot(*this, i, j, k, l)];
}

template<typename T>
void RtArray<T>::redim(int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    if (d1 < 1) {
        clear_shape(*this);
        return;
    }
    RtArray temp;
    temp.dim(d1, d2, d3, d4);
    // An ndims of 0 means the array has no shape yet, so nothing is copied. The loops walk the
    // overlap of the two shapes; a zero minimum means one shape lacks that dimension, so the copy
    // goes no deeper.
    if (ndims > 0) {
        int32_t mi = dim1 < d1 ? dim1 : d1;
        int32_t mj = dim2 < d2 ? dim2 : d2;
        int32_t mk = dim3 < d3 ? dim3 : d3;
        int32_t ml = dim4 < d4 ? dim4 : d4;
        for (int32_t i = 0; i < mi; ++i) {
            if (mj == 0) {
                temp.element(i) = element(i);
                continue;
            }
            for (int32_t j = 0; j < mj; ++j) {
                if (mk == 0) {
                    temp.element(i, j) = element(i, j);
                    continue;
                }
                for (int32_t k = 0; k < mk; ++k) {
                    if (ml == 0) {
                        temp.element(i, j, k) = element(i, j, k);
                        continue;
                    }
                    for (int32_t l = 0; l < ml; ++l)
                        temp.element(i, j, k, l) = element(i, j, k, l);
                }
            }
        }
    }
    // inline_buf cannot change owner, so when either side uses it the values are copied through
    // assign instead.
    if (data == inline_buf || temp.data == temp.inline_buf) {
        assign(temp);
        return;
    }
    // Both on the heap: take the temporary's storage instead of copying it.
    release_heap();
    data = temp.data;
    capacity = temp.capacity;
    stride2 = temp.stride2;
    stride3 = temp.stride3;
    stride4 = temp.stride4;
    dim1 = temp.dim1;
    dim2 = temp.dim2;
    dim3 = temp.dim3;
    dim4 = temp.dim4;
    ndims = temp.ndims;
    // With temp.data null, the temporary's destructor deletes nothing, so the block it handed over
    // stays alive.
    temp.data = nullptr;
}

template<typename T>
RtArray<T>& RtArray<T>::assign(RtArray const& source)
{
    // Without this check, dim would zero the source before it was copied.
    if (&source == this)
        return *this;
    dim(source.dim1, source.dim2, source.dim3, source.dim4);
    // A dim1 of 0 gives a count of 0, and then nothing is copied.
    size_t count = size_t(dim1) * size_t(at_least_one(dim2)) * size_t(at_least_one(dim3)) * size_t(at_least_one(dim4));
    if (count > 0)
        std::memcpy(static_cast<void*>(data), source.data, sizeof(T) * count);
    return *this;
}

template<typename T>
int32_t RtArray<T>::get_dim(uint32_t index) const
{
    switch (index) {
    case 0:
        return dim1;
    case 1:
        return dim2;
    case 2:
        return dim3;
    case 3:
        return dim4;
    default:
        return 0;
    }
}

template<typename T>
void arr_set_from_list(RtArray<T>& array, int32_t n, T const* values)
{
    // dim sizes the array and zeroes it first, so element(i) is in range for every i below n.
    array.dim(n);
    for (int32_t i = 0; i < n; ++i)
        array.element(i) = values[i];
}

// The header declares these instantiations extern, so only this file emits the int32_t and float
// code.
template class RtArray<int32_t>;
template class RtArray<float>;
template void arr_set_from_list<int32_t>(RtArray<int32_t>&, int32_t, int32_t const*);
template void arr_set_from_list<float>(RtArray<float>&, int32_t, float const*);
