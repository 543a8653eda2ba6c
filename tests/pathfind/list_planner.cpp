/*
 * Runs an A* search over a grid of per-cell costs. init checks the request, turns the costs into
 * steps in (1, 2] with blocked cells as -1, and reserves the node pool, the open list and the
 * closed table. start seeds the open list with the start node, and search expands nodes until it
 * reaches the goal, recording that node as path. Calls go init, start, then search; start or clear
 * may follow to run again.
 */
#include "list_planner.h"

#include <cmath>
#include <cstdlib>

ListPlanner::~ListPlanner()
{
    clear();
    delete[] costs;
}

int ListPlanner::init(PlanRequest const& r)
{
    // Rejects a start or goal outside the grid, and a start equal to the goal.
    if (r.start_x < 0 || r.start_x >= r.width || r.start_y < 0 || r.start_y >= r.height || r.goal_x < 0
        || r.goal_x >= r.width || r.goal_y < 0 || r.goal_y >= r.height
        || (r.start_x == r.goal_x && r.start_y == r.goal_y))
        return 0;
    // Multiplying in 64 bits lets the size check catch grids whose cell count overflows int32.
    int64_t n = int64_t(r.width) * r.height;
    if (n > INT32_MAX)
        return 0;
    if (costs != nullptr) {
        delete[] costs;
        costs = nullptr;
        request = PlanRequest {};
        search_count = 0;
        path = nullptr;
    }
    costs = new float[n];
    float max = -1.0f;
    for (int32_t y = 0; y < r.height; ++y) {
        for (int32_t x = 0; x < r.width; ++x) {
            double raw = r.cells[y * r.width + x];
            float c = -1.0f;
            // Only finite positive values that fit a float are passable; zero, negatives, NaN,
            // infinity and values too large become -1 (blocked).
            if (std::isfinite(raw) && std::fabs(raw) < 0x1.ffffffp127 && static_cast<float>(raw) > 0.0f)
                c = static_cast<float>(raw);
            costs[y * r.width + x] = c;
            if (c > 0.0f && (x == 0 && y == 0 ? true : c > max))
                max = c;
        }
    }
    // Fails when every cell is blocked.
    if (!(max > 0.0f))
        return 0;
    // Maps each passable cost to c / max + 1; with a max of 8, a cost of 4 becomes 1.5 and 8
    // becomes 2.
    for (int64_t i = 0; i < n; ++i) {
        if (costs[i] > 0.0f)
            costs[i] = costs[i] / max + 1.0f;
    }
    uint32_t cells = static_cast<uint32_t>(n);
    // A zero max_nodes or open_capacity means one entry per cell.
    if (!pool.reserve(r.max_nodes != 0 ? r.max_nodes : cells))
        return 0;
    open.reserve(r.open_capacity != 0 ? r.open_capacity : cells);
    closed.resize(r.hash_bits);
    request = r;
    path = nullptr;
    if (request.weight < 0.0f)
        request.weight = 0.0f;
    if (request.weight > 1.0f)
        request.weight = 1.0f;
    done = 1;
    search_count = 0;
    return 1;
}

void ListPlanner::start()
{
    // Returns the previous run's nodes to the pool before seeding a new one.
    if (open.size() != 0 || closed.count() != 0)
        clear();
    path = nullptr;
    done = 0;
    search_count = 0;
    Node* node = pool.allocate();
    // With no node to be had the open list stays empty, so search ends without a path.
    if (node == nullptr)
        return;
    node->x = request.start_x;
    node->y = request.start_y;
    node->g = 0.0f;
    node->parent = nullptr;
    open.push_back(node);
}

void ListPlanner::insert_by_f(Node* node)
{
    // Bisection finds the first entry whose f is not above the node's. This keeps f descending
    // toward the back, and puts the node ahead of equal-f entries so older ones pop first.
    uint32_t lo = 0;
    uint32_t hi = open.size();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (node->f < open.at(mid)->f)
            lo = mid + 1;
        else
            hi = mid;
    }
    open.insert_at(lo, node);
}

int ListPlanner::search()
{
    ++search_count;
    float const k = request.diagonal_sqrt2 ? 1.41421366f : 1.0f;
    static int const dx[8] = { -1, 0, 1, 1, -1, -1, 0, 1 };
    static int const dy[8] = { -1, -1, -1, 0, 0, 1, 1, 1 };
    while (open.size() != 0) {
        // The back holds the smallest f.
        Node* current = open.pop_back();
        if (current->x == request.goal_x && current->y == request.goal_y) {
            closed.insert(current);
            path = current;
            done = 1;
            return 1;
        }
        for (int i = 0; i < 8; ++i) {
            bool diagonal = dx[i] != 0 && dy[i] != 0;
            if (diagonal && !request.allow_diagonals)
                continue;
            int32_t nx = current->x + dx[i];
            int32_t ny = current->y + dy[i];
            if (nx < 0 || nx >= request.width || ny < 0 || ny >= request.height)
                continue;
            // Only the entered cell's cost is charged, so the start cell's own cost never counts
            // and a blocked start still expands.
            float c = costs[ny * request.width + nx];
            if (c == -1.0f)
                continue;
            float g = current->g + (diagonal ? k * c : c);
            float h = static_cast<float>(std::abs(request.goal_x - nx) + std::abs(request.goal_y - ny));
            // Equals (1 - w) g + w h; with w = 0.5, g = 3 and h = 2, f is 2.5.
            float f = g + request.weight * (h - g);

            NodeHashTable::Iterator it(closed);
            Node* node = it.find(nx, ny);
            if (node != nullptr) {
                if (g >= node->g)
                    continue;
                // A closed node reached more cheaply is taken out and reused, which reopens it.
                it.unlink();
            } else {
                // Scans from the back; p wraps to UINT32_MAX when no entry matches.
                uint32_t p = open.size();
                while (p-- > 0) {
                    if (open.at(p)->x == nx && open.at(p)->y == ny)
                        break;
                }
                if (p != UINT32_MAX) {
                    node = open.at(p);
                    if (g >= node->g)
                        continue;
                    open.erase_at(p);
                } else {
                    node = pool.allocate();
                    // When the pool is exhausted, this neighbour is skipped.
                    if (node == nullptr)
                        continue;
                }
            }
            node->parent = current;
            node->x = nx;
            node->y = ny;
            node->g = g;
            node->f = f;
            insert_by_f(node);
        }
        closed.insert(current);
    }
    // The open list ran dry without reaching the goal; path stays null.
    done = 1;
    return 1;
}

void ListPlanner::clear()
{
    for (uint32_t p = open.size(); p > 0; --p)
        pool.release();
    open.clear();
    closed.release_all(pool);
    done = 1;
    path = nullptr;
}

uint32_t ListPlanner::path_length() const
{
    uint32_t n = 0;
    // Counts nodes from the goal back to the start, both included; 0 with no path.
    for (Node const* node = path; node != nullptr; node = node->parent)
        ++n;
    return n;
}
