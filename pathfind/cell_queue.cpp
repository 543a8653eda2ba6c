// The per-cell open list and closed set of the A* search.
#include "pathfind/cell_queue.h"

#include "pathfind/new_array_internal.h"
#include "pathfind/node_factory.h"

#include <algorithm>
#include <cstdlib>

// Where the arrays lie in the one block: the pool's nodes (node mode with
// nodes), the heap's first entries, then per slot (node or cell) its g and
// its mark. Each part is aligned for what follows it.
struct CellQueue::Layout {
    uint64_t limit; // entries the heap may ever need
    uint32_t first; // entries it starts with, in the block
    uint64_t slots; // nodes (node mode) or cells
    uint64_t heap_at;
    uint64_t g_at;
    uint64_t mark_at;
    uint64_t bytes; // the whole block, a multiple of 8
};

uint64_t CellQueue::heap_limit(uint64_t cells, uint32_t open_capacity, uint32_t node_count)
{
    // No more nodes than cells, or than the pool has, can ever be open at
    // once.
    uint64_t const live = std::min<uint64_t>({ open_capacity, cells, node_count });
    return live + live / 4 + 16;
}

uint32_t CellQueue::first_heap_entries(int32_t width, int32_t height, uint64_t limit)
{
    // A search on a grid of costs keeps a frontier about as long as the
    // grid's width and height together, so it seldom outgrows this.
    uint64_t const first = 2 * (uint64_t(width) + uint64_t(height)) + 64;
    return static_cast<uint32_t>(std::min(first, limit));
}

CellQueue::Layout CellQueue::layout(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count,
                                    bool with_nodes, bool cells, uint32_t first_entries)
{
    uint64_t const cell_count = uint64_t(width) * uint64_t(height);
    Layout l {};
    l.limit = heap_limit(cell_count, open_capacity, node_count);
    l.first = first_entries != 0 ? static_cast<uint32_t>(std::min<uint64_t>(first_entries, l.limit))
                                 : first_heap_entries(width, height, l.limit);
    l.slots = cells ? cell_count : node_count;
    l.heap_at = with_nodes ? uint64_t(node_count) * sizeof(Node) : 0;
    static_assert(sizeof(Node) % alignof(uint64_t) == 0 && alignof(Entry) <= alignof(uint64_t));
    l.g_at = l.heap_at + uint64_t(l.first) * (sizeof(uint64_t) + sizeof(Entry));
    l.mark_at = l.g_at + l.slots * sizeof(float);
    l.bytes = (l.mark_at + l.slots + 7) & ~uint64_t(7);
    return l;
}

uint64_t CellQueue::cell_block_bytes(int32_t width, int32_t height)
{
    uint64_t const cells = uint64_t(width) * uint64_t(height);
    uint32_t const n = static_cast<uint32_t>(std::min<uint64_t>(cells, UINT32_MAX));
    return layout(width, height, n, n, false, true, 0).bytes;
}

CellQueue::~CellQueue()
{
    free_all();
}

void CellQueue::free_all()
{
    delete[] static_cast<uint64_t*>(m_block);
    m_block = nullptr;
    delete[] static_cast<uint64_t*>(m_grown_heap);
    m_grown_heap = nullptr;
    std::free(m_node_of);
    m_node_of = nullptr;
    m_g = nullptr;
    m_mark = nullptr;
    m_key = nullptr;
    m_entry = nullptr;
    m_nodes = nullptr;
    m_node_count = 0;
    m_width = 0;
    m_height = 0;
    m_heap_capacity = 0;
    m_heap_limit = 0;
    m_heap_size = 0;
    m_waiting = false;
    m_open_capacity = 0;
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
    m_out_of_memory = false;
    m_rows_begin = m_rows_end = 0;
    m_ready_begin = m_ready_end = 0;
}

bool CellQueue::reserve(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory const& pool,
                        uint32_t first_entries)
{
    if (!reserve_block(width, height, open_capacity, pool.count, false, false, first_entries))
        return false;
    m_nodes = pool.nodes;
    return true;
}

