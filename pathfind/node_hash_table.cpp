// The closed-set hash table and its iterator.
#include "pathfind/node_hash_table.h"

#include "pathfind/new_array_internal.h"
#include "pathfind/node_factory.h"

#include <algorithm>

using pathfind_detail::new_zeroed_array;

// Starts with one bucket and bits 0, so key() sends every cell to bucket 0 until resize() is
// called.
NodeHashTable::NodeHashTable()
    : buckets(new_zeroed_array<Node*>(1))
{
}

NodeHashTable::NodeHashTable(NodeHashTable const& other)
{
    copy_from(other);
}

NodeHashTable& NodeHashTable::operator=(NodeHashTable const& other)
{
    if (this != &other) {
        // Freed here because copy_from overwrites buckets without deleting the old array.
        delete[] buckets;
        buckets = nullptr;
        copy_from(other);
    }
    return *this;
}

NodeHashTable::~NodeHashTable()
{
    delete[] buckets;
}

// Only the chain heads are copied; the chains run through the nodes' own next fields, so both
// tables walk the same nodes. A failed allocation leaves no buckets and bits 0.
void NodeHashTable::copy_from(NodeHashTable const& other)
{
    bits = other.bits;
    buckets = nullptr;
    if (other.buckets == nullptr) {
        bits = 0;
        return;
    }
    uint32_t n = 1u << bits;
    buckets = new_zeroed_array<Node*>(n);
    if (buckets == nullptr) {
        bits = 0;
        return;
    }
    std::copy(other.buckets, other.buckets + n, buckets);
}

uint32_t NodeHashTable::resize(uint32_t n)
{
    // For example, n = 15 gives b = 14: 16384 buckets, keyed by the low 7 bits of the column and
    // of the row. n = 30 is cut to 24.
    uint32_t b = std::min<uint32_t>(n, 24);
    b &= ~1u;
    delete[] buckets;
    buckets = new_zeroed_array<Node*>(uint64_t(1) << b);
    if (buckets == nullptr) {
        // Too large for this machine: fall back to one chain, which is slow but
        // finds everything the bigger table would.
        b = 0;
        buckets = new_zeroed_array<Node*>(1);
    }
    bits = b;
    return bits;
}

int NodeHashTable::insert(Node* node)
{
    if (node == nullptr || buckets == nullptr)
        return 0;
    // With bits 8, key() takes 4 bits of each coordinate: x = 18, y = 3 gives 2 | 3 << 4 = 50.
    Node** head = &buckets[key(node->x, node->y)];
    // Only pointer identity is checked, so a duplicate test costs the length of the chain.
    for (Node* n = *head; n != nullptr; n = n->next) {
        if (n == node)
            return 0;
    }
    node->next = *head;
    *head = node;
    return 1;
}

uint32_t NodeHashTable::count() const
{
    uint32_t total = 0;
    // Counts down from the last bucket. A table without buckets has bucket_count 0 and skips the
    // loop.
    for (uint32_t b = bucket_count(); b-- > 0;) {
        for (Node* n = buckets[b]; n != nullptr; n = n->next)
            ++total;
    }
    return total;
}

void NodeHashTable::zero()
{
    std::fill(buckets, buckets + bucket_count(), nullptr);
}

void NodeHashTable::release_all(NodeFactory& pool)
{
    for (uint32_t b = bucket_count(); b-- > 0;) {
        // release() only lowers the pool's count, so n->next still reads the chain afterwards.
        for (Node* n = buckets[b]; n != nullptr; n = n->next)
            pool.release();
        buckets[b] = nullptr;
    }
}

void NodeHashTable::free_buckets()
{
    // The table keeps working afterwards as one without chains, rather than
    // leaving a dangling array for the destructor to delete a second time.
    delete[] buckets;
    buckets = nullptr;
    bits = 0;
}

// Stops at the first non-empty bucket at or after b and points link at its head slot, so unlink()
// can splice there.
Node* NodeHashTable::Iterator::scan_from(uint32_t b)
{
    uint32_t n = table->bucket_count();
    for (; b < n; ++b) {
        if (table->buckets[b] != nullptr) {
            bucket = b;
            link = &table->buckets[b];
            node = *link;
            return node;
        }
    }
    node = nullptr;
    return nullptr;
}

Node* NodeHashTable::Iterator::first()
{
    if (table == nullptr)
        return nullptr;
    return scan_from(0);
}

Node* NodeHashTable::Iterator::next()
{
    if (node == nullptr)
        return nullptr;
    if (node->next != nullptr) {
        link = &node->next;
        node = node->next;
        return node;
    }
    return scan_from(bucket + 1);
}

Node* NodeHashTable::Iterator::find(int32_t x, int32_t y)
{
    if (table == nullptr)
        return nullptr;
    if (table->buckets == nullptr) {
        node = nullptr;
        return nullptr;
    }
    bucket = table->key(x, y);
    link = &table->buckets[bucket];
    // Walks the links rather than the nodes, so link ends at the slot that holds the match or at
    // the chain's terminating null.
    while (*link != nullptr && ((*link)->x != x || (*link)->y != y))
        link = &(*link)->next;
    node = *link;
    return node;
}

Node* NodeHashTable::Iterator::unlink()
{
    if (node == nullptr)
        return nullptr;
    *link = node->next;
    return node;
}

Node* NodeHashTable::Iterator::erase_next()
{
    if (node == nullptr)
        return nullptr;
    Node* old = node;
    Node** old_link = link;
    // Taken before next() moves on: whether the successor is in this chain decides where link
    // points afterwards.
    bool same_chain = old->next != nullptr;
    next();
    *old_link = old->next;
    // The successor's link was old->next, which is now detached. After the splice old_link holds
    // the successor, so link points there.
    if (same_chain)
        link = old_link;
    return old;
}
