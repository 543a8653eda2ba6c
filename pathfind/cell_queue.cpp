// The per-cell open list and closed set of the A* search.
#include "pathfind/cell_queue.h"

#include "pathfind/new_array_internal.h"
#include "pathfind/node_factory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint64_t CellQueue::heap_entries(uint64_t cells, uint32_t open_capacity, uint32_t node_count)
{
    // No more nodes than cells, or than the pool has, can ever be open at
    // once; a quarter more room holds the entries left behind by requeued
    // nodes until they are swept out.
    uint64_t const live = std::min<uint64_t>({ open_capacity, cells, node_count });
    return live + live / 4 + 16;
}

uint64_t CellQueue::block_bytes(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count,
                                bool with_nodes)
{
    uint64_t const cells = uint64_t(width) * uint64_t(height);
    uint64_t const bytes = (with_nodes ? uint64_t(node_count) * sizeof(Node) : 0)
        + heap_entries(cells, open_capacity, node_count) * (sizeof(uint64_t) + sizeof(uint32_t))
        + uint64_t(node_count) * sizeof(NodeState) + sizeof(uint32_t);
    return (bytes + 7) & ~uint64_t(7);
}

CellQueue::~CellQueue()
{
    free_all();
}

void CellQueue::free_all()
{
    delete[] static_cast<uint64_t*>(m_block);
    m_block = nullptr;
    std::free(m_cells);
    m_cells = nullptr;
    m_node_of = nullptr;
    m_link = nullptr;
    m_links_used = false;
    m_state = nullptr;
    m_heap_key = nullptr;
    m_heap_node = nullptr;
    m_nodes = nullptr;
    m_node_count = 0;
    m_width = 0;
    m_height = 0;
    m_heap_capacity = 0;
    m_heap_size = 0;
    m_open_capacity = 0;
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
}

bool CellQueue::reserve(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory const& pool)
{
    if (!reserve_block(width, height, open_capacity, pool.count, false, false))
        return false;
    m_nodes = pool.nodes;
    return true;
}

bool CellQueue::reserve_with_pool(int32_t width, int32_t height, uint32_t open_capacity, NodeFactory& pool,
                                  uint32_t nodes)
{
    if (!reserve_block(width, height, open_capacity, nodes, true, false) || !pool.reserve(nodes, m_nodes)) {
        free_all();
        return false;
    }
    return true;
}

bool CellQueue::cells_fit(int32_t width, int32_t height, uint32_t open_capacity, uint32_t nodes)
{
    uint64_t const cells = uint64_t(width) * uint64_t(height);
    return width > 0 && height > 0 && width <= 65536 && height <= 65536 && open_capacity >= cells && nodes >= cells;
}

bool CellQueue::reserve_cells(int32_t width, int32_t height, NodeFactory& pool, uint32_t nodes)
{
    if (!cells_fit(width, height, nodes, nodes) || !reserve_block(width, height, nodes, nodes, true, true)
        || !pool.reserve(nodes, m_nodes)) {
        free_all();
        return false;
    }
    return true;
}

bool CellQueue::reserve_block(int32_t width, int32_t height, uint32_t open_capacity, uint32_t node_count,
                              bool with_nodes, bool cells_mode)
{
    free_all();
    if (width <= 0 || height <= 0)
        return false;
    uint64_t const cells = uint64_t(width) * uint64_t(height);
    uint64_t const entries = heap_entries(cells, open_capacity, node_count);
    uint64_t const node_bytes = with_nodes ? uint64_t(node_count) * sizeof(Node) : 0;
    // One block: the nodes and the heap's keys first (8-byte aligned), then
    // its node numbers and the tickets; it is written before it is read, as
    // far as the search goes. The cell map apart, zeroed by calloc.
    m_block = pathfind_detail::new_array<uint64_t>(block_bytes(width, height, open_capacity, node_count, with_nodes) / 8);
    if (m_block == nullptr)
        return false;
    if (cells > SIZE_MAX / sizeof(uint32_t)
        || (m_cells = std::calloc(static_cast<size_t>(cells), cells_mode ? sizeof(uint8_t) : sizeof(uint32_t))) == nullptr) {
        free_all();
        return false;
    }
    if (cells_mode)
        m_link = static_cast<uint8_t*>(m_cells);
    else
        m_node_of = static_cast<uint32_t*>(m_cells);
    m_nodes = with_nodes ? static_cast<Node*>(m_block) : nullptr;
    m_heap_key = reinterpret_cast<uint64_t*>(static_cast<char*>(m_block) + node_bytes);
    m_heap_node = reinterpret_cast<uint32_t*>(m_heap_key + entries);
    m_state = reinterpret_cast<NodeState*>(m_heap_node + entries + (entries & 1));
    m_node_count = node_count;
    m_width = width;
    m_height = height;
    m_heap_capacity = static_cast<uint32_t>(entries);
    m_open_capacity = open_capacity;
    return true;
}

uint64_t CellQueue::key_of(float f, uint32_t insertion)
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

void CellQueue::sift_up(uint32_t pos, uint64_t key, uint32_t node)
{
    while (pos > 0) {
        uint32_t parent = (pos - 1) / 2;
        if (key >= m_heap_key[parent])
            break;
        m_heap_key[pos] = m_heap_key[parent];
        m_heap_node[pos] = m_heap_node[parent];
        pos = parent;
    }
    m_heap_key[pos] = key;
    m_heap_node[pos] = node;
}

