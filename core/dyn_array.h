// DynArray: the growable array record of the runtime. Fixed-step growth (the
// first allocation is large, later ones add whole steps), no bounds checks
// but the invariant that an index lies inside the storage, storage kept
// until clear(). Every slot of the storage holds a constructed
// element, also those at and above `count`. The storage belongs to the array:
// only clear() and the destructor release it.
#pragma once

#include "core/invariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template<typename T>
class DynArray {
public:
    // Public, in this order: users read `data` and `count` directly and may
    // set `count` (up to `capacity`) after a resize.
    T* data = nullptr;       // `capacity` constructed elements; null when capacity is 0
    int32_t count = 0;       // elements in use
    int32_t capacity = 0;    // elements in the storage
    int32_t grow_step = 128; // taken at the next growth; values below 1 count as 1
    int32_t first_capacity = 512;

    DynArray() = default;
    DynArray(DynArray const& source) { assign(source); }
    DynArray& operator=(DynArray const& source)
    {
        assign(source);
        return *this;
    }
    // Moves (when an array of arrays grows) hand the storage over instead
    // of copying it into first_capacity new slots; grow_step and
    // first_capacity stay each array's own.
    DynArray(DynArray&& source) noexcept { take(source); }
    DynArray& operator=(DynArray&& source) noexcept
    {
        if (&source != this) {
            clear();
            take(source);
        }
        return *this;
    }
    ~DynArray() { clear(); }

    // Storage for n elements: nothing when n < capacity, else first_capacity
    // when n fits it, else grow_step * (n / grow_step + 1). n == capacity does
    // reallocate. `count` is unchanged.
    void resize(int32_t n)
    {
        if (n < capacity)
            return;
        reallocate(capacity_for(n), nullptr);
    }

    // Storage for exactly n elements, outside the growth rule: for owners
    // that know how long a list stays. n below `count` counts as `count`;
    // 0 frees the storage.
    void resize_exact(int32_t n)
    {
        if (n < count)
            n = count;
        if (n == capacity)
            return;
        if (n == 0) {
            clear();
            return;
        }
        reallocate(n, nullptr);
    }

    // A copy of x at index `count`; x may be an element of this array.
    void append(T const& x)
    {
        if (count + 1 >= capacity)
            reallocate(capacity_for(count + 1), &x);
        else
            data[count] = x;
        ++count;
    }

    // Copy assignment; grow_step and first_capacity stay this array's own.
    void assign(DynArray const& source)
    {
        if (&source == this)
            return;
        resize(source.capacity);
        count = source.count;
        for (int32_t i = 0; i < count; ++i)
            data[i] = source.data[i];
    }

    // The last element takes the place of element i; the old last slot keeps
    // its element until it is overwritten or freed.
    void remove_swap(int32_t i)
    {
        --count;
        if (i != count)
            data[i] = data[count];
    }

    void clear()
    {
        if constexpr (relocatable)
            std::free(data);
        else
            delete[] data;
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    T& operator[](int32_t i)
    {
        SORVEL_INVARIANT(i >= 0 && i < capacity);
        return data[i];
    }
    T const& operator[](int32_t i) const
    {
        SORVEL_INVARIANT(i >= 0 && i < capacity);
        return data[i];
    }

private:
    void take(DynArray& source) noexcept
    {
        data = source.data;
        count = source.count;
        capacity = source.capacity;
        source.data = nullptr;
        source.count = 0;
        source.capacity = 0;
    }

    int32_t capacity_for(int32_t n) const
    {
        if (n <= first_capacity)
            return first_capacity;
        int64_t step = grow_step < 1 ? 1 : grow_step;
        int64_t grown = step * (n / step + 1);
        if (grown > INT32_MAX)
            throw std::bad_array_new_length();
        return static_cast<int32_t>(grown);
    }

    // Plain records (ints, pointers, vertices) need no construction and move
    // as bytes: their storage comes from realloc, which can grow a block in
    // place or remap its pages instead of copying every element at each step
    // of the linear growth.
    static constexpr bool relocatable
        = std::is_trivially_copyable_v<
              T> && std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T> && alignof(T) <= alignof(std::max_align_t);

    // Storage of new_capacity slots; when `extra` is given it is copied to
    // slot `count` (it may live in the storage that goes away).
    void reallocate(int32_t new_capacity, T const* extra)
    {
        // Only resize(0) with a first_capacity of 0 or less asks for nothing.
        if (new_capacity <= 0)
            return;
        if constexpr (relocatable) {
            T kept = extra ? *extra : T();
            if (static_cast<size_t>(new_capacity) > SIZE_MAX / sizeof(T))
                throw std::bad_array_new_length();
            void* grown = std::realloc(data, sizeof(T) * static_cast<size_t>(new_capacity));
            if (!grown)
                throw std::bad_alloc();
            data = static_cast<T*>(grown);
            if (extra)
                data[count] = kept;
        } else {
            // The old storage is destroyed right after, so its elements move.
            // Until then the array is unchanged: an element copy that runs
            // out of memory takes only the new storage with it.
            std::unique_ptr<T[]> fresh(new T[new_capacity]);
            if (extra)
                fresh[count] = *extra;
            for (int32_t i = 0; i < count; ++i)
                fresh[i] = std::move(data[i]);
            delete[] data;
            data = fresh.release();
        }
        capacity = new_capacity;
    }
};
