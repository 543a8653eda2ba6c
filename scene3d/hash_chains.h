// Candidate lists by hash for the scene's lookups of "the entry with this
// value" (colour list, normal welding): the caller keeps the entries,
// numbered 0, 1, 2, ... in order of creation, and compares them itself.
// A chain runs from the newest entry of a hash to the oldest.
#pragma once

#include <cstdint>
#include <vector>

class HashChains {
public:
    // Sized for about `expected` entries; more still work, only slower.
    explicit HashChains(int32_t expected)
    {
        size_t buckets = 16;
        while (buckets < 2 * static_cast<size_t>(expected > 0 ? expected : 0))
            buckets *= 2;
        m_heads.assign(buckets, -1);
    }

    // The newest entry added under hash, or -1.
    int32_t head(uint64_t hash) const { return m_heads[bucket(hash)]; }
    // The entry added before `entry` whose hash fell in the same bucket, or -1.
    int32_t next(int32_t entry) const { return m_next[static_cast<size_t>(entry)]; }

    // Entries must be added in order 0, 1, 2, ...
    void add(uint64_t hash, int32_t entry)
    {
        int32_t& head = m_heads[bucket(hash)];
        m_next.push_back(head);
        head = entry;
    }

private:
    size_t bucket(uint64_t hash) const
    {
        // Fibonacci hashing spreads keys that differ only in their low or
        // their high bits alike.
        uint64_t const mixed = (hash ^ (hash >> 29)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 32) & (m_heads.size() - 1);
    }

    std::vector<int32_t> m_heads;
    std::vector<int32_t> m_next;
};
