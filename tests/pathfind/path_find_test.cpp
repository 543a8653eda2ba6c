// path_find_on_grid: result array shape, routes, and the end code when the
// result array cannot get storage; the command and the planner when their
// own memory cannot be had.
#include "pathfind/cell_queue.h"
#include "pathfind/node.h"
#include "pathfind/path_find.h"
#include "pathfind/planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

// This test program's nothrow array allocation fails for one chosen size, so
// a death test can make exactly the result array's storage unavailable.
namespace {
std::size_t failing_array_bytes = 0;
}

void* operator new[](std::size_t bytes, std::nothrow_t const&) noexcept
{
    if (failing_array_bytes != 0 && bytes == failing_array_bytes)
        return nullptr;
    try {
        return ::operator new[](bytes);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using Cells = std::vector<std::pair<float, float>>;

// rows[y][x] is grid(x, y).
RtArrayFloat grid_of(std::initializer_list<std::initializer_list<float>> rows)
{
    RtArrayFloat grid;
    int32_t height = static_cast<int32_t>(rows.size());
    int32_t width = static_cast<int32_t>(rows.begin()->size());
    grid.dim(width, height);
    int32_t y = 0;
    for (auto const& row : rows) {
        int32_t x = 0;
        for (float v : row)
            grid.element(x++, y) = v;
        ++y;
    }
    return grid;
}

Cells cells_of(RtArrayFloat& out)
{
    EXPECT_EQ(out.ndims, 2);
    EXPECT_EQ(out.dim2, 2);
    Cells cells;
    for (int32_t k = 0; k < out.dim1; ++k)
        cells.push_back({ out.element(k, 0), out.element(k, 1) });
    return cells;
}

// An array with recognisable contents, to see that a call left it alone.
RtArrayFloat marked()
{
    RtArrayFloat a;
    a.dim(4);
    for (int32_t i = 0; i < 4; ++i)
        a.element(i) = 10.0f + i;
    return a;
}

void expect_marked(RtArrayFloat& a)
{
    ASSERT_EQ(a.ndims, 1);
    ASSERT_EQ(a.dim1, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(a.element(i), 10.0f + i);
}

TEST(PathFindOnGrid, RouteAlongARow)
{
    RtArrayFloat grid = grid_of({ { 1, 1, 1 } });
    RtArrayFloat out;
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 2, 0), 3);
    EXPECT_EQ(out.dim1, 3);
    EXPECT_EQ(cells_of(out), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
}

TEST(PathFindOnGrid, NoRouteEmptiesTheResult)
{
    RtArrayFloat grid = grid_of({ { 1, 0, 1 } });
    RtArrayFloat out = marked();
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 2, 0), 0);
    EXPECT_EQ(out.ndims, 0);
    EXPECT_EQ(out.dim1, 0);
    EXPECT_EQ(out.dim2, 0);
}

TEST(PathFindOnGrid, InvalidRequestsLeaveTheResultAlone)
{
    RtArrayFloat grid = grid_of({ { 1, 1, 1 }, { 1, 1, 1 } });
    RtArrayFloat out = marked();
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 1, 1, 1, 1), 0); // start is goal
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 3, 0), 0);
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, -1, 2, 1), 0);
    RtArrayFloat walls = grid_of({ { 0, -1, 0 } });
    EXPECT_EQ(path_find_on_grid(walls, out, 0.5f, 0, 0, 2, 0), 0);
    RtArrayFloat row;
    row.dim(5); // one dimension: height 0
    for (int32_t i = 0; i < 5; ++i)
        row.element(i) = 1;
    EXPECT_EQ(path_find_on_grid(row, out, 0.5f, 0, 0, 4, 0), 0);
    RtArrayFloat never_dimmed;
    EXPECT_EQ(path_find_on_grid(never_dimmed, out, 0.5f, 0, 0, 1, 0), 0);
    expect_marked(out);
}

TEST(PathFindOnGrid, EqualCostsGoAlongTheRowThenDown)
{
    RtArrayFloat grid = grid_of({ { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 } });
    RtArrayFloat out;
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 2, 2), 5);
    EXPECT_EQ(cells_of(out), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 } }));
}

TEST(PathFindOnGrid, RouteAroundAWallUsesStraightStepsOnly)
{
    RtArrayFloat grid = grid_of({ { 1, 1, 1 }, { 0, 0, 1 }, { 1, 1, 1 } });
    RtArrayFloat out;
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 2, 0, 0), 7);
    EXPECT_EQ(cells_of(out), (Cells { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 2, 0 }, { 1, 0 }, { 0, 0 } }));
}

TEST(PathFindOnGrid, StepsAreStraightOnALargerMaze)
{
    // A serpentine: walls from alternate sides on every odd row.
    RtArrayFloat grid;
    grid.dim(9, 9);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x)
            grid.element(x, y) = (y % 2 == 1 && x != (y % 4 == 1 ? 8 : 0)) ? 0.0f : 1.0f + (x * 7 + y) % 3;
    }
    RtArrayFloat out;
    int32_t n = path_find_on_grid(grid, out, 0.5f, 0, 0, 0, 8);
    // Rows 0, 2, 4 and 6 are crossed whole, each gap is one cell, and the goal
    // is the first cell of row 8.
    EXPECT_EQ(n, 4 * 9 + 4 + 1);
    Cells cells = cells_of(out);
    ASSERT_EQ(cells.size(), size_t(n));
    EXPECT_EQ(cells.front(), (std::pair<float, float> { 0, 0 }));
    EXPECT_EQ(cells.back(), (std::pair<float, float> { 0, 8 }));
    for (size_t k = 1; k < cells.size(); ++k) {
        float dx = std::fabs(cells[k].first - cells[k - 1].first);
        float dy = std::fabs(cells[k].second - cells[k - 1].second);
        EXPECT_EQ(dx + dy, 1.0f) << k;
        EXPECT_GT(grid.element(int32_t(cells[k].first), int32_t(cells[k].second)), 0.0f);
    }
}

