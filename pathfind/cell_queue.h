// CellQueue: the A* search's open list and closed set, indexed by cell.
//
// The open list is a binary min-heap of 64-bit keys (f, insertion number),
// which takes nodes in exactly the order of a list kept sorted by f where a
// new node goes behind every node of greater f and in front of every node of
// equal or smaller f, and the best node is taken from the back: smallest f
// first, and among equal f the one inserted earliest. A node whose key
// changes is queued again under a new number and its old entry is left in
// the heap: each node remembers the number of its live entry (its ticket),
// and an entry whose number is not its node's ticket is dropped when it
// comes to the top. So the heap never looks anything up while it sifts.
//
// Per cell the queue keeps only which node the cell has (4 bytes); per node
// its ticket and its g (8 bytes). Everything lives in one block taken by reserve(),
// with the pool's nodes too when the planner asks for them:
// a search touches the cell map once and the rest only as far as it goes.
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

    // Sizes for a width x height grid (width * height fitting an int32)
    // searched with the nodes of `pool` (reserved before), whose open list
    // refuses insertions once it holds `open_capacity` nodes; every cell
    // forgotten. false when the memory cannot be had: the queue is then left
    // without capacity and refuses every insertion.
    bool reserve(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory const& pool);
    // The same, also reserving `pool` with `nodes` nodes whose storage the
    // queue's block holds: one allocation per search for all of it. Free the
    // queue only after the pool is done with its nodes.
    bool reserve_with_pool(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory& pool, uint32_t nodes);
    void free_all();
    // Bytes of the one block reserve() (with_nodes: reserve_with_pool())
    // takes for such a grid.
    static uint64_t block_bytes(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count,
                                bool with_nodes);

    bool has_cell(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    uint32_t cell_of(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(y) * static_cast<uint32_t>(m_width) + static_cast<uint32_t>(x);
    }

    // The open or closed node of a cell, or null.
    Node* node_at(uint32_t cell) const
    {
        uint32_t const n = m_node_of[cell];
        return n != 0 ? &m_nodes[n - 1] : nullptr;
    }
    // The g of the cell's node, kept beside its ticket (not in the node, out
    // of the way of a search that only looks); valid while node_at() is not
    // null.
    float g_at(uint32_t cell) const { return m_state[m_node_of[cell] - 1].g; }
    bool is_closed(uint32_t cell) const { return m_state[m_node_of[cell] - 1].ticket == closed_ticket; }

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
    // the first `handed_out` nodes of the pool.
    void forget(uint32_t handed_out);

    // For tests: the insertion number the next insertion gets, to reach the
    // point where the numbers run out and are handed out afresh.
    void set_next_insertion_for_testing(uint32_t n) { m_next_insertion = n; }

private:
    static constexpr uint32_t closed_ticket = 0xFFFFFFFFu;

    // f in the high half, as its bits (which order like the values for the
    // non-negative keys the search makes; every NaN counts as 0, so a NaN
    // weight orders by insertion alone, as the sorted list does), the
    // insertion number in the low half.
    static uint64_t key_of(float f, uint32_t insertion);
    static uint32_t insertion_of(uint64_t key) { return static_cast<uint32_t>(key); }

    // Queues node n (an index into the pool) under key f with a fresh number.
    void enqueue(uint32_t n, float f);
    void sift_up(uint32_t pos, uint64_t key, uint32_t node);
    void sift_down(uint32_t pos, uint64_t key, uint32_t node);
    // Takes the top entry out; the entry at m_heap_size (just past the end)
    // goes back in.
    void remove_top();
    static uint64_t heap_entries(uint64_t cells, uint32_t open_capacity, uint32_t node_count);
    bool reserve_block(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count, bool with_nodes);
    // Drops the entries that are no longer any node's ticket; with
    // `renumber` the live ones are numbered afresh from 0 in their order.
    void compact(bool renumber);

    int32_t m_width = 0;
    int32_t m_height = 0;
    Node* m_nodes = nullptr;         // the pool's nodes
    uint32_t m_node_count = 0;
    void* m_block = nullptr;         // the one allocation of the arrays below
    uint32_t* m_node_of = nullptr;   // per cell: 1 + index of its node, or 0
    struct NodeState {
        uint32_t ticket; // number of the node's live entry, or closed_ticket
        float g;         // the node's g
    };
    NodeState* m_state = nullptr;    // per node
    uint64_t* m_heap_key = nullptr;  // heap entries: key ...
    uint32_t* m_heap_node = nullptr; // ... and node index
    uint32_t m_heap_capacity = 0;
    uint32_t m_heap_size = 0;        // entries, live and stale
    uint32_t m_open_capacity = 0;
    uint32_t m_open_size = 0;        // live entries
    uint32_t m_closed_count = 0;
    uint32_t m_next_insertion = 0;
};
