// The A* planner on small grids worked out by hand: routes, costs, counts.
#include "pathfind/planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

uint32_t bits_of(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// A request over `cells` (row after row), four neighbours, weight 0.5,
// pool and open list sized by the grid.
struct Grid {
    int32_t width;
    int32_t height;
    std::vector<double> cells;

    PlanRequest request(int sx, int sy, int gx, int gy, float weight = 0.5f) const
    {
        PlanRequest r {};
        r.start_x = sx;
        r.start_y = sy;
        r.goal_x = gx;
        r.goal_y = gy;
        r.diagonal_sqrt2 = 1;
        r.allow_diagonals = 0;
        r.hash_bits = 8;
        r.weight = weight;
        r.width = width;
        r.height = height;
        r.cells = cells.data();
        return r;
    }
};

Cells route_of(Planner const& planner)
{
    Cells route;
    for (Node const* n = planner.path(); n != nullptr; n = n->parent)
        route.insert(route.begin(), { n->x, n->y });
    return route;
}

// Runs one whole search; the planner is left finished, not cleared.
void run(AStarPlanner& planner, PlanRequest const& r)
{
    ASSERT_EQ(planner.init(r), 1);
    planner.start();
    EXPECT_EQ(planner.done(), 0);
    EXPECT_EQ(planner.search(), 1);
    EXPECT_EQ(planner.done(), 1);
}

Grid const uniform3x3 { 3, 3, { 5, 5, 5, 5, 5, 5, 5, 5, 5 } };

TEST(Planner, InitRefusesBadRequests)
{
    AStarPlanner planner;
    Grid g = uniform3x3;
    EXPECT_EQ(planner.init(g.request(1, 1, 1, 1)), 0); // start is goal
    EXPECT_EQ(planner.init(g.request(-1, 0, 2, 2)), 0);
    EXPECT_EQ(planner.init(g.request(0, 3, 2, 2)), 0);
    EXPECT_EQ(planner.init(g.request(0, 0, 3, 0)), 0);
    EXPECT_EQ(planner.init(g.request(0, 0, 0, -1)), 0);
    EXPECT_EQ(planner.costs(), nullptr); // nothing built

    Grid blocked { 2, 2, { 0, -1, -0.0, std::nan("") } };
    EXPECT_EQ(planner.init(blocked.request(0, 0, 1, 1)), 0);
    // The cost grid of a refused grid stays until the next init, marked blocked.
    ASSERT_NE(planner.costs(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(planner.costs()[i], -1.0f);
    EXPECT_EQ(planner.request().width, 0);

    // 65536 x 65536 cells overflow int32 arithmetic: refused before the
    // cells are read.
    Grid huge { 65536, 65536, { 1 } };
    EXPECT_EQ(planner.init(huge.request(0, 0, 1, 1)), 0);
    Grid no_cells = uniform3x3;
    PlanRequest r = no_cells.request(0, 0, 2, 2);
    r.cells = nullptr;
    EXPECT_EQ(planner.init(r), 0);
}

TEST(Planner, CostsAreNormalisedToTheLargest)
{
    AStarPlanner planner;
    Grid g { 4, 1, { 1, 100, 0, 50 } };
    ASSERT_EQ(planner.init(g.request(0, 0, 3, 0)), 1);
    EXPECT_EQ(planner.costs()[0], 1.0f / 100.0f + 1.0f); // 1.01
    EXPECT_EQ(planner.costs()[1], 2.0f);
    EXPECT_EQ(planner.costs()[2], -1.0f);
    EXPECT_EQ(planner.costs()[3], 1.5f);

    ASSERT_EQ(planner.init(uniform3x3.request(0, 0, 2, 2)), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(planner.costs()[i], 2.0f);
}

TEST(Planner, WeightIsClampedToZeroOne)
{
    AStarPlanner planner;
    ASSERT_EQ(planner.init(uniform3x3.request(0, 0, 2, 2, -3.0f)), 1);
    EXPECT_EQ(planner.request().weight, 0.0f);
    ASSERT_EQ(planner.init(uniform3x3.request(0, 0, 2, 2, 7.0f)), 1);
    EXPECT_EQ(planner.request().weight, 1.0f);
}

TEST(Planner, TwoCellsCostTheGoalCell)
{
    AStarPlanner planner;
    run(planner, Grid { 2, 1, { 1, 4 } }.request(0, 0, 1, 0));
    EXPECT_EQ(route_of(planner), (Cells { { 0, 0 }, { 1, 0 } }));
    EXPECT_EQ(planner.path_length(), 2u);
    EXPECT_EQ(planner.path_cost(), 2.0f);

    run(planner, Grid { 2, 1, { 4, 1 } }.request(0, 0, 1, 0));
    EXPECT_EQ(planner.path_cost(), 1.25f); // the start cell is never counted
}

// Worked by hand: (1, 0) and (0, 1) both reach f 2.5 from the start, and
// (1, 0) comes first in the neighbour order, so it is expanded first; the
// route then runs along row 0 and down column 2. All nine cells are closed.
TEST(Planner, EqualCostsFollowTheNeighbourOrder)
{
    AStarPlanner planner;
    run(planner, uniform3x3.request(0, 0, 2, 2));
    EXPECT_EQ(route_of(planner), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 } }));
    EXPECT_EQ(planner.path_cost(), 8.0f);
    EXPECT_EQ(planner.path_length(), 5u);
    EXPECT_EQ(planner.closed_count(), 9u);
    EXPECT_EQ(planner.open_count(), 0u);
    EXPECT_EQ(planner.search_count(), 1u);
    EXPECT_EQ(planner.pool().used, 9u);

    planner.clear();
    EXPECT_EQ(planner.pool().used, 0u);
    EXPECT_EQ(planner.open_count(), 0u);
    EXPECT_EQ(planner.closed_count(), 0u);
    EXPECT_EQ(planner.path_cost(), -1.0f);
    EXPECT_EQ(planner.path_length(), 0u);
    EXPECT_EQ(planner.path(), nullptr);
}

TEST(Planner, RouteAroundAWall)
{
    // Cells (0, 1) and (1, 1) blocked; from the bottom-left to the top-left.
    AStarPlanner planner;
    run(planner, Grid { 3, 3, { 1, 1, 1, 0, 0, 1, 1, 1, 1 } }.request(0, 2, 0, 0));
    EXPECT_EQ(route_of(planner), (Cells { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 2, 0 }, { 1, 0 }, { 0, 0 } }));
    EXPECT_EQ(planner.path_cost(), 12.0f);
}

