// NodeHashTable: a closed set of nodes keyed by cell. Chains run through the
// nodes' own `next` fields, newest first, so inserting never allocates; the
// bucket index is the low bits of the column and the row side by side. The
// table holds pointers only: the nodes belong to a NodeFactory.
#pragma once

#include "pathfind/node.h"

#include <cstdint>

class NodeFactory;

class NodeHashTable {
public:
    Node** buckets = nullptr; // 1 << bits chain heads; null once free_buckets() ran
    uint32_t bits = 0;        // even and at most 24 after resize()

    // Walks or searches one table. Owns nothing; valid while the table's
    // bucket array and the nodes it points at live.
    struct Iterator {
        NodeHashTable* table;
        uint32_t bucket = 0;   // bucket of the current node
        Node* node = nullptr;  // current node; null when a walk ended or a search failed
        Node** link = nullptr; // the pointer that leads to `node`

        explicit Iterator(NodeHashTable& t)
            : table(&t)
        {
        }
        explicit Iterator(NodeHashTable* t)
            : table(t)
        {
        }

        Node* first();
        Node* next();
        // The newest node of cell (x, y), with `link` the pointer that leads to
        // it; none: null, with `link` the empty end of the chain.
        Node* find(int32_t x, int32_t y);
        // Takes the current node out of its chain and returns it; the
        // iterator's fields stay, so `link` now leads to the node that followed.
        Node* unlink();
        // Advances as next() does, then takes the old current node out of its
        // chain and returns it.
        Node* erase_next();

    private:
        Node* scan_from(uint32_t b);
    };

    NodeHashTable();
    // A copy shares the other table's chains and nodes.
    NodeHashTable(NodeHashTable const& other);
    NodeHashTable& operator=(NodeHashTable const& other);
    virtual ~NodeHashTable();

    void copy_from(NodeHashTable const& other);
    // bits := min(n, 24), made even; drops every chain (nodes are forgotten,
    // not released). Returns the new bits.
    uint32_t resize(uint32_t n);
    uint32_t key(int32_t x, int32_t y) const
    {
        uint32_t s = bits / 2;
        uint32_t m = (1u << s) - 1;
        return (static_cast<uint32_t>(x) & m) | ((static_cast<uint32_t>(y) & m) << s);
    }
    uint32_t bucket_count() const { return buckets != nullptr ? 1u << bits : 0; }
    // Chains the node at the front of its bucket: 1. Null, or this very node
    // already chained: 0. Another node of the same cell is not refused.
    int insert(Node* node);
    uint32_t count() const;
    // Empties every chain without releasing the nodes.
    void zero();
    // Gives every chained node back to the pool, then empties every chain.
    void release_all(NodeFactory& pool);
    void free_buckets();
};
