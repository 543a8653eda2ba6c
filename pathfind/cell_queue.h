// CellQueue: the A* search's open list and closed set, indexed by cell.
//
// The open list is a binary min-heap of 64-bit keys (f, insertion number),
// which takes nodes in exactly the order of a list kept sorted by f where a
// new node goes behind every node of greater f and in front of every node of
// equal or smaller f, and the best node is taken from the back: smallest f
// first, and among equal f the one inserted earliest. A node whose key
// changes is queued again under a new number and its old entry is left in
// the heap. Each entry carries the g its node had when it was queued; a
// node's g only ever falls, so the entry whose g is still its node's g is the
// node's live one, and any other is dropped when it comes to the top. So the
// heap never looks anything up while it sifts. The heap starts small and
// grows (by doubling) only as far as a search needs it: a search's frontier
// is far smaller than its grid.
//
// The smallest entry queued since the last node was taken waits outside the
// heap. A search takes next either that entry, when it beats the heap's top,
// without touching the heap, or the top, whose place the waiting entry then
// takes, sinking from there: one pass through the heap where taking the top
// and queueing the entry would make two.
//
// Node mode (reserve, reserve_with_pool) serves a search whose pool or open
// list may run out: per cell the queue keeps which node the cell has (4
// bytes, from zeroed pages), per node its g and whether it is closed, and the
// heap holds node indices.
//
// Cell mode (reserve_cells) serves a search in which neither can run out:
// each cell then keeps one node for good, so the node is its cell, and the
// queue keeps per cell its g and one byte, the way back to its parent and
// whether it is closed; no Node records at all. The heap holds the cell's
// column and row (16 bits each). The per-cell bytes are cleared a row at a
// time, only the rows the search comes near: a search rarely reaches most of
// a large grid, and the g of a cell is read only once its byte says it has a
// node. The route is written out by the planner when the search ends.
//
// Invariant kept by the search: a cell has at most one node that is open or
// closed. Nodes belong to the planner's NodeFactory.
#pragma once

#include "core/invariant.h"
#include "pathfind/node.h"

#include <cstdint>
#include <cstring>
#include <utility>

class NodeFactory;

class CellQueue {
public:
    CellQueue() = default;
    CellQueue(CellQueue const&) = delete;
    CellQueue& operator=(CellQueue const&) = delete;
    ~CellQueue();

    // Node mode for a width x height grid (width * height fitting an int32)
    // searched with the nodes of `pool` (reserved before), whose open list
    // refuses insertions once it holds `open_capacity` nodes; every cell
    // forgotten. The heap starts with room for `first_entries` entries (0:
    // what suits the grid). false when the memory cannot be had: the queue
    // is then left without capacity and refuses every insertion.
    bool reserve(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory const& pool,
                 uint32_t first_entries = 0);
    // The same, also reserving `pool` with `nodes` nodes whose storage the
    // queue's block holds: one allocation for all of it. Free the queue only
    // after the pool is done with its nodes.
    bool reserve_with_pool(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory& pool, uint32_t nodes,
                           uint32_t first_entries = 0);
    // Cell mode for a grid of at most 65536 x 65536 cells; `pool` is
    // reserved to count `nodes` (at least width * height) nodes out.
    bool reserve_cells(int32_t width, int32_t height, NodeFactory& pool, uint32_t nodes, uint32_t first_entries = 0);
    static bool cells_fit(int32_t width, int32_t height, uint32_t open_capacity, uint32_t nodes);
    void free_all();
    // Bytes of the one block reserve_cells() takes for such a grid with the
    // default first entries: the cells' g and bytes, and the heap's start.
    static uint64_t cell_block_bytes(int32_t width, int32_t height);
    // Entries the heap has room for now.
    uint32_t heap_capacity() const { return m_heap_capacity; }