TEST(PathFindOnGrid, TheGridMayAlsoBeTheResult)
{
    RtArrayFloat grid = grid_of({ { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 } });
    EXPECT_EQ(path_find_on_grid(grid, grid, 0.5f, 0, 0, 2, 2), 5);
    EXPECT_EQ(cells_of(grid), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 } }));
}

TEST(PathFindOnGrid, BlockedStartCellStillLeads)
{
    RtArrayFloat grid = grid_of({ { 0, 1, 1 } });
    RtArrayFloat out;
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 2, 0), 3);
}

TEST(PathFindOnGrid, WeightChoosesBetweenCostAndDistance)
{
    // Row 0: 1 9 9 9 9 1, row 1 all 1: the cheap route goes round by row 1.
    RtArrayFloat grid = grid_of({ { 1, 9, 9, 9, 9, 1 }, { 1, 1, 1, 1, 1, 1 } });
    Cells const round_by_row_1 { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 5, 0 } };
    Cells const straight { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 } };
    struct Case {
        float weight;
        Cells const& route;
    };
    for (Case c : { Case { 0.0f, round_by_row_1 }, Case { -1.0f, round_by_row_1 }, Case { 1.0f, straight },
                    Case { 5.0f, straight }, Case { std::nanf(""), straight } }) {
        RtArrayFloat out;
        EXPECT_EQ(path_find_on_grid(grid, out, c.weight, 0, 0, 5, 0), int32_t(c.route.size())) << c.weight;
        EXPECT_EQ(cells_of(out), c.route) << c.weight;
    }
}

TEST(PathFindOnGrid, OnlyTheFirstTwoDimensionsCount)
{
    RtArrayFloat grid;
    grid.dim(3, 1, 2);
    for (int32_t x = 0; x < 3; ++x) {
        grid.element(x, 0, 0) = 1;
        grid.element(x, 0, 1) = 0; // a wall in the third dimension: not read
    }
    RtArrayFloat out;
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 2, 0), 3);
}

TEST(PathFindOnGrid, SearchStateWithoutMemoryFailsTheRequestCleanly)
{
    // The per-cell state of a 10 x 1 grid and the open list's first entries
    // are one block; nothing else the call allocates has that size.
    RtArrayFloat grid = grid_of({ { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } });
    RtArrayFloat out = marked();
    failing_array_bytes = CellQueue::cell_block_bytes(10, 1);
    int32_t n = path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0);
    failing_array_bytes = 0;
    EXPECT_EQ(n, 0);
    expect_marked(out);
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0), 10);
}

TEST(PathFindOnGrid, RouteWithoutMemoryFailsTheCallCleanly)
{
    // The route's ten nodes are made when the search ends; nothing else the
    // call allocates has their size.
    RtArrayFloat grid = grid_of({ { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } });
    RtArrayFloat out = marked();
    failing_array_bytes = 10 * sizeof(Node);
    int32_t n = path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0);
    failing_array_bytes = 0;
    EXPECT_EQ(n, 0);
    expect_marked(out);
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0), 10);
}

TEST(PlannerMemory, OpenListThatCannotGrowEndsTheSearch)
{
    // An open list with room for one entry must grow to two (keys and the
    // rest, 2 x 16 bytes) when the start's first neighbours are queued. The
    // search by cell and the search by node records (an open list bounded
    // below the grid) both give up and keep nothing of it for the next.
    for (uint32_t const open_capacity : { 0u, 8u }) {
        SCOPED_TRACE(open_capacity);
        std::vector<double> cells(9, 1.0);
        PlanRequest r {};
        r.goal_x = 2;
        r.goal_y = 2;
        r.weight = 0.5f;
        r.width = 3;
        r.height = 3;
        r.cells = cells.data();
        r.open_capacity = open_capacity;
        AStarPlanner planner;
        planner.set_first_heap_entries_for_testing(1);
        ASSERT_EQ(planner.init(r), 1);
        planner.start();
        failing_array_bytes = 2 * 2 * sizeof(uint64_t);
        EXPECT_EQ(planner.search(), 0);
        failing_array_bytes = 0;
        EXPECT_EQ(planner.path(), nullptr);
        EXPECT_EQ(planner.done(), 1);
        planner.clear();
        EXPECT_EQ(planner.pool().used, 0u);

        planner.start();
        EXPECT_EQ(planner.search(), 1);
        EXPECT_EQ(planner.path_length(), 5u);
    }
}

TEST(PathFindOnGridDeathTest, ResultWithoutStorageEndsWithCode7)
{
    // A route of 10 cells needs 10 x 2 floats, stored as (20 & ~7) + 8 = 24
    // floats = 96 bytes; nothing the planner allocates for a 10 x 1 grid has
    // that size.
    RtArrayFloat grid = grid_of({ { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } });
    RtArrayFloat out;
    EXPECT_EXIT(
        {
            failing_array_bytes = 24 * sizeof(float);
            path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0);
        },
        testing::ExitedWithCode(7), "");
    // The same call with storage to be had.
    EXPECT_EQ(path_find_on_grid(grid, out, 0.5f, 0, 0, 9, 0), 10);
}

} // namespace