// Row 0 is 1 9 9 9 9 1, row 1 all 1. Normalised, a 1 costs c = 1/9 + 1 and a
// 9 costs 2: straight along row 0 costs 4 * 2 + c, round through row 1 7 * c.
struct WeightCase {
    float weight;
    Cells route;
    bool detour;
};

// Names the case in test lists by its weight (the default prints raw bytes,
// pointers included, which change from run to run).
void PrintTo(WeightCase const& c, std::ostream* os)
{
    *os << "weight " << c.weight;
}

class PlannerWeights : public testing::TestWithParam<WeightCase> {};

TEST_P(PlannerWeights, CostAloneFindsTheCheapDetourDistanceAloneGoesStraight)
{
    Grid g { 6, 2, { 1, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1, 1 } };
    AStarPlanner planner;
    run(planner, g.request(0, 0, 5, 0, GetParam().weight));
    EXPECT_EQ(route_of(planner), GetParam().route);
    float const c = 1.0f / 9.0f + 1.0f;
    float expected = 0.0f;
    if (GetParam().detour) {
        for (int i = 0; i < 7; ++i)
            expected += c;
    } else {
        expected = 2.0f + 2.0f + 2.0f + 2.0f + c;
    }
    EXPECT_EQ(bits_of(planner.path_cost()), bits_of(expected));
}

Cells const detour { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 5, 0 } };
Cells const straight { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 } };

INSTANTIATE_TEST_SUITE_P(Weights, PlannerWeights,
                         testing::Values(WeightCase { 0.0f, detour, true }, WeightCase { -3.0f, detour, true },
                                         WeightCase { 1.0f, straight, false }, WeightCase { 7.0f, straight, false }));

