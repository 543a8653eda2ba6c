// The per-cell open list and closed set of the A* search.
#include "pathfind/cell_queue.h"

#include "pathfind/new_array_internal.h"
#include "pathfind/node_factory.h"

#include <algorithm>
#include <cstdlib>

using pathfind_detail::new_array;

CellQueue::~CellQueue()
{
    free_all();
}

void CellQueue::free_all()
{
    std::free(m_cell);
    delete[] m_heap;
    m_cell = nullptr;
    m_heap = nullptr;
    m_width = 0;
    m_height = 0;
    m_heap_size = 0;
    m_open_capacity = 0;
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
}

bool CellQueue::reserve(int32_t width, int32_t height, uint32_t open_capacity)
{
    free_all();
    if (width <= 0 || height <= 0)
        return false;
    uint64_t cells = uint64_t(width) * uint64_t(height);
    // No more nodes than cells can ever be open at once, so a larger capacity
    // needs no more entries.
    uint64_t entries = std::min<uint64_t>(open_capacity, cells);
    // calloc: a fresh block comes zeroed from the system, so only the cells a
    // search reaches are ever touched.
    m_cell = cells <= SIZE_MAX / sizeof(Cell) ? static_cast<Cell*>(std::calloc(size_t(cells), sizeof(Cell))) : nullptr;
    m_heap = new_array<Entry>(entries);
    if (m_cell == nullptr || (entries != 0 && m_heap == nullptr)) {
        free_all();
        return false;
    }
    m_width = width;
    m_height = height;
    m_heap_size = static_cast<uint32_t>(entries);
    m_open_capacity = open_capacity;
    return true;
}

uint32_t CellQueue::next_insertion()
{
    if (m_next_insertion == 0xFFFFFFFFu)
        renumber();
    return m_next_insertion++;
}

void CellQueue::renumber()
{
    // The numbers only need to keep their order: number the open entries
    // afresh from 0 in heap order. A sorted array is a valid heap.
    std::sort(m_heap, m_heap + m_open_size, before);
    for (uint32_t i = 0; i < m_open_size; ++i) {
        m_heap[i].insertion = i;
        m_cell[m_heap[i].cell].slot = i;
    }
    m_next_insertion = m_open_size;
}

uint32_t CellQueue::sift_up(uint32_t pos, Entry e)
{
    while (pos > 0) {
        uint32_t parent = (pos - 1) / 2;
        if (!before(e, m_heap[parent]))
            break;
        place(pos, m_heap[parent]);
        pos = parent;
    }
    place(pos, e);
    return pos;
}

uint32_t CellQueue::sift_down(uint32_t pos, Entry e)
{
    uint32_t n = m_open_size;
    for (;;) {
        uint64_t child = 2 * uint64_t(pos) + 1;
        if (child >= n)
            break;
        uint32_t c = static_cast<uint32_t>(child);
        if (c + 1 < n && before(m_heap[c + 1], m_heap[c]))
            ++c;
        if (!before(m_heap[c], e))
            break;
        place(pos, m_heap[c]);
        pos = c;
    }
    place(pos, e);
    return pos;
}

bool CellQueue::push(uint32_t cell, Node* node)
{
    if (m_open_size >= m_open_capacity || m_open_size >= m_heap_size)
        return false;
    Entry e { node->f, next_insertion(), cell }; // may renumber the entries already queued
    m_cell[cell].node = node;
    m_cell[cell].g = node->g;
    sift_up(m_open_size++, e);
    return true;
}

void CellQueue::requeue(uint32_t cell)
{
    Cell& c = m_cell[cell];
    Entry e { c.node->f, next_insertion(), cell }; // may renumber, and move this cell's entry
    c.g = c.node->g;
    uint32_t pos = c.slot;
    if (sift_up(pos, e) == pos)
        sift_down(pos, e);
}

bool CellQueue::reopen(uint32_t cell)
{
    --m_closed_count;
    Node* node = m_cell[cell].node;
    m_cell[cell].node = nullptr;
    return push(cell, node);
}

Node* CellQueue::pop_into_closed()
{
    uint32_t cell = m_heap[0].cell;
    --m_open_size;
    if (m_open_size != 0)
        sift_down(0, m_heap[m_open_size]);
    m_cell[cell].slot = closed_slot;
    ++m_closed_count;
    return m_cell[cell].node;
}

void CellQueue::forget(const NodeFactory& pool, uint32_t handed_out)
{
    if (m_cell != nullptr) {
        uint32_t n = std::min(handed_out, pool.count);
        for (uint32_t i = 0; i < n; ++i) {
            Node const* node = &pool.nodes[i];
            if (has_cell(node->x, node->y))
                m_cell[cell_of(node->x, node->y)].node = nullptr;
        }
    }
    m_open_size = 0;
    m_closed_count = 0;
    m_next_insertion = 0;
}