    bool has_cell(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    uint32_t cell_of(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(y) * static_cast<uint32_t>(m_width) + static_cast<uint32_t>(x);
    }

    // Node mode. The open or closed node of a cell, or null.
    Node* node_at(uint32_t cell) const
    {
        SORVEL_INVARIANT(holds(cell));
        uint32_t const n = m_node_of[cell];
        SORVEL_INVARIANT(n <= m_node_count);
        return n != 0 ? &m_nodes[n - 1] : nullptr;
    }
    // The g of the cell's node, kept apart (out of the way of a search that
    // only looks); valid while node_at() is not null.
    float g_at(uint32_t cell) const { return m_g[node_index(cell)]; }
    bool is_closed(uint32_t cell) const { return (m_mark[node_index(cell)] & closed_link) != 0; }

    bool open_empty() const { return m_open_size == 0; }
    uint32_t open_count() const { return m_open_size; }
    uint32_t closed_count() const { return m_closed_count; }
    // An insertion failed for want of memory: the lists stay as they were
    // before it, and the search must give up.
    bool out_of_memory() const { return m_out_of_memory; }

    // Each of these takes the node's g and f as the search has just set them.
    // Queues a cell's new node. false when the open list is full (or memory
    // runs out): nothing is recorded and the node belongs to neither list.
    bool push(uint32_t cell, Node* node);
    // Requeues an open node under its new, lower g, placed as if inserted
    // now. false only when memory runs out: the old entry then stays.
    bool requeue(uint32_t cell);
    // Moves a closed node back into the open list. false when the open list is
    // full (the cell then has no node in either list) or memory runs out
    // (nothing changes: the node stays closed).
    bool reopen(uint32_t cell);
    // Takes the best open node and closes it. The open list must not be empty.
    Node* pop_into_closed();

    // Forgets both lists. Every cell that may hold a node is the cell of one of
    // the first `handed_out` nodes of the pool.
    void forget(uint32_t handed_out);

    // Set in a node's mark (node mode) or its cell's link (cell mode) while
    // the node is closed.
    static constexpr uint8_t closed_link = 0x10;
    // Cell mode. A cell's link is 0 while it has no node, else 1 + the index
    // of the step that led to it from its parent, or start_link; closed_link
    // is added while its node is closed.
    static constexpr uint8_t start_link = 9;
    bool cell_mode() const { return m_node_of == nullptr && m_mark != nullptr; }
    uint8_t link_at(uint32_t cell) const
    {
        SORVEL_INVARIANT(row_reached(cell));
        return m_mark[cell];
    }
    float cell_g(uint32_t cell) const
    {
        SORVEL_INVARIANT(row_reached(cell) && m_mark[cell] != 0);
        return m_g[cell];
    }
    static uint32_t xy_of(int32_t x, int32_t y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x); }
    // Gives the cell its node, open under key f. false only when memory
    // runs out: nothing is recorded.
    bool push_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f)
    {
        SORVEL_INVARIANT(row_reached(cell) && m_mark[cell] == 0);
        if (!enqueue(xy, f, g))
            return false;
        m_g[cell] = g;
        m_mark[cell] = link;
        ++m_open_size;
        return true;
    }
    // A cell whose node is open or closed: queued again under key f with a
    // lower g. false only when memory runs out: nothing changes.
    bool update_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f)
    {
        SORVEL_INVARIANT(row_reached(cell) && m_mark[cell] != 0);
        if (!enqueue(xy, f, g))
            return false; // an open cell's old entry is left behind
        if (m_mark[cell] & closed_link) {
            --m_closed_count;
            ++m_open_size;
        }
        m_g[cell] = g;
        m_mark[cell] = link;
        return true;
    }
    // Takes the best open cell (as xy_of gives it) and closes it. The open
    // list must not be empty.
    uint32_t pop_cell() { return pop_live(); }
    // The links of the rows around row y may be read and written from now on:
    // before a cell of row y is taken or given a node.
    void reach_row(int32_t y)
    {
        if (y < m_ready_begin || y >= m_ready_end)
            clear_rows_around(y);
    }
    // Forgets the links a search before left, before a new one starts.
    void begin_cells();

    // For tests: the insertion number the next insertion gets, to reach the
    // point where the numbers run out and are handed out afresh.
    void set_next_insertion_for_testing(uint32_t n) { m_next_insertion = n; }

