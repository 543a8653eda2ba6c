// RtStringArray: the dialect's string array, up to four dimensions of
// RtString with the indexing of RtArray. Storage grows in blocks of 64
// strings. A bad index (code 9), an append to an array with a second
// dimension (code 8) or a DIM without storage (code 7) ends the program.
#pragma once

#include "core/rt_string.h"

#include <cstdint>

class RtStringArray {
public:
    // Public, in this order, like RtArray.
    RtString* data = nullptr; // new[] of `capacity` strings; null before the first DIM
    int32_t stride2 = 0;
    int32_t stride3 = 0;
    int32_t stride4 = 0;
    int32_t dim1 = 0;
    int32_t dim2 = 0;
    int32_t dim3 = 0;
    int32_t dim4 = 0;
    int32_t ndims = 0;
    int32_t capacity = 0; // a multiple of 64, above the element count

    RtStringArray() = default;
    RtStringArray(RtStringArray const&) = delete;
    RtStringArray& operator=(RtStringArray const&) = delete;
    ~RtStringArray();

    // DIM: new shape, every element empty; storage kept when large enough.
    void dim(int32_t d1, int32_t d2 = 0, int32_t d3 = 0, int32_t d4 = 0);
    // Bounds-checked access, the rule of RtArray::element.
    RtString& element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0);
    // New shape keeping the strings inside both shapes (first two indices).
    void redim_keep(int32_t d1, int32_t d2 = 0, int32_t d3 = 0, int32_t d4 = 0);
    // One more element holding a copy of text (which may be an element of this
    // array); only for arrays without a second dimension.
    void append(RtString const& text);
    // The same, taking over the text of a temporary.
    void append(RtString&& text);

private:
    // Whether an append fits the storage as it is; ends with code 8 for an
    // array with a second dimension.
    bool grows_in_place() const;
    // redim_keep; `last`, when given, is copied into the new last element of
    // the first dimension before any old string moves.
    void regrow(int32_t d1, int32_t d2, int32_t d3, int32_t d4, RtString const* last);
};