bool CellQueue::reserve_with_pool(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory& pool,
                                  uint32_t nodes, uint32_t first_entries)
{
    if (!reserve_block(width, height, open_capacity, nodes, true, false, first_entries)
        || !pool.reserve(nodes, static_cast<Node*>(m_block))) {
        free_all();
        return false;
    }
    m_nodes = static_cast<Node*>(m_block);
    return true;
}

bool CellQueue::cells_fit(int32_t width, int32_t height, uint32_t open_capacity, uint32_t nodes)
{
    uint64_t const cells = uint64_t(width) * uint64_t(height);
    return width > 0 && height > 0 && width <= 65536 && height <= 65536 && open_capacity >= cells && nodes >= cells;
}

bool CellQueue::reserve_cells(int32_t width, int32_t height, NodeFactory& pool, uint32_t nodes, uint32_t first_entries)
{
    if (!cells_fit(width, height, nodes, nodes)
        || !reserve_block(width, height, nodes, nodes, false, true, first_entries) || !pool.reserve_count(nodes)) {
        free_all();
        return false;
    }
    return true;
}

bool CellQueue::reserve_block(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count,
                              bool with_nodes, bool cells_mode, uint32_t first_entries)
{
    free_all();
    if (width <= 0 || height <= 0)
        return false;
    Layout const l = layout(width, height, open_capacity, node_count, with_nodes, cells_mode, first_entries);
    // Nothing in the block is cleared here: the heap and the g are written
    // before they are read, and the cells' marks a row at a time as the
    // search comes near. Node mode's cell map comes zeroed from calloc.
    // FIXME: node mode (a pool or open list smaller than the grid, or a side
    // longer than 65536 cells) takes its cell map apart from the block:
    // a second allocation per init, and 4 bytes of every cell of the grid
    // zeroed by calloc (or faulted in fresh, on a large grid) however little
    // of it the search reaches.
    m_block = pathfind_detail::new_array<uint64_t>(l.bytes / 8);
    if (m_block == nullptr)
        return false;
    if (!cells_mode) {
        uint64_t const cells = uint64_t(width) * uint64_t(height);
        if (cells > SIZE_MAX / sizeof(uint32_t)
            || (m_node_of = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(cells), sizeof(uint32_t))))
                == nullptr) {
            free_all();
            return false;
        }
    }
    char* const block = static_cast<char*>(m_block);
    m_key = reinterpret_cast<uint64_t*>(block + l.heap_at);
    m_entry = reinterpret_cast<Entry*>(m_key + l.first);
    m_g = reinterpret_cast<float*>(block + l.g_at);
    m_mark = reinterpret_cast<uint8_t*>(block + l.mark_at);
    m_node_count = node_count;
    m_width = width;
    m_height = height;
    m_heap_capacity = l.first;
    m_heap_limit = static_cast<uint32_t>(l.limit);
    m_open_capacity = open_capacity;
    return true;
}

void CellQueue::sift_up(uint32_t pos, uint64_t key, Entry e)
{
    while (pos > 0) {
        uint32_t parent = (pos - 1) / 2;
        if (key >= m_key[parent])
            break;
        m_key[pos] = m_key[parent];
        m_entry[pos] = m_entry[parent];
        pos = parent;
    }
    m_key[pos] = key;
    m_entry[pos] = e;
}

void CellQueue::sift_down(uint32_t pos, uint64_t key, Entry e)
{
    uint32_t const n = m_heap_size;
    for (;;) {
        uint64_t child = 2 * uint64_t(pos) + 1;
        if (child >= n)
            break;
        uint32_t c = static_cast<uint32_t>(child);
        if (c + 1 < n && m_key[c + 1] < m_key[c])
            ++c;
        if (key <= m_key[c])
            break;
        m_key[pos] = m_key[c];
        m_entry[pos] = m_entry[c];
        pos = c;
    }
    m_key[pos] = key;
    m_entry[pos] = e;
}