private:
    // A heap entry apart from its key: the item it queues (a node index, or
    // a cell's xy) and the g the item had when it was queued. Keys and
    // entries lie in two arrays, so that sifting compares keys packed close.
    struct Entry {
        uint32_t item;
        float g;
    };

    // f in the high half, as its bits (which order like the values for the
    // non-negative keys the search makes; every NaN counts as 0, so a NaN
    // weight orders by insertion alone, as the sorted list does), the
    // insertion number in the low half.
    static uint64_t key_of(float f, uint32_t insertion)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        uint32_t order;
        if (f == 0.0f || f != f)
            order = 0x80000000u; // -0 and +0 alike; NaN: only ever all of them
        else if (bits & 0x80000000u)
            order = ~bits;
        else
            order = bits | 0x80000000u;
        return uint64_t(order) << 32 | insertion;
    }

    bool holds(uint32_t cell) const { return cell < uint64_t(m_width) * uint64_t(m_height); }
    // Node mode: the index of the cell's node, which it must have.
    uint32_t node_index(uint32_t cell) const
    {
        SORVEL_INVARIANT(holds(cell) && m_node_of[cell] != 0 && m_node_of[cell] <= m_node_count);
        return m_node_of[cell] - 1;
    }
    // Cell mode: whether the cell's row has had its links cleared.
    bool row_reached(uint32_t cell) const
    {
        if (!holds(cell))
            return false;
        int32_t const y = static_cast<int32_t>(cell / static_cast<uint32_t>(m_width));
        return y >= m_rows_begin && y < m_rows_end;
    }
    // Where an item's g and mark are kept.
    uint32_t slot_of(uint32_t item) const
    {
        if (m_node_of != nullptr)
            return item;
        return (item >> 16) * static_cast<uint32_t>(m_width) + (item & 0xFFFFu);
    }
    bool is_live(Entry const& e) const
    {
        uint32_t a, b;
        std::memcpy(&a, &e.g, sizeof a);
        std::memcpy(&b, &m_g[slot_of(e.item)], sizeof b);
        return a == b;
    }
    // Queues `item` under key f with a fresh number, recording g in the entry
    // (the caller records it for the item). false when the heap is full and
    // cannot grow.
    bool enqueue(uint32_t item, float f, float g)
    {
        if (m_heap_size + m_waiting == m_heap_capacity || m_next_insertion == 0xFFFFFFFFu) {
            if (!make_room())
                return false;
        }
        uint64_t key = key_of(f, m_next_insertion++);
        Entry e { item, g };
        if (!m_waiting) {
            m_waiting_key = key;
            m_waiting_entry = e;
            m_waiting = true;
            return true;
        }
        if (key < m_waiting_key) {
            std::swap(key, m_waiting_key);
            std::swap(e, m_waiting_entry);
        }
        sift_up(m_heap_size++, key, e);
        return true;
    }
    // Renumbers when the insertion numbers have run out; drops stale entries
    // or grows the heap when it is full (the waiting entry counts). false
    // when memory runs out.
    bool make_room();
    // Puts the waiting entry into the heap, which must have room for it.
    void stop_waiting();
    // The live entry at the top of the heap, taken out and closed; stale ones
    // above it are dropped.
    uint32_t pop_live();
    void sift_up(uint32_t pos, uint64_t key, Entry e);
    void sift_down(uint32_t pos, uint64_t key, Entry e);
    // Takes the top entry out of the heap and puts this one in.
    void replace_top(uint64_t key, Entry e);
    // Drops the stale entries; with `renumber` the live ones are numbered
    // afresh from 0 in their order.
    void compact(bool renumber);
    bool grow_heap();
    // Entries the heap may need at most: live ones, and a quarter more for
    // those left behind by requeued nodes, so that a full heap always has
    // that many to sweep out.
    static uint64_t heap_limit(uint64_t cells, uint32_t open_capacity, uint32_t node_count);
    // Entries a heap starts with for such a grid: about what a search's
    // frontier holds when it spreads far, with room for left-behind entries.
    static uint32_t first_heap_entries(int32_t width, int32_t height, uint64_t limit);
    struct Layout;
    static Layout layout(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count, bool with_nodes,
                         bool cells, uint32_t first_entries);
    bool reserve_block(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count, bool with_nodes,
                       bool cells, uint32_t first_entries);
    void clear_rows_around(int32_t y);

    int32_t m_width = 0;
    int32_t m_height = 0;
    Node* m_nodes = nullptr; // node mode: the pool's nodes
    uint32_t m_node_count = 0;
    void* m_block = nullptr;       // the one allocation of the arrays below
    uint32_t* m_node_of = nullptr; // node mode, per cell: 1 + index of its node, or 0 (calloc'd)
    float* m_g = nullptr;          // per node (node mode) or cell: its g
    uint8_t* m_mark = nullptr;     // per node: closed_link or 0; per cell: its link
    uint64_t* m_key = nullptr;     // the heap: keys ...
    Entry* m_entry = nullptr;      // ... and the rest; in the block at first
    void* m_grown_heap = nullptr;  // both once the heap has outgrown the block, or null
    uint32_t m_heap_capacity = 0;
    uint32_t m_heap_limit = 0;
    uint32_t m_heap_size = 0;   // entries, live and stale, not counting the waiting one
    uint64_t m_waiting_key = 0; // the entry waiting outside the heap, if m_waiting
    Entry m_waiting_entry {};
    bool m_waiting = false;
    uint32_t m_open_capacity = 0;
    uint32_t m_open_size = 0; // live entries
    uint32_t m_closed_count = 0;
    uint32_t m_next_insertion = 0;
    bool m_out_of_memory = false;
    // Cell mode: the rows whose links are cleared, [begin, end), and the rows
    // whose neighbouring rows all are.
    int32_t m_rows_begin = 0;
    int32_t m_rows_end = 0;
    int32_t m_ready_begin = 0;
    int32_t m_ready_end = 0;
};
