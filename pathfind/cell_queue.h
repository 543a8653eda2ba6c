// CellQueue: the A* search's open list and closed set, indexed by cell.
//
// The open list is a binary min-heap ordered by (f, insertion number), which
// takes nodes in exactly the order of a list kept sorted by f where a new node
// goes behind every node of greater f and in front of every node of equal or
// smaller f, and the best node is taken from the back: smallest f first, and
// among equal f the one inserted earliest. A per-cell record answers "does
// this cell have a node, is it open or closed, and what is its g?" in O(1),
// so neither list is ever scanned, and a neighbour that is no improvement is
// turned away without touching its node.
//
// Invariant kept by the search: a cell has at most one node that is open or
// closed. Nodes belong to the planner's NodeFactory.
#pragma once

#include "pathfind/node.h"

#include <cstdint>

class NodeFactory;

class CellQueue {
public:
    CellQueue() = default;
    CellQueue(const CellQueue&) = delete;
    CellQueue& operator=(const CellQueue&) = delete;
    ~CellQueue();

    // Sizes for a width x height grid (width * height fitting an int32) whose
    // open list refuses insertions once it holds `open_capacity` nodes; every
    // cell forgotten. false when the memory cannot be had: the queue is then
    // left without capacity and refuses every insertion.
    bool reserve(int32_t width, int32_t height, uint32_t open_capacity);
    void free_all();

    bool has_cell(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    uint32_t cell_of(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(y) * static_cast<uint32_t>(m_width) + static_cast<uint32_t>(x);
    }

    // The open or closed node of a cell, or null.
    Node* node_at(uint32_t cell) const { return m_cell[cell].node; }
    // The g of the cell's node, kept beside it; valid while node_at() is not null.
    float g_at(uint32_t cell) const { return m_cell[cell].g; }
    bool is_closed(uint32_t cell) const { return m_cell[cell].slot == closed_slot; }

    bool open_empty() const { return m_open_size == 0; }
    uint32_t open_count() const { return m_open_size; }
    uint32_t closed_count() const { return m_closed_count; }

    // Each of these takes the node's g and f as the search has just set them.
    // Queues a cell's new node. false when the open list is full: nothing is
    // recorded and the node belongs to neither list.
    bool push(uint32_t cell, Node* node);
    // Requeues an open node under its new key, placed as if inserted now.
    void requeue(uint32_t cell);
    // Moves a closed node back into the open list. false when the open list is
    // full: the cell then has no node in either list.
    bool reopen(uint32_t cell);
    // Takes the best open node and closes it. The open list must not be empty.
    Node* pop_into_closed();

    // Forgets both lists. Every cell that may hold a node is the cell of one of
    // the first `handed_out` nodes of `pool`.
    void forget(const NodeFactory& pool, uint32_t handed_out);

    // For tests: the insertion number the next insertion gets, to reach the
    // point where the numbers run out and are handed out afresh.
    void set_next_insertion_for_testing(uint32_t n) { m_next_insertion = n; }

private:
    struct Entry {
        float f;
        uint32_t insertion; // breaks ties of f: earlier first
        uint32_t cell;
    };
    struct Cell {
        Node* node;    // open or closed node, or null
        uint32_t slot; // heap position, or closed_slot
        float g;       // node->g
    };
    static constexpr uint32_t closed_slot = 0xFFFFFFFFu;

    static bool before(Entry const& a, Entry const& b)
    {
        // Written with < only, so a NaN weight (every key NaN) still orders by
        // insertion alone, as the sorted list does.
        if (a.f < b.f)
            return true;
        if (b.f < a.f)
            return false;
        return a.insertion < b.insertion;
    }

    uint32_t next_insertion();
    void renumber();
    void place(uint32_t pos, Entry const& e)
    {
        m_heap[pos] = e;
        m_cell[e.cell].slot = pos;
    }
    // Both return the entry's final position.
    uint32_t sift_up(uint32_t pos, Entry e);
    uint32_t sift_down(uint32_t pos, Entry e);

    int32_t m_width = 0;
    int32_t m_height = 0;
    Cell* m_cell = nullptr;     // per cell; only `node` means anything while it is null
    Entry* m_heap = nullptr;
    uint32_t m_heap_size = 0;   // entries allocated: min(open capacity, cells)
    uint32_t m_open_capacity = 0;
    uint32_t m_open_size = 0;
    uint32_t m_closed_count = 0;
    uint32_t m_next_insertion = 0;
};
