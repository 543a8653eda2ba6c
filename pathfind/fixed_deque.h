// FixedDeque<T>: a ring buffer of fixed capacity with insertion and removal at
// any position. Both ends cost O(1) and keep the physical layout; a change in
// the middle rebuilds the contents in order into a second array of the same
// size and swaps the two, which also brings `head` back to 0. Nothing
// allocates after reserve().
#pragma once

#include "pathfind/new_array_internal.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

template<typename T>
class FixedDeque {
public:
    T* buffer = nullptr; // `capacity` elements
    T* spare = nullptr;  // `capacity` elements that middle changes are rebuilt into
    uint32_t capacity = 0;
    uint32_t head = 0; // physical index of position 0, the front
    uint32_t tail = 0; // physical index one past the back
    uint8_t empty = 1; // tells full from empty when head == tail

    FixedDeque() = default;
    FixedDeque(FixedDeque const&) = delete;
    FixedDeque& operator=(FixedDeque const&) = delete;
    virtual ~FixedDeque() { free_arrays(); }

    // Replaces both arrays with n elements each and leaves the deque empty.
    // When the memory cannot be had the deque is left with capacity 0.
    void reserve(uint32_t n)
    {
        free_arrays();
        head = 0;
        tail = 0;
        empty = 1;
        capacity = 0;
        if (n == 0)
            return;
        buffer = pathfind_detail::new_array<T>(n);
        spare = pathfind_detail::new_array<T>(n);
        if (buffer == nullptr || spare == nullptr) {
            free_arrays();
            return;
        }
        capacity = n;
    }

    void clear()
    {
        empty = 1;
        head = 0;
        tail = 0;
    }

    uint32_t size() const
    {
        if (empty)
            return 0;
        return tail > head ? tail - head : tail + capacity - head;
    }

    bool full() const { return head == tail && !empty; }

    // Keeping p below size() is the caller's business.
    T at(uint32_t p) const
    {
        assert(p < size());
        return buffer[physical(p)];
    }

    // Refused without effect when full (or without storage).
    void push_back(T v)
    {
        if (capacity == 0 || full())
            return;
        buffer[tail] = std::move(v);
        tail = wrap_up(tail);
        empty = 0;
    }

    // The caller makes sure the deque is not empty; an empty one gives T().
    T pop_back()
    {
        if (empty)
            return T();
        tail = tail == 0 ? capacity - 1 : tail - 1;
        if (head == tail)
            empty = 1;
        return buffer[tail];
    }

    // Inserts v so that it becomes position p: 1. Full, or p > size(): 0, and
    // nothing changes.
    int insert_at(uint32_t p, T const& v)
    {
        uint32_t n = size();
        // Checked first: a position past the size could otherwise wrap round
        // the ring onto the tail or the head and be taken for an end.
        if (capacity == 0 || p > n)
            return 0;
        uint32_t i = physical(p);
        if (i == tail) {
            if (full())
                return 0;
            buffer[tail] = v;
            tail = wrap_up(tail);
            empty = 0;
            return 1;
        }
        if (i == head) {
            head = head == 0 ? capacity - 1 : head - 1;
            buffer[head] = v;
            empty = 0;
            return 1;
        }
        if (head == tail)
            return 0;
        copy_positions(0, p, spare);
        spare[p] = v;
        copy_positions(p, n - p, spare + p + 1);
        std::swap(buffer, spare);
        head = 0;
        tail = n + 1 == capacity ? 0 : n + 1;
        empty = 0;
        return 1;
    }

    // Removes the element at position p: 1. Empty, or p >= size(): 0, and
    // nothing changes.
    int erase_at(uint32_t p)
    {
        uint32_t n = size();
        if (p >= n)
            return 0;
        uint32_t i = physical(p);
        uint32_t back = tail == 0 ? capacity - 1 : tail - 1;
        if (i == back) {
            tail = back;
            if (head == tail)
                empty = 1;
            return 1;
        }
        if (i == head) {
            head = wrap_up(head);
            if (head == tail)
                empty = 1;
            return 1;
        }
        copy_positions(0, p, spare);
        copy_positions(p + 1, n - p - 1, spare + p);
        std::swap(buffer, spare);
        head = 0;
        tail = n - 1;
        if (tail == 0)
            empty = 1;
        return 1;
    }

private:
    uint32_t physical(uint32_t p) const
    {
        uint64_t i = uint64_t(head) + p;
        return static_cast<uint32_t>(i >= capacity ? i - capacity : i);
    }

    uint32_t wrap_up(uint32_t i) const { return i + 1 == capacity ? 0 : i + 1; }

    // Copies `count` elements starting at position `from` to `out`, as one
    // block copy per run that lies contiguously in `buffer`.
    void copy_positions(uint32_t from, uint32_t count, T* out) const
    {
        if (count == 0)
            return;
        uint32_t start = physical(from);
        uint32_t first_run = std::min(count, capacity - start);
        std::copy(buffer + start, buffer + start + first_run, out);
        std::copy(buffer, buffer + (count - first_run), out + first_run);
    }

    void free_arrays()
    {
        delete[] buffer;
        delete[] spare;
        buffer = nullptr;
        spare = nullptr;
    }
};
