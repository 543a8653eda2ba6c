// path_find_on_grid: one planner built, run and torn down per call.
#include "pathfind/path_find.h"

#include "pathfind/planner.h"

int32_t path_find_on_grid(RtArrayFloat& grid, RtArrayFloat& out, float weight, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2)
{
    PlanRequest request {};
    request.start_x = x1;
    request.start_y = y1;
    request.goal_x = x2;
    request.goal_y = y2;
    request.diagonal_sqrt2 = 1;
    request.allow_diagonals = 0;
    request.max_nodes = 0;
    request.open_capacity = 0;
    request.hash_bits = 8;
    // Widened to decide, so a NaN fails "below 1" and becomes 1.
    double w = weight < 1.0f ? double(weight) : 1.0;
    request.weight = w < 0.0 ? 0.0f : static_cast<float>(w);
    request.width = grid.dim1;
    request.height = grid.dim2; // 0 for a one-dimensional grid: refused

    // The planner reads the float32 storage directly (row y of the grid is
    // y * width onwards, the first index running fastest) instead of a float64
    // copy: widening is exact, so the costs are the same. The search reads
    // it too, normalising only the cells it reaches; out may be the grid
    // itself because nothing reads the grid after the search.
    AStarPlanner planner;
    if (!planner.init(request, grid.data, Planner::GridUse::whole_search))
        return 0;
    planner.start();
    if (!planner.search())
        return 0; // no memory for the search: out as it was, as when init() finds none

    Node const* path = planner.path();
    if (path == nullptr) {
        out.dim(0, 0, 0, 0);
        return 0;
    }
    int32_t n = static_cast<int32_t>(planner.path_length());
    out.dim(n, 2, 0, 0);
    int32_t k = n - 1;
    for (Node const* node = path; node != nullptr; node = node->parent, --k) {
        out.element(k, 0) = static_cast<float>(node->x);
        out.element(k, 1) = static_cast<float>(node->y);
    }
    planner.clear();
    return out.dim1;
}
