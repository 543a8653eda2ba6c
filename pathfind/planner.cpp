// Planner set-up and the A* search.
#include "pathfind/planner.h"

#include "pathfind/new_array_internal.h"

#include <cstdlib>
#include <limits>

namespace {

// Doubles from here up become infinite when narrowed to float32 (the midpoint
// between FLT_MAX and 2^128 rounds to even, which is up).
constexpr double narrows_to_infinity = 0x1.ffffffp127;

// A raw cost as float32, or -1.0 when the cell is blocked: 0 or less after
// narrowing, and also NaN and infinities, on which the search would never end.
float cell_cost(double raw)
{
    if (!(raw > -narrows_to_infinity && raw < narrows_to_infinity))
        return -1.0f;
    float c = static_cast<float>(raw);
    return c > 0.0f ? c : -1.0f;
}

// The same for a float32 grid, without the trip through float64 (which costs
// a library call per cell where floats are done in software).
float cell_cost(float raw)
{
    return raw > 0.0f && raw <= std::numeric_limits<float>::max() ? raw : -1.0f;
}

// One step above the float32 nearest to sqrt(2), bits 0x3FB504F4.
constexpr float diagonal_factor = 1.41421366f;
static_assert(diagonal_factor > 1.41421354f && diagonal_factor < 1.41421378f);

struct Step {
    int8_t dx;
    int8_t dy;
    bool diagonal;
};

// The fixed visiting order; it decides ties between equal keys.
constexpr Step neighbour_steps[8] = {
    { -1, -1, true }, { 0, -1, false }, { 1, -1, true }, { 1, 0, false },
    { -1, 0, false }, { -1, 1, true }, { 0, 1, false }, { 1, 1, true },
};

}

Planner::~Planner()
{
    Planner::clear();
    delete[] m_costs;
}

int Planner::init(PlanRequest const& request)
{
    return init_from(request, request.cells);
}

int Planner::init(PlanRequest const& request, float const* cells)
{
    return init_from(request, cells);
}

template<typename Cell>
int Planner::init_from(PlanRequest const& r, Cell const* cells)
{
    if (r.start_x < 0 || r.start_x >= r.width || r.start_y < 0 || r.start_y >= r.height
        || r.goal_x < 0 || r.goal_x >= r.width || r.goal_y < 0 || r.goal_y >= r.height
        || (r.start_x == r.goal_x && r.start_y == r.goal_y))
        return 0;
    // Cell indices, node counts and distances are int32 arithmetic.
    uint64_t n = uint64_t(r.width) * uint64_t(r.height);
    if (n > INT32_MAX || cells == nullptr)
        return 0;

    free_costs();
    m_costs = pathfind_detail::new_array<float>(n);
    if (m_costs == nullptr)
        return 0;
    float max_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float c = cell_cost(cells[i]);
        m_costs[i] = c;
        if (c > max_cost)
            max_cost = c;
    }
    if (!(max_cost > 0.0f))
        return 0;
    // Grids hold few distinct costs, mostly in runs: one division per run
    // rather than per cell gives the same quotients.
    float last_raw = -1.0f;
    float last_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float c = m_costs[i];
        if (c > 0.0f) {
            if (c != last_raw) {
                last_raw = c;
                last_cost = c / max_cost + 1.0f;
            }
            m_costs[i] = last_cost;
        }
    }

    uint32_t cell_count = static_cast<uint32_t>(n);
    // The pool's nodes go away below; no list may point at them afterwards.
    m_lists.free_all();
    m_path = nullptr;
    if (!m_pool.reserve(r.max_nodes != 0 ? r.max_nodes : cell_count)
        || !m_lists.reserve(r.width, r.height, r.open_capacity != 0 ? r.open_capacity : cell_count)) {
        m_lists.free_all();
        free_costs();
        return 0;
    }

    m_request = r;
    if (m_request.weight < 0.0f)
        m_request.weight = 0.0f;
    if (m_request.weight > 1.0f)
        m_request.weight = 1.0f;
    m_path = nullptr;
    m_done = 1;
    m_search_count = 0;
    return 1;
}

void Planner::start()
{
    m_path = nullptr;
    m_done = 0;
    m_search_count = 0;
}

void Planner::clear()
{
    uint32_t handed_out = m_pool.used;
    uint32_t in_lists = m_lists.open_count() + m_lists.closed_count();
    for (uint32_t i = 0; i < in_lists && m_pool.used != 0; ++i)
        m_pool.release();
    m_lists.forget(m_pool, handed_out);
    m_done = 1;
    m_path = nullptr;
}

void Planner::free_costs()
{
    if (m_costs == nullptr)
        return;
    delete[] m_costs;
    m_costs = nullptr;
    m_request = PlanRequest {};
    m_search_count = 0;
    m_path = nullptr;
}

uint32_t Planner::path_length() const
{
    uint32_t n = 0;
    for (Node const* node = m_path; node != nullptr; node = node->parent)
        ++n;
    return n;
}

void AStarPlanner::start()
{
    if (m_lists.open_count() != 0 || m_lists.closed_count() != 0)
        clear();
    Planner::start();
    Node* node = m_pool.allocate();
    if (node == nullptr)
        return;
    node->parent = nullptr;
    node->x = m_request.start_x;
    node->y = m_request.start_y;
    node->f = 0.0f; // never compared: the start node is alone in the list
    node->g = 0.0f;
    if (m_lists.has_cell(node->x, node->y))
        m_lists.push(m_lists.cell_of(node->x, node->y), node);
}

int AStarPlanner::search()
{
    ++m_search_count;
    PlanRequest const& r = m_request;
    float const k = r.diagonal_sqrt2 ? diagonal_factor : 1.0f;
    float const weight = r.weight;
    int const steps = r.allow_diagonals ? 8 : 4;
    // Without diagonals only the straight steps 1, 3, 4 and 6 of the table.
    static constexpr uint8_t straight_only[4] = { 1, 3, 4, 6 };

    while (!m_lists.open_empty()) {
        Node* current = m_lists.pop_into_closed();
        int32_t const x = current->x;
        int32_t const y = current->y;
        if (x == r.goal_x && y == r.goal_y) {
            m_path = current;
            m_done = 1;
            return 1;
        }
        for (int s = 0; s < steps; ++s) {
            Step const step = neighbour_steps[r.allow_diagonals ? s : straight_only[s]];
            int32_t const nx = x + step.dx;
            int32_t const ny = y + step.dy;
            if (nx < 0 || nx >= r.width || ny < 0 || ny >= r.height)
                continue;
            uint32_t const cell = m_lists.cell_of(nx, ny);
            float const c = m_costs[cell];
            if (c < 0.0f)
                continue;
            float const g = current->g + (step.diagonal ? k * c : c);
            float const h = static_cast<float>(std::abs(r.goal_x - nx) + std::abs(r.goal_y - ny));
            float const f = g + weight * (h - g);

            Node* node = m_lists.node_at(cell);
            if (node != nullptr) {
                if (g >= m_lists.g_at(cell))
                    continue;
                node->parent = current;
                node->g = g;
                node->f = f;
                if (m_lists.is_closed(cell))
                    m_lists.reopen(cell);
                else
                    m_lists.requeue(cell);
                continue;
            }
            node = m_pool.allocate();
            if (node == nullptr)
                continue; // a pool smaller than the grid: the cell is left out
            node->parent = current;
            node->x = nx;
            node->y = ny;
            node->g = g;
            node->f = f;
            m_lists.push(cell, node);
        }
    }
    m_done = 1;
    return 1;
}
