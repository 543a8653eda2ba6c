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

// The same for a float32 grid in one integer compare per cell, as cheap
// where floats are done in software as anywhere: positive floats order as
// their bits do read as int32, and every other value (negative, zero) reads
// as an int32 of 0 or less. Should the largest be infinite or NaN (blocked),
// the grid is looked at again the long way.
float largest_cost(float const* cells, uint64_t n)
{
    int32_t max_bits = 0;
    for (uint64_t i = 0; i < n; ++i) {
        int32_t bits;
        std::memcpy(&bits, &cells[i], sizeof bits);
        max_bits = bits > max_bits ? bits : max_bits;
    }
    if (max_bits < 0x7F800000) {
        float max_cost = -1.0f;
        if (max_bits > 0)
            std::memcpy(&max_cost, &max_bits, sizeof max_cost);
        return max_cost;
    }
    float max_cost = -1.0f;
    for (uint64_t i = 0; i < n; ++i) {
        float const c = cell_cost(cells[i]);
        max_cost = c > max_cost ? c : max_cost;
    }
    return max_cost;
}

// One step above the float32 nearest to sqrt(2), bits 0x3FB504F4.
constexpr float diagonal_factor = 1.41421366f;
static_assert(diagonal_factor > 1.41421354f && diagonal_factor < 1.41421378f);

} // namespace

Planner::~Planner()
{
    Planner::clear();
    delete[] m_costs;
}

void Planner::free_route()
{
    delete[] m_route;
    m_route = nullptr;
    m_route_capacity = 0;
}

int Planner::init(PlanRequest const& request)
{
    return init_from(request, request.cells, GridUse::init_only);
}

int Planner::init(PlanRequest const& request, float const* cells, GridUse grid_use)
{
    return init_from(request, cells, grid_use);
}