TEST(Planner, BlockedStartStillLeavesBlockedGoalNeverEntered)
{
    AStarPlanner planner;
    run(planner, Grid { 3, 1, { 0, 1, 1 } }.request(0, 0, 2, 0));
    EXPECT_EQ(route_of(planner), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
    EXPECT_EQ(planner.path_cost(), 4.0f);

    run(planner, Grid { 3, 1, { 1, 1, 0 } }.request(0, 0, 2, 0));
    EXPECT_EQ(planner.path(), nullptr);
    EXPECT_EQ(planner.path_cost(), -1.0f);
    EXPECT_EQ(planner.path_length(), 0u);
    EXPECT_EQ(planner.closed_count(), 2u);
}

TEST(Planner, NoRouteExhaustsTheReachableCells)
{
    // Column 1 blocked: the start's column is all the search can reach.
    AStarPlanner planner;
    run(planner, Grid { 3, 3, { 1, 0, 1, 1, 0, 1, 1, 0, 1 } }.request(0, 0, 2, 2));
    EXPECT_EQ(planner.path(), nullptr);
    EXPECT_EQ(planner.closed_count(), 3u);
    EXPECT_EQ(planner.open_count(), 0u);
    planner.clear();
    EXPECT_EQ(planner.pool().used, 0u);
}

TEST(Planner, NotANumberAndInfiniteCostsBlock)
{
    double const inf = std::numeric_limits<double>::infinity();
    for (double wall : { std::nan(""), inf, -inf, 1e300, 1e-60 }) {
        AStarPlanner planner;
        run(planner, Grid { 3, 1, { 1, wall, 1 } }.request(0, 0, 2, 0));
        EXPECT_EQ(planner.path(), nullptr) << wall;
        EXPECT_EQ(planner.costs()[1], -1.0f) << wall;
    }
    // The largest float32 still passes, and becomes the maximum.
    AStarPlanner planner;
    run(planner, Grid { 3, 1, { 1, 3.4028234663852886e38, 1 } }.request(0, 0, 2, 0));
    EXPECT_EQ(planner.path_length(), 3u);
    EXPECT_EQ(planner.costs()[1], 2.0f);
}

TEST(Planner, DiagonalsCostTheirFactorAndSlipBetweenBlockedCells)
{
    Grid g { 2, 2, { 1, 0, 0, 1 } };
    AStarPlanner planner;
    PlanRequest r = g.request(0, 0, 1, 1);
    run(planner, r);
    EXPECT_EQ(planner.path(), nullptr); // straight steps only

    r.allow_diagonals = 1;
    run(planner, r);
    EXPECT_EQ(route_of(planner), (Cells { { 0, 0 }, { 1, 1 } }));
    // 2 x 0x3FB504F4, one step above the float nearest to sqrt(2).
    EXPECT_EQ(bits_of(planner.path_cost()), 0x403504F4u);

    r.diagonal_sqrt2 = 0;
    run(planner, r);
    EXPECT_EQ(planner.path_cost(), 2.0f);
}

TEST(Planner, DiagonalTiesFollowTheNeighbourOrder)
{
    // From the centre of a uniform 3 x 3 grid to a corner, weight 0: every
    // neighbour of the centre is queued; the diagonal (0, 0) costs 2k, the
    // straight (1, 0) and (0, 1) 2, and are taken in the order (1, 0), then
    // (0, 1); the goal (0, 0) is cheapest reached diagonally from the start.
    AStarPlanner planner;
    PlanRequest r = uniform3x3.request(1, 1, 0, 0, 0.0f);
    r.allow_diagonals = 1;
    run(planner, r);
    EXPECT_EQ(route_of(planner), (Cells { { 1, 1 }, { 0, 0 } }));
    // Closed in order: (1,1); (1,0), (0,1), (2,1), (1,2) at g 2; then (0,0).
    EXPECT_EQ(planner.closed_count(), 6u);
    EXPECT_EQ(planner.open_count(), 3u);
}

TEST(Planner, SmallPoolOrOpenListLeavesCellsOut)
{
    // A pool of 2 nodes: the start and its first neighbour; the search then
    // runs dry without reaching the goal.
    AStarPlanner planner;
    PlanRequest r = uniform3x3.request(0, 0, 2, 2);
    r.max_nodes = 2;
    run(planner, r);
    EXPECT_EQ(planner.path(), nullptr);
    EXPECT_EQ(planner.pool().count, 2u);
    EXPECT_EQ(planner.closed_count(), 2u);

    // An open list of one. Worked by hand: a neighbour that finds the list
    // full is lost, and its node is not given back to the pool, so the
    // route winds through every cell: 13 nodes handed out, 4 of them lost.
    r = uniform3x3.request(0, 0, 2, 2);
    r.open_capacity = 1;
    r.max_nodes = 100;
    run(planner, r);
    EXPECT_EQ(route_of(planner),
              (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } }));
    EXPECT_EQ(planner.path_cost(), 16.0f);
    EXPECT_EQ(planner.closed_count(), 9u);
    EXPECT_EQ(planner.pool().used, 13u);
    planner.clear();
    EXPECT_EQ(planner.pool().used, 4u);

    // The same with a pool of 9: the lost nodes use it up before (0, 2) and
    // (1, 2) can be reached.
    r.max_nodes = 0;
    run(planner, r);
    EXPECT_EQ(planner.path(), nullptr);
    EXPECT_EQ(planner.closed_count(), 6u);
    EXPECT_EQ(planner.pool().used, 9u);
    planner.clear();
    EXPECT_EQ(planner.pool().used, 3u);
}