void CellQueue::sift_down(uint32_t pos, uint64_t key, uint32_t node)
{
    uint32_t const n = m_heap_size;
    for (;;) {
        uint64_t child = 2 * uint64_t(pos) + 1;
        if (child >= n)
            break;
        uint32_t c = static_cast<uint32_t>(child);
        uint64_t child_key = m_heap_key[c];
        if (c + 1 < n && m_heap_key[c + 1] < child_key)
            child_key = m_heap_key[++c];
        if (key <= child_key)
            break;
        m_heap_key[pos] = child_key;
        m_heap_node[pos] = m_heap_node[c];
        pos = c;
    }
    m_heap_key[pos] = key;
    m_heap_node[pos] = node;
}

void CellQueue::remove_top()
{
    // The hole left at the top sinks to the bottom along the smaller
    // children, one compare a level; the last entry then rises into it.
    // The last entry belongs near the bottom, so it rarely rises far. Every
    // key is distinct (its insertion number), so the entries come out in the
    // same order whatever shape the heap takes.
    uint32_t const n = m_heap_size;
    uint32_t hole = 0;
    for (;;) {
        uint64_t const child = 2 * uint64_t(hole) + 1;
        if (child >= n)
            break;
        uint32_t c = static_cast<uint32_t>(child);
        if (c + 1 < n && m_heap_key[c + 1] < m_heap_key[c])
            ++c;
        m_heap_key[hole] = m_heap_key[c];
        m_heap_node[hole] = m_heap_node[c];
        hole = c;
    }
    sift_up(hole, m_heap_key[n], m_heap_node[n]);
}

void CellQueue::compact(bool renumber)
{
    uint32_t live = 0;
    for (uint32_t i = 0; i < m_heap_size; ++i) {
        uint32_t const n = m_heap_node[i];
        if (m_state[state_of(n)].ticket == insertion_of(m_heap_key[i])) {
            m_heap_key[live] = m_heap_key[i];
            m_heap_node[live] = n;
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
            sift_down(i, m_heap_key[i], m_heap_node[i]);
        for (uint32_t end = live; end > 1;) {
            uint64_t const key = m_heap_key[0];
            uint32_t const node = m_heap_node[0];
            --end;
            m_heap_size = end;
            sift_down(0, m_heap_key[end], m_heap_node[end]);
            m_heap_key[end] = key;
            m_heap_node[end] = node;
        }
        m_heap_size = live;
        std::reverse(m_heap_key, m_heap_key + live);
        std::reverse(m_heap_node, m_heap_node + live);
        for (uint32_t i = 0; i < live; ++i) {
            m_heap_key[i] = (m_heap_key[i] & 0xFFFFFFFF00000000u) | i;
            m_state[state_of(m_heap_node[i])].ticket = i;
        }
        m_next_insertion = live;
        return;
    }
    for (uint32_t i = live / 2; i-- > 0;)
        sift_down(i, m_heap_key[i], m_heap_node[i]);
}

void CellQueue::enqueue(uint32_t item, uint32_t state, float f, float g)
{
    if (m_next_insertion == 0xFFFFFFFFu)
        compact(true); // the numbers ran out (closed_ticket is never one)
    if (m_heap_size == m_heap_capacity)
        compact(false);
    uint32_t const insertion = m_next_insertion++;
    m_state[state].ticket = insertion;
    m_state[state].g = g;
    sift_up(m_heap_size++, key_of(f, insertion), item);
}

bool CellQueue::push(uint32_t cell, Node* node)
{
    if (m_open_size >= m_open_capacity || m_heap_capacity == 0)
        return false;
    uint32_t const n = static_cast<uint32_t>(node - m_nodes);
    m_node_of[cell] = n + 1;
    enqueue(n, n, node->f, node->g);
    ++m_open_size;
    return true;
}

void CellQueue::requeue(uint32_t cell)
{
    uint32_t const n = m_node_of[cell] - 1;
    enqueue(n, n, m_nodes[n].f, m_nodes[n].g); // the old entry is left behind, no longer n's ticket
}

bool CellQueue::reopen(uint32_t cell)
{
    --m_closed_count;
    Node* node = node_at(cell);
    m_node_of[cell] = 0;
    return push(cell, node);
}

uint32_t CellQueue::pop_live()
{
    for (;;) {
        uint64_t const key = m_heap_key[0];
        uint32_t const item = m_heap_node[0];
        --m_heap_size;
        if (m_heap_size != 0)
            remove_top();
        NodeState& state = m_state[state_of(item)];
        if (state.ticket == insertion_of(key)) {
            state.ticket = closed_ticket;
            --m_open_size;
            ++m_closed_count;
            return item;
        }
    }
}

Node* CellQueue::pop_into_closed()
{
    return &m_nodes[pop_live()];
}

uint32_t CellQueue::pop_cell()
{
    return pop_live();
}

void CellQueue::push_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f)
{
    m_links_used = true;
    m_link[cell] = link;
    enqueue(xy, cell, f, g);
    ++m_open_size;
}

void CellQueue::update_cell(uint32_t cell, uint32_t xy, uint8_t link, float g, float f)
{
    if (m_state[cell].ticket == closed_ticket) {
        --m_closed_count;
        ++m_open_size;
    }
    m_link[cell] = link;
    enqueue(xy, cell, f, g); // an open cell's old entry is left behind
}

void CellQueue::begin_cells()
{
    if (m_links_used)
        std::memset(m_link, 0, size_t(m_width) * size_t(m_height));
    m_links_used = false;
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
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
}
