// Peak heap use of a stretch of code, for the benchmarks that report memory:
// a program that includes this header (once) routes malloc, calloc, realloc
// and free through counters of the bytes live, so every allocation of the C
// library and of operator new is seen.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace heap_peak {

inline int64_t live = 0;
inline int64_t peak = 0;

inline void note(int64_t change)
{
    live += change;
    if (live > peak)
        peak = live;
}

// Starts a measurement: the peak is taken from here on.
inline void reset()
{
    peak = live;
}
// Bytes above the live total at reset() that the heap reached since.
inline int64_t peak_since(int64_t start)
{
    return peak - start;
}

} // namespace heap_peak

extern "C" void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    if (p)
        heap_peak::note(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p)
        heap_peak::note(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

extern "C" void* realloc(void* old, size_t n)
{
    int64_t const before = old ? static_cast<int64_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p)
        heap_peak::note(static_cast<int64_t>(malloc_usable_size(p)) - before);
    else if (n == 0 && old)
        heap_peak::note(-before);
    return p;
}

extern "C" void free(void* p)
{
    if (p)
        heap_peak::note(-static_cast<int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}