TEST(Planner, StartAgainBeginsAFreshSearch)
{
    AStarPlanner planner;
    run(planner, uniform3x3.request(0, 0, 2, 2));
    Cells first = route_of(planner);
    planner.start(); // without clear
    EXPECT_EQ(planner.open_count(), 1u);
    EXPECT_EQ(planner.closed_count(), 0u);
    EXPECT_EQ(planner.pool().used, 1u);
    planner.search();
    EXPECT_EQ(route_of(planner), first);
    EXPECT_EQ(planner.closed_count(), 9u);

    // init straight after a search, and a refused init in between.
    EXPECT_EQ(planner.init(Grid { 2, 1, { 0, 0 } }.request(0, 0, 1, 0)), 0);
    run(planner, uniform3x3.request(2, 2, 0, 0));
    EXPECT_EQ(planner.path_length(), 5u);
    planner.clear();
    EXPECT_EQ(planner.pool().used, 0u);
}

TEST(Planner, SearchWithoutInitFindsNothing)
{
    AStarPlanner planner;
    planner.start();
    EXPECT_EQ(planner.search(), 1);
    EXPECT_EQ(planner.path(), nullptr);
    planner.clear();
    EXPECT_EQ(planner.path_cost(), -1.0f);
}

TEST(Planner, FreeCostsForgetsTheRequest)
{
    AStarPlanner planner;
    run(planner, uniform3x3.request(0, 0, 2, 2));
    planner.clear();
    planner.free_costs();
    EXPECT_EQ(planner.costs(), nullptr);
    EXPECT_EQ(planner.request().width, 0);
    EXPECT_EQ(planner.request().cells, nullptr);
    EXPECT_EQ(planner.search_count(), 0u);
}

TEST(Planner, Float32GridGivesTheSameCosts)
{
    std::vector<float> cells32 { 3,
                                 -0.0f,
                                 7.5f,
                                 -2,
                                 1e-45f,
                                 std::nanf(""),
                                 std::numeric_limits<float>::infinity(),
                                 2,
                                 std::numeric_limits<float>::max() };
    std::vector<double> cells64(cells32.begin(), cells32.end());
    Grid g { 3, 3, cells64 };
    PlanRequest r = g.request(0, 0, 2, 2);
    AStarPlanner wide, narrow;
    ASSERT_EQ(wide.init(r), 1);
    r.cells = nullptr;
    ASSERT_EQ(narrow.init(r, cells32.data()), 1);
    EXPECT_EQ(0, std::memcmp(wide.costs(), narrow.costs(), 9 * sizeof(float)));
}

} // namespace