template<typename Cell>
int Planner::init_from(PlanRequest const& r, Cell const* cells, GridUse grid_use)
{
    if (r.start_x < 0 || r.start_x >= r.width || r.start_y < 0 || r.start_y >= r.height || r.goal_x < 0
        || r.goal_x >= r.width || r.goal_y < 0 || r.goal_y >= r.height
        || (r.start_x == r.goal_x && r.start_y == r.goal_y))
        return 0;
    // Cell indices, node counts and distances are int32 arithmetic.
    uint64_t n = uint64_t(r.width) * uint64_t(r.height);
    if (n > INT32_MAX || cells == nullptr)
        return 0;

    free_costs();
    uint32_t const cell_count = static_cast<uint32_t>(n);
    uint32_t const node_count = r.max_nodes != 0 ? r.max_nodes : cell_count;
    uint32_t const open_capacity = r.open_capacity != 0 ? r.open_capacity : cell_count;
    bool const cells_mode = CellQueue::cells_fit(r.width, r.height, open_capacity, node_count);
    float const max_cost = largest_cost(cells, n);
    if (!(max_cost > 0.0f)) {
        m_costs = pathfind_detail::new_array<float>(n);
        if (m_costs != nullptr)
            std::fill(m_costs, m_costs + n, -1.0f); // every cell blocked
        return 0;
    }
    // A float32 grid that the search may read itself is normalised cell by
    // cell as the search reaches it: a search rarely reaches most of a large
    // grid, and the cost grid would be one more array to write in full.
    m_raw_cells = nullptr;
    m_max_cost = max_cost;
    if (cells_mode && grid_use == GridUse::whole_search) {
        m_raw_cells = reinterpret_cast<float const*>(cells); // only a float grid gets here
    } else {
        m_costs = pathfind_detail::new_array<float>(n);
        if (m_costs == nullptr)
            return 0;
        // Every cell once more: stored, a passable one normalised. Grids hold
        // few distinct costs, mostly in runs: one division per run rather
        // than per cell gives the same quotients. The run is told by the
        // bits: equal positive floats have equal bits.
        uint32_t last_bits = 0; // no positive float's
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
    }

    // The pool's nodes go away below; no list may point at them afterwards.
    // The lists (and the nodes, when the search needs records) then take one
    // block: one allocation per search, which the allocator can hand back
    // whole to the next search of the same size.
    m_pool.reserve(1, nullptr);
    m_lists.free_all();
    free_route();
    m_path = nullptr;
    bool const reserved = cells_mode
        ? m_lists.reserve_cells(r.width, r.height, m_pool, node_count, m_first_heap_entries)
        : m_lists.reserve_with_pool(r.width, r.height, open_capacity, m_pool, node_count, m_first_heap_entries);
    if (!reserved) {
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
    free_route();
    m_done = 1;
    m_path = nullptr;
}

void Planner::free_costs()
{
    if (m_costs == nullptr && m_raw_cells == nullptr)
        return;
    delete[] m_costs;
    m_costs = nullptr;
    m_raw_cells = nullptr;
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
    if (m_lists.cell_mode()) {
        int32_t const x = m_request.start_x, y = m_request.start_y;
        m_lists.begin_cells();
        m_lists.reach_row(y);
        // The start node's key is never compared: it is alone in the list.
        if (m_lists.push_cell(m_lists.cell_of(x, y), CellQueue::xy_of(x, y), CellQueue::start_link, 0.0f, 0.0f))
            take_for_cell();
        return;
    }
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

namespace {

// The cost grid init() built.
struct BuiltCosts {
    float const* costs;
    float at(uint32_t cell) const { return costs[cell]; }
};

// The float32 grid itself, each cell normalised as the search first looks at
// it. Where floats are done in software a division is costly: the few
// distinct costs a grid holds are kept, by their bits, in a small table.
struct RawCosts {
    float const* raw;
    float max_cost;
    struct Entry {
        uint32_t bits;
        float cost;
    };
    // +0.0 (bits 0) blocks: every entry starts as that cell's cost.
    Entry known[16] = {
        { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f },
        { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f },
    };

    float at(uint32_t cell)
    {
        // Zero and negative costs read as int32s of 0 or less, positive ones
        // (also infinity and NaN, which cell_cost blocks) as greater.
        int32_t value_bits;
        std::memcpy(&value_bits, &raw[cell], sizeof value_bits);
        if (value_bits <= 0)
            return -1.0f;
        uint32_t const bits = static_cast<uint32_t>(value_bits);
        Entry& e = known[(bits * 0x9E3779B1u) >> 28];
        if (e.bits != bits) {
            float const c = cell_cost(raw[cell]);
            e.bits = bits;
            e.cost = c > 0.0f ? c / max_cost + 1.0f : -1.0f;
        }
        return e.cost;
    }
};

// The neighbour order, which decides ties between equal keys: (x-1, y-1),
// (x, y-1), (x+1, y-1), (x+1, y), (x-1, y), (x-1, y+1), (x, y+1), (x+1, y+1).
// A cell's link in the queue's cell mode is 1 + the index of the step that
// led to it.
constexpr int8_t step_dx[8] = { -1, 0, 1, 1, -1, -1, 0, 1 };
constexpr int8_t step_dy[8] = { -1, -1, -1, 0, 0, 1, 1, 1 };

} // namespace

int AStarPlanner::search()
{
    ++m_search_count;
    bool const diagonals = m_request.allow_diagonals != 0;
    if (m_lists.cell_mode()) {
        if (m_raw_cells != nullptr) {
            RawCosts costs { m_raw_cells, m_max_cost };
            return diagonals ? search_cells<true>(costs) : search_cells<false>(costs);
        }
        BuiltCosts costs { m_costs };
        return diagonals ? search_cells<true>(costs) : search_cells<false>(costs);
    }
    if (diagonals)
        return search_with<true>();
    return search_with<false>();
}

Node* AStarPlanner::write_route()
{
    PlanRequest const& r = m_request;
    uint32_t length = 0;
    int32_t x = r.goal_x, y = r.goal_y;
    for (;;) {
        uint8_t const link = m_lists.link_at(m_lists.cell_of(x, y)) & ~CellQueue::closed_link;
        // Every cell on the way back was reached from a neighbour or is the start.
        SORVEL_INVARIANT(link >= 1 && link <= CellQueue::start_link);
        ++length;
        if (link == CellQueue::start_link)
            break;
        x -= step_dx[link - 1];
        y -= step_dy[link - 1];
    }
    // Records only for the route, made now: a search that spreads over a
    // large grid returns a route of a few of its cells.
    if (length > m_route_capacity) {
        free_route();
        m_route = pathfind_detail::new_array<Node>(length);
        if (m_route == nullptr)
            return nullptr;
        m_route_capacity = length;
    }
    Node* const nodes = m_route;
    x = r.goal_x;
    y = r.goal_y;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t const cell = m_lists.cell_of(x, y);
        uint8_t const link = m_lists.link_at(cell) & ~CellQueue::closed_link;
        float const g = m_lists.cell_g(cell);
        float const h = static_cast<float>(std::abs(r.goal_x - x) + std::abs(r.goal_y - y));
        Node& node = nodes[i];
        node.parent = i + 1 < length ? &nodes[i + 1] : nullptr;
        node.x = x;
        node.y = y;
        node.g = g;
        node.f = link == CellQueue::start_link ? 0.0f : g + r.weight * (h - g);
        node.next = nullptr;
        if (link != CellQueue::start_link) {
            x -= step_dx[link - 1];
            y -= step_dy[link - 1];
        }
    }
    return nodes;
}

template<bool Diagonals, typename Costs>
int AStarPlanner::search_cells(Costs& costs)
{
    PlanRequest const& r = m_request;
    float const k = r.diagonal_sqrt2 ? diagonal_factor : 1.0f;
    float const weight = r.weight;
    int32_t const width = r.width, height = r.height;
    int32_t const goal_x = r.goal_x, goal_y = r.goal_y;

    while (!m_lists.open_empty()) {
        uint32_t const xy = m_lists.pop_cell();
        int32_t const x = static_cast<int32_t>(xy & 0xFFFFu);
        int32_t const y = static_cast<int32_t>(xy >> 16);
        if (x == goal_x && y == goal_y) {
            if ((m_path = write_route()) == nullptr)
                return give_up();
            m_done = 1;
            return 1;
        }
        m_lists.reach_row(y);
        uint32_t const here = m_lists.cell_of(x, y);
        float const current_g = m_lists.cell_g(here);
        // One neighbour; the step is fixed at compile time, so only the
        // sides it can leave the grid by are tested.
        auto const visit = [&](auto step_tag) {
            constexpr int step = decltype(step_tag)::value;
            constexpr int32_t dx = step_dx[step], dy = step_dy[step];
            constexpr bool diagonal = dx != 0 && dy != 0;
            if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == width) || (dy < 0 && y == 0) || (dy > 0 && y + 1 == height))
                return;
            uint32_t const cell = here + static_cast<uint32_t>(dy * width + dx);
            float const c = costs.at(cell);
            if (c < 0.0f)
                return;
            float const g = current_g + (diagonal ? k * c : c);
            uint8_t const link = m_lists.link_at(cell);
            if (link != 0 && g >= m_lists.cell_g(cell))
                return;
            int32_t const nx = x + dx, ny = y + dy;
            float const h = static_cast<float>(std::abs(goal_x - nx) + std::abs(goal_y - ny));
            float const f = g + weight * (h - g);
            uint32_t const nxy = xy + static_cast<uint32_t>(dy * 65536 + dx);
            if (link != 0) {
                m_lists.update_cell(cell, nxy, step + 1, g, f);
                return;
            }
            if (m_lists.push_cell(cell, nxy, step + 1, g, f))
                take_for_cell();
        };
        using std::integral_constant;
        if constexpr (Diagonals)
            visit(integral_constant<int, 0> {});
        visit(integral_constant<int, 1> {});
        if constexpr (Diagonals)
            visit(integral_constant<int, 2> {});
        visit(integral_constant<int, 3> {});
        visit(integral_constant<int, 4> {});
        if constexpr (Diagonals)
            visit(integral_constant<int, 5> {});
        visit(integral_constant<int, 6> {});
        if constexpr (Diagonals)
            visit(integral_constant<int, 7> {});
        if (m_lists.out_of_memory())
            return give_up();
    }
    // A route found by an earlier call may have changed on the way.
    if (m_path != nullptr && (m_path = write_route()) == nullptr)
        return give_up();
    m_done = 1;
    return 1;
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
            // A node the open list had no memory for goes back to the pool,
            // or the next search would start with it counted out; one left
            // out of a full list stays counted, as a pool smaller than the
            // grid counts every node it handed out.
            if (!m_lists.push(cell, node) && m_lists.out_of_memory())
                m_pool.release();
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
        if (m_lists.out_of_memory())
            return give_up();
    }
    m_done = 1;
    return 1;
}

int AStarPlanner::give_up()
{
    m_path = nullptr;
    m_done = 1;
    return 0;
}