void CellQueue::replace_top(uint64_t key, Entry e)
{
    // The hole left at the top sinks to the bottom along the smaller
    // children, one compare a level; the entry then rises into it. It mostly
    // belongs near the bottom (it is the heap's last entry), so it rarely
    // rises far. Every key is distinct (its insertion number), so the entries
    // come out in the same order whatever shape the heap takes.
    uint32_t const n = m_heap_size;
    uint32_t hole = 0;
    for (;;) {
        uint64_t const child = 2 * uint64_t(hole) + 1;
        if (child >= n)
            break;
        uint32_t c = static_cast<uint32_t>(child);
        if (c + 1 < n && m_key[c + 1] < m_key[c])
            ++c;
        m_key[hole] = m_key[c];
        m_entry[hole] = m_entry[c];
        hole = c;
    }
    sift_up(hole, key, e);
}

void CellQueue::stop_waiting()
{
    if (m_waiting)
        sift_up(m_heap_size++, m_waiting_key, m_waiting_entry);
    m_waiting = false;
}

void CellQueue::compact(bool renumber)
{
    stop_waiting();
    uint32_t live = 0;
    for (uint32_t i = 0; i < m_heap_size; ++i) {
        if (is_live(m_entry[i])) {
            m_key[live] = m_key[i];
            m_entry[live] = m_entry[i];
            ++live;
        }
    }
    m_heap_size = live;
    if (renumber) {
        // The numbers only need to keep their order: number the entries
        // afresh from 0 in key order. Heapsort in place (each smallest entry
        // to the back), reversed, is the entries in order, and a sorted
        // array is a valid heap.
        for (uint32_t i = live / 2; i-- > 0;)
            sift_down(i, m_key[i], m_entry[i]);
        for (uint32_t end = live; end > 1;) {
            uint64_t const key = m_key[0];
            Entry const top = m_entry[0];
            --end;
            m_heap_size = end;
            sift_down(0, m_key[end], m_entry[end]);
            m_key[end] = key;
            m_entry[end] = top;
        }
        m_heap_size = live;
        std::reverse(m_key, m_key + live);
        std::reverse(m_entry, m_entry + live);
        for (uint32_t i = 0; i < live; ++i)
            m_key[i] = (m_key[i] & 0xFFFFFFFF00000000u) | i;
        m_next_insertion = live;
        return;
    }
    for (uint32_t i = live / 2; i-- > 0;)
        sift_down(i, m_key[i], m_entry[i]);
}

bool CellQueue::grow_heap()
{
    uint64_t const capacity = std::min<uint64_t>(2 * uint64_t(m_heap_capacity), m_heap_limit);
    static_assert(sizeof(Entry) == sizeof(uint64_t));
    uint64_t* grown = pathfind_detail::new_array<uint64_t>(2 * capacity);
    if (grown == nullptr)
        return false;
    Entry* entries = reinterpret_cast<Entry*>(grown + capacity);
    std::copy(m_key, m_key + m_heap_size, grown);
    std::copy(m_entry, m_entry + m_heap_size, entries);
    delete[] static_cast<uint64_t*>(m_grown_heap);
    m_grown_heap = grown;
    m_key = grown;
    m_entry = entries;
    m_heap_capacity = static_cast<uint32_t>(capacity);
    return true;
}

bool CellQueue::make_room()
{
    if (m_next_insertion == 0xFFFFFFFFu)
        compact(true); // the numbers ran out: hand them out afresh
    if (m_heap_size + m_waiting < m_heap_capacity)
        return true;
    // Full. Entries left behind are swept out once they are a quarter of the
    // heap, or when it may grow no further (then they are at least a fifth:
    // the limit has that much room over the open nodes); else it grows.
    uint32_t const stale = m_heap_size + m_waiting - m_open_size;
    if (4 * uint64_t(stale) < m_heap_capacity && m_heap_capacity < m_heap_limit && grow_heap())
        return true;
    compact(false);
    if (m_heap_size < m_heap_capacity)
        return true;
    m_out_of_memory = true;
    return false;
}

