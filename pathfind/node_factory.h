// NodeFactory: the planner's node pool. Every node is allocated once by
// reserve() and then handed out in index order without heap traffic; nodes
// come back only as a count, so the pool stays consistent only when everything
// handed out since `used` was last 0 is returned together (Planner::clear).
// The nodes live in one block, untouched until handed out: a pool is as large
// as the grid, and a million separate heap objects (or a million pointers to
// them) cost more to set up and free than most searches.
#pragma once

#include "pathfind/node.h"

#include <cstdint>

class NodeFactory {
public:
    uint32_t count = 0;    // nodes in the pool
    Node* nodes = nullptr; // `count` nodes in one block
    uint32_t used = 0;     // nodes handed out; the next one is nodes[used]

    NodeFactory() = default;
    NodeFactory(NodeFactory const&) = delete;
    NodeFactory& operator=(NodeFactory const&) = delete;
    virtual ~NodeFactory();

    // n == 0: returns 0 and keeps the pool. Otherwise replaces the whole pool
    // with n fresh nodes and returns 1; when the memory cannot be had the pool
    // is left empty and 0 is returned.
    int reserve(uint32_t n);
    // The same over n nodes of storage that someone else owns and frees
    // (after the pool is done with it); null storage empties the pool.
    int reserve(uint32_t n, Node* storage);
    // A pool that counts n nodes out but hands out no records (allocate()
    // gives null): for a search that keeps each node's state with its cell.
    // n == 0: returns 0 and keeps the pool.
    int reserve_count(uint32_t n);
    // Counts one node out of such a pool; false when the pool is spent.
    bool take()
    {
        if (used >= count)
            return false;
        ++used;
        return true;
    }
    // The next node, its fields as they were, or null when the pool is spent.
    Node* allocate()
    {
        if (nodes == nullptr || used >= count)
            return nullptr;
        return &nodes[used++];
    }
    // Takes one node back (which one is not said); never below 0.
    void release()
    {
        if (used != 0)
            --used;
    }

private:
    void delete_all();

    bool m_owns_nodes = true;
};
