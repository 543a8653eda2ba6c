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
// its ticket and its g (8 bytes). The per-node state, the heap and the pool's
// nodes (when the planner asks for them) live in one block taken by
// reserve(); the cell map comes zeroed from calloc, so the kernel's zero
// pages stand for the cells no search comes near and nothing is cleared up
// front. A search touches memory only as far as it goes.
//
// Cell mode (reserve_cells) serves a search in which neither the pool nor the
// open list can run out: each cell then keeps one node for good, so the node
// is its cell. The queue keeps a node's ticket and g by cell and one byte per
// cell for the way back to its parent, and hands out no Node records at all:
// the route is written into the pool's storage when the search ends. The
// heap holds the cell's column and row (16 bits each) instead of a node index.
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
    // Cell mode for a grid of at most 65536 x 65536 cells, reserving `pool`
    // with `nodes` (at least width * height) nodes in the block, of which
    // the route takes the first.
    bool reserve_cells(int32_t width, int32_t height, NodeFactory& pool, uint32_t nodes);
    static bool cells_fit(int32_t width, int32_t height, uint32_t open_capacity, uint32_t nodes);
    void free_all();
    // Bytes of the one block reserve() (with_nodes: reserve_with_pool())
    // takes for such a grid; the cell map is apart.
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

    // Cell mode. A cell's link is 0 while it has no node, else what
    // parent_offset gives the way to its parent cell from.
    static constexpr uint8_t start_link = 9;
    bool cell_mode() const { return m_link != nullptr; }
    uint8_t link_at(uint32_t cell) const { return m_link[cell]; }
    float cell_g(uint32_t cell) const { return m_state[cell].g; }
    bool cell_closed(uint32_t cell) const { return m_state[cell].ticket == closed_ticket; }
    static uint32_t xy_of(int32_t x, int32_t y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x); }
    // Gives the cell its node, open under key f.
    void push_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f);
    // A cell whose node is open or closed: queued again under key f.
    void update_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f);
    // Takes the best open cell (as xy_of gives it) and closes it. The open
    // list must not be empty.
    uint32_t pop_cell();
    // Forgets the links a search before left, before a new one starts.
    void begin_cells();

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

    // Queues heap entry `item` (a node index, or a cell's xy) under key f
    // with a fresh number; its ticket and g are kept at `state`.
    void enqueue(uint32_t item, uint32_t state, float f, float g);
    // Where the ticket of a heap entry's item is kept.
    uint32_t state_of(uint32_t item) const
    {
        if (m_link == nullptr)
            return item;
        return (item >> 16) * static_cast<uint32_t>(m_width) + (item & 0xFFFFu);
    }
    // The live entry at the top of the heap, taken out and closed; stale ones
    // above it are dropped.
    uint32_t pop_live();
    void sift_up(uint32_t pos, uint64_t key, uint32_t node);
    void sift_down(uint32_t pos, uint64_t key, uint32_t node);
    // Takes the top entry out; the entry at m_heap_size (just past the end)
    // goes back in.
    void remove_top();
    static uint64_t heap_entries(uint64_t cells, uint32_t open_capacity, uint32_t node_count);
    bool reserve_block(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count, bool with_nodes,
                       bool cells);
    // Drops the entries that are no longer any node's ticket; with
    // `renumber` the live ones are numbered afresh from 0 in their order.
    void compact(bool renumber);

    int32_t m_width = 0;
    int32_t m_height = 0;
    Node* m_nodes = nullptr;         // the pool's nodes
    uint32_t m_node_count = 0;
    void* m_block = nullptr;         // the one allocation of the arrays below
    void* m_cells = nullptr;         // calloc'd: one of the two below
    uint32_t* m_node_of = nullptr;   // per cell: 1 + index of its node, or 0
    uint8_t* m_link = nullptr;       // cell mode, per cell: way to the parent
    bool m_links_used = false;       // links left by a search since the calloc
    struct NodeState {
        uint32_t ticket; // number of the node's live entry, or closed_ticket
        float g;         // the node's g
    };
    NodeState* m_state = nullptr;    // per node; in cell mode per cell
    uint64_t* m_heap_key = nullptr;  // heap entries: key ...
    uint32_t* m_heap_node = nullptr; // ... and node index
    uint32_t m_heap_capacity = 0;
    uint32_t m_heap_size = 0;        // entries, live and stale
    uint32_t m_open_capacity = 0;
    uint32_t m_open_size = 0;        // live entries
    uint32_t m_closed_count = 0;
    uint32_t m_next_insertion = 0;
};