bool CellQueue::push(uint32_t cell, Node* node)
{
    if (m_open_size >= m_open_capacity || m_heap_capacity == 0)
        return false;
    uint32_t const n = static_cast<uint32_t>(node - m_nodes);
    SORVEL_INVARIANT(holds(cell) && m_node_of[cell] == 0 && n < m_node_count);
    if (!enqueue(n, node->f, node->g))
        return false;
    m_g[n] = node->g;
    m_mark[n] = 0;
    m_node_of[cell] = n + 1;
    ++m_open_size;
    return true;
}

bool CellQueue::requeue(uint32_t cell)
{
    uint32_t const n = node_index(cell);
    if (!enqueue(n, m_nodes[n].f, m_nodes[n].g))
        return false;
    m_g[n] = m_nodes[n].g; // the old entry is left behind, its g no longer n's
    return true;
}

bool CellQueue::reopen(uint32_t cell)
{
    uint32_t const n = node_index(cell);
    Node* node = &m_nodes[n];
    if (m_open_size < m_open_capacity && enqueue(n, node->f, node->g)) {
        m_g[n] = node->g;
        m_mark[n] = 0;
        --m_closed_count;
        ++m_open_size;
        return true;
    }
    if (!m_out_of_memory) { // the list is full: the cell loses its node
        --m_closed_count;
        m_node_of[cell] = 0;
    }
    return false;
}

uint32_t CellQueue::pop_live()
{
    // Every live entry is in the heap or waiting, so the loop ends on one.
    SORVEL_INVARIANT(m_open_size != 0);
    for (;;) {
        Entry top;
        if (m_waiting) {
            m_waiting = false;
            if (m_heap_size == 0 || m_waiting_key < m_key[0]) {
                top = m_waiting_entry;
            } else {
                top = m_entry[0];
                sift_down(0, m_waiting_key, m_waiting_entry);
            }
        } else {
            top = m_entry[0];
            --m_heap_size;
            if (m_heap_size != 0)
                replace_top(m_key[m_heap_size], m_entry[m_heap_size]);
        }
        if (is_live(top)) {
            m_mark[slot_of(top.item)] |= closed_link;
            --m_open_size;
            ++m_closed_count;
            return top.item;
        }
    }
}

Node* CellQueue::pop_into_closed()
{
    return &m_nodes[pop_live()];
}

void CellQueue::begin_cells()
{
    m_rows_begin = m_rows_end = 0;
    m_ready_begin = m_ready_end = 0;
}

void CellQueue::clear_rows_around(int32_t y)
{
    int32_t const begin = y > 0 ? y - 1 : 0;
    int32_t const end = y + 2 < m_height ? y + 2 : m_height;
    size_t const row = static_cast<size_t>(m_width);
    if (m_rows_begin == m_rows_end) {
        std::memset(m_mark + size_t(begin) * row, 0, size_t(end - begin) * row);
        m_rows_begin = begin;
        m_rows_end = end;
    } else {
        // The rows a search reaches are one run: each cell it takes is next
        // to one it took before.
        if (begin < m_rows_begin) {
            std::memset(m_mark + size_t(begin) * row, 0, size_t(m_rows_begin - begin) * row);
            m_rows_begin = begin;
        }
        if (end > m_rows_end) {
            std::memset(m_mark + size_t(m_rows_end) * row, 0, size_t(end - m_rows_end) * row);
            m_rows_end = end;
        }
    }
    m_ready_begin = m_rows_begin == 0 ? 0 : m_rows_begin + 1;
    m_ready_end = m_rows_end == m_height ? m_height : m_rows_end - 1;
}

void CellQueue::forget(uint32_t handed_out)
{
    if (m_node_of != nullptr) {
        uint32_t n = std::min(handed_out, m_node_count);
        uint64_t const cells = uint64_t(m_width) * uint64_t(m_height);
        if (uint64_t(n) * 16 >= cells) {
            // Clearing the whole map at once costs less than finding the
            // cells of that many nodes.
            std::memset(m_node_of, 0, static_cast<size_t>(cells) * sizeof(uint32_t));
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                Node const& node = m_nodes[i];
                if (has_cell(node.x, node.y))
                    m_node_of[cell_of(node.x, node.y)] = 0;
            }
        }
    }
    m_heap_size = 0;
    m_waiting = false;
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
    m_out_of_memory = false;
}
