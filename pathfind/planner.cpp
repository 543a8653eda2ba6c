// Planner set-up and the A* search.
#include "pathfind/planner.h"

#include "pathfind/new_array_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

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

// The largest cost cell_cost gives over the grid, or -1.0 when every cell
// is blocked.
template<typename Cell>
float largest_cost(Cell const* cells, uint64_t n)
{
    float max_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float const c = cell_cost(cells[i]);
        max_cost = c > max_cost ? c : max_cost;
    }
    return max_cost;
}

// The same for a float32 grid in one compare per cell: NaN never counts as
// larger, and should the largest be infinite (blocked) the grid is looked at
// again the long way.
float largest_cost(float const* cells, uint64_t n)
{
    float max_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i)
        max_cost = cells[i] > max_cost ? cells[i] : max_cost;
    if (max_cost <= std::numeric_limits<float>::max())
        return max_cost;
    max_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float const c = cell_cost(cells[i]);
        max_cost = c > max_cost ? c : max_cost;
    }
    return max_cost;
}

// One step above the float32 nearest to sqrt(2), bits 0x3FB504F4.
constexpr float diagonal_factor = 1.41421366f;
static_assert(diagonal_factor > 1.41421354f && diagonal_factor < 1.41421378f);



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
    // The largest cost first, then every cell once more: stored, a passable
    // one normalised. Grids hold few distinct costs, mostly in runs: one
    // division per run rather than per cell gives the same quotients.
    float max_cost = largest_cost(cells, n);
    if (!(max_cost > 0.0f)) {
        std::fill(m_costs, m_costs + n, -1.0f); // every cell blocked
        return 0;
    }
    // The run is told by the bits: equal positive floats have equal bits.
    uint32_t last_bits = 0;  // no positive float's
    float last_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float c = cell_cost(cells[i]);
        if (c > 0.0f) {
            uint32_t bits;
            std::memcpy(&bits, &c, sizeof bits);
            if (bits != last_bits) {
                last_bits = bits;
                last_cost = c / max_cost + 1.0f;
            }
            c = last_cost;
        }
        m_costs[i] = c;
    }

    uint32_t cell_count = static_cast<uint32_t>(n);
    // The pool's nodes go away below; no list may point at them afterwards.
    // Nodes and lists then share one block: one allocation per search, which
    // the allocator hands back whole to the next search of the same size.
    m_pool.reserve(1, nullptr);
    m_lists.free_all();
    m_path = nullptr;
    if (!m_lists.reserve_with_pool(r.width, r.height, r.open_capacity != 0 ? r.open_capacity : cell_count, m_pool,
                                   r.max_nodes != 0 ? r.max_nodes : cell_count)) {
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
    m_lists.forget(handed_out);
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
    if (m_request.allow_diagonals)
        return search_with<true>();
    return search_with<false>();
}

template<bool Diagonals>
int AStarPlanner::search_with()
{
    PlanRequest const& r = m_request;
    float const k = r.diagonal_sqrt2 ? diagonal_factor : 1.0f;
    float const weight = r.weight;
    int32_t const width = r.width, height = r.height;
    int32_t const goal_x = r.goal_x, goal_y = r.goal_y;

    while (!m_lists.open_empty()) {
        Node* current = m_lists.pop_into_closed();
        int32_t const x = current->x;
        int32_t const y = current->y;
        if (x == goal_x && y == goal_y) {
            m_path = current;
            m_done = 1;
            return 1;
        }
        uint32_t const here = m_lists.cell_of(x, y);
        float const current_g = current->g;
        // One neighbour; the step is fixed at compile time, so only the
        // sides it can leave the grid by are tested.
        auto const visit = [&](auto dx_tag, auto dy_tag, bool diagonal) {
            constexpr int32_t dx = decltype(dx_tag)::value, dy = decltype(dy_tag)::value;
            if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == width) || (dy < 0 && y == 0) || (dy > 0 && y + 1 == height))
                return;
            uint32_t const cell = here + static_cast<uint32_t>(dy * width + dx);
            float const c = m_costs[cell];
            if (c < 0.0f)
                return;
            float const g = current_g + (diagonal ? k * c : c);
            Node* node = m_lists.node_at(cell);
            if (node != nullptr && g >= m_lists.g_at(cell))
                return;
            int32_t const nx = x + dx, ny = y + dy;
            float const h = static_cast<float>(std::abs(goal_x - nx) + std::abs(goal_y - ny));
            float const f = g + weight * (h - g);
            if (node != nullptr) {
                node->parent = current;
                node->g = g;
                node->f = f;
                if (m_lists.is_closed(cell))
                    m_lists.reopen(cell);
                else
                    m_lists.requeue(cell);
                return;
            }
            node = m_pool.allocate();
            if (node == nullptr)
                return; // a pool smaller than the grid: the cell is left out
            node->parent = current;
            node->x = nx;
            node->y = ny;
            node->g = g;
            node->f = f;
            m_lists.push(cell, node);
        };
        using minus = std::integral_constant<int32_t, -1>;
        using zero = std::integral_constant<int32_t, 0>;
        using plus = std::integral_constant<int32_t, 1>;
        // The fixed visiting order, which decides ties between equal keys:
        // (x-1, y-1), (x, y-1), (x+1, y-1), (x+1, y), (x-1, y), (x-1, y+1),
        // (x, y+1), (x+1, y+1); the diagonal ones only when allowed.
        if constexpr (Diagonals)
            visit(minus {}, minus {}, true);
        visit(zero {}, minus {}, false);
        if constexpr (Diagonals)
            visit(plus {}, minus {}, true);
        visit(plus {}, zero {}, false);
        visit(minus {}, zero {}, false);
        if constexpr (Diagonals)
            visit(minus {}, plus {}, true);
        visit(zero {}, plus {}, false);
        if constexpr (Diagonals)
            visit(plus {}, plus {}, true);
    }
    m_done = 1;
    return 1;
}
