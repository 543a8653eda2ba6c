// RtArray: the dialect's numeric array of up to four dimensions, the first
// index running fastest. Arrays of up to 15 elements live in the record's own
// buffer. A bad index or a DIM without storage ends the program (end codes 9
// and 7 through app_end). Instantiated for int32_t and float.
#pragma once

#include <cstdint>
#include <initializer_list>

template<typename T>
class RtArray {
public:
    static_assert(sizeof(T) == 4, "elements move as 4-byte values");

    // Public, in this order: the 3D commands and the planner read the storage
    // and the first two sizes directly.
    T* data = nullptr; // inline_buf, a heap array, or null before the first DIM
    T inline_buf[16] = {};
    int32_t stride2 = 0; // dim1
    int32_t stride3 = 0; // dim1 * dim2
    int32_t stride4 = 0; // dim1 * dim2 * dim3
    int32_t dim1 = 0;
    int32_t dim2 = 0; // 0: the array lacks this dimension
    int32_t dim3 = 0;
    int32_t dim4 = 0;
    int32_t ndims = 0;    // 0..4
    int32_t capacity = 0; // elements in the storage, above the element count

    RtArray() = default;
    RtArray(RtArray const& source) { assign(source); }
    RtArray& operator=(RtArray const& source) { return assign(source); }
    ~RtArray();

    // DIM: new shape, storage kept when large enough, every element 0.
    // Ends with code 7 when the element count overflows int32 or no storage
    // can be had.
    void dim(int32_t d1, int32_t d2 = 0, int32_t d3 = 0, int32_t d4 = 0);
    // Bounds-checked access: a negative i counts from the end of the first
    // dimension; indices of dimensions the array lacks must be 0. Ends with
    // code 9 otherwise.
    T& element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0);
    // REDIM: new shape; elements inside both shapes kept, the others 0.
    void redim(int32_t d1, int32_t d2 = 0, int32_t d3 = 0, int32_t d4 = 0);
    // Copy assignment: same shape, same values.
    RtArray& assign(RtArray const& source);
    // dim1..dim4 for index 0..3, 0 for any other index.
    int32_t get_dim(uint32_t index) const;

private:
    void release_heap();
    bool uses_inline() const { return data == inline_buf; }
};

using RtArrayInt = RtArray<int32_t>;
using RtArrayFloat = RtArray<float>;

extern template class RtArray<int32_t>;
extern template class RtArray<float>;

// DIM the array to n elements and store the n values into elements 0..n-1.
template<typename T>
void arr_set_from_list(RtArray<T>& array, int32_t n, T const* values);
template<typename T>
void arr_set_from_list(RtArray<T>& array, std::initializer_list<T> values)
{
    arr_set_from_list(array, static_cast<int32_t>(values.size()), values.begin());
}
