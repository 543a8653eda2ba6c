// The planner on random grids: (1) it does exactly what the step-by-step
// search on the sorted list and the hash table does (route, cost bits, counts,
// pool use), whatever the options, with the per-node lists (a pool or open
// list that can run out) and with the per-cell ones, and when it reads a
// float32 grid during the search; (2) its route costs what an independent
// Dijkstra search finds whenever the heuristic weight keeps A* optimal.
#include "list_planner.h"
#include "pathfind/planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace {

struct RandomGrid {
    int32_t width;
    int32_t height;
    std::vector<double> cells;
};

// Costs from a small set of levels, walls at the given density, and now and
// then a value that must count as blocked.
RandomGrid random_grid(std::mt19937& rng, int max_side, double wall_density, bool dyadic)
{
    std::uniform_int_distribution<int> side(1, max_side);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    RandomGrid g { side(rng), side(rng), {} };
    if (g.width * g.height < 2)
        g.width = 2;
    g.cells.resize(size_t(g.width) * g.height);
    for (double& c : g.cells) {
        double u = unit(rng);
        if (u < wall_density) {
            static double const walls[] = { 0.0, -1.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity() };
            c = walls[rng() % (dyadic ? 2 : 5)];
        } else if (dyadic) {
            c = 1 + rng() % 8; // normalised by 8: exact multiples of 1/8
        } else {
            c = 0.01 + 100.0 * unit(rng);
        }
    }
    return g;
}

// A request over the grid from a random start to a different random goal,
// all other options at their defaults.
PlanRequest request_on(RandomGrid const& g, std::mt19937& rng)
{
    PlanRequest r {};
    r.width = g.width;
    r.height = g.height;
    r.cells = g.cells.data();
    r.start_x = rng() % g.width;
    r.start_y = rng() % g.height;
    do {
        r.goal_x = rng() % g.width;
        r.goal_y = rng() % g.height;
    } while (r.goal_x == r.start_x && r.goal_y == r.start_y);
    return r;
}

std::vector<std::pair<int, int>> route_of(Node const* n)
{
    std::vector<std::pair<int, int>> route;
    for (; n != nullptr; n = n->parent)
        route.insert(route.begin(), { n->x, n->y });
    return route;
}

uint32_t bits_of(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

#define EXPECT_SAME_STATE(fast, list, what)                                                                            \
    do {                                                                                                               \
        EXPECT_EQ(route_of((fast).path()), route_of((list).path)) << what;                                             \
        EXPECT_EQ(bits_of((fast).path_cost()), bits_of((list).path_cost())) << what;                                   \
        EXPECT_EQ((fast).path_length(), (list).path_length()) << what;                                                 \
        EXPECT_EQ((fast).open_count(), (list).open_count()) << what;                                                   \
        EXPECT_EQ((fast).closed_count(), (list).closed_count()) << what;                                               \
        EXPECT_EQ((fast).pool().used, (list).pool.used) << what;                                                       \
        EXPECT_EQ((fast).done(), (list).done) << what;                                                                 \
        EXPECT_EQ((fast).search_count(), (list).search_count) << what;                                                 \
    } while (0)

// Runs the request on the planner (from the float64 grid and, as the command
// does, from the float32 grid read during the search) and on the sorted-list
// search, twice on, and checks every step gave the same state. With
// `first_entries` the planner's open list starts that small; returned: the
// entries it could hold at the end (0 for a refused request).
uint32_t expect_same_as_list(RandomGrid const& g, PlanRequest const& r, std::mt19937& rng, int round,
                             uint32_t first_entries = 0)
{
    AStarPlanner fast;
    ListPlanner list;
    // The same grid as float32, which the search reads itself.
    std::vector<float> narrow(g.cells.begin(), g.cells.end());
    AStarPlanner raw;
    fast.set_first_heap_entries_for_testing(first_entries);
    raw.set_first_heap_entries_for_testing(first_entries);
    int ok = fast.init(r);
    EXPECT_EQ(ok, list.init(r)) << round;
    EXPECT_EQ(ok, raw.init(r, narrow.data(), Planner::GridUse::whole_search)) << round;
    if (!ok || ::testing::Test::HasFailure())
        return 0;
    if (round % 7 == 0) { // the insertion numbers run out mid-search
        uint32_t const next = 0xFFFFFFFFu - rng() % 64;
        fast.set_next_insertion_for_testing(next);
        raw.set_next_insertion_for_testing(next);
    }
    for (int search = 0; search < 2; ++search) {
        // A second search call goes on from where the first one stopped.
        if (search == 0) {
            fast.start();
            list.start();
            raw.start();
        }
        int const result = list.search();
        EXPECT_EQ(fast.search(), result);
        EXPECT_EQ(raw.search(), result);
        EXPECT_SAME_STATE(fast, list, "round " << round << " search " << search);
        EXPECT_SAME_STATE(raw, list, "raw grid, round " << round << " search " << search);
    }
    uint32_t const capacity = fast.heap_capacity_for_testing();
    fast.clear();
    list.clear();
    raw.clear();
    EXPECT_SAME_STATE(fast, list, "round " << round << " cleared");
    EXPECT_SAME_STATE(raw, list, "raw grid, round " << round << " cleared");
    return capacity;
}

TEST(PlannerRandom, MatchesTheSortedListSearchExactly)
{
    std::mt19937 rng(20261214);
    float const weights[] = { -1.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.5f, 0.75f, 0.9f, 1.0f, 2.0f, std::nanf("") };
    int failures_before = 0;
    for (int round = 0; round < 3000; ++round) {
        RandomGrid g = random_grid(rng, round < 2500 ? 12 : 40, (rng() % 6) / 10.0, round % 3 == 0);
        PlanRequest r = request_on(g, rng);
        r.allow_diagonals = rng() % 2;
        r.diagonal_sqrt2 = rng() % 2;
        r.weight = weights[rng() % (sizeof weights / sizeof weights[0])];
        r.hash_bits = rng() % 12;
        uint32_t cells = uint32_t(g.width * g.height);
        if (rng() % 5 == 0)
            r.max_nodes = 1 + rng() % cells;
        if (rng() % 5 == 0)
            r.open_capacity = 1 + rng() % (cells / 4 + 1);
        // Every fourth round the open list starts with room for 1 to 8
        // entries, so that it grows and sweeps out entries left behind.
        expect_same_as_list(g, r, rng, round, round % 4 == 1 ? 1 + round % 8 : 0);
        if (::testing::Test::HasFailure() && ++failures_before > 3)
            FAIL() << "stopping after round " << round;
    }
}

// Grids of a few hundred cells a side, mostly open, searched from far apart:
// the search spreads over many rows (whose links are cleared only as it comes
// near) and its open list outgrows where it starts, also when that is tiny.
TEST(PlannerRandom, LargeGridsMatchTheSortedListSearch)
{
    std::mt19937 rng(977);
    float const weights[] = { 0.0f, 0.5f, 0.8f };
    for (int round = 0; round < 8; ++round) {
        RandomGrid g = random_grid(rng, 200, 0.15, round % 2 == 0);
        g.width = std::max(g.width, 100);
        g.height = std::max(g.height, 100);
        g.cells.resize(size_t(g.width) * g.height, 3.0);
        PlanRequest r = request_on(g, rng);
        r.allow_diagonals = round % 3 == 0;
        r.diagonal_sqrt2 = 1;
        r.weight = weights[round % 3];
        r.hash_bits = 16; // the sorted-list search's closed set, not slowed by long chains
        uint32_t const first = round % 4 < 2 ? 1 : 0;
        uint32_t const capacity = expect_same_as_list(g, r, rng, round, first);
        if (first != 0) {
            EXPECT_GT(capacity, 64u) << "round " << round; // it grew
        }
        if (::testing::Test::HasFailure())
            FAIL() << "stopping after round " << round;
    }
}

// Dijkstra with a binary heap over the same cost rule: normalised costs
// c / max + 1 in float32, blocked cells never entered, the start not counted,
// diagonal steps k x c. A path's cost is summed from the start, as A* does.
float dijkstra_cost(RandomGrid const& g, int sx, int sy, int gx, int gy, bool diagonals, bool sqrt2)
{
    int32_t const w = g.width;
    int32_t const h = g.height;
    std::vector<float> cost(g.cells.size(), -1.0f);
    float max = 0.0f;
    for (size_t i = 0; i < g.cells.size(); ++i) {
        double v = g.cells[i];
        if (std::isfinite(v) && v > 0.0) {
            cost[i] = float(v);
            max = std::max(max, cost[i]);
        }
    }
    for (float& c : cost) {
        if (c > 0.0f)
            c = c / max + 1.0f;
    }
    float const k = sqrt2 ? std::nextafter(float(std::sqrt(2.0)), 2.0f) : 1.0f;
    std::vector<float> dist(cost.size(), std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[sy * w + sx] = 0.0f;
    queue.push({ 0.0f, sy * w + sx });
    while (!queue.empty()) {
        auto [d, cell] = queue.top();
        queue.pop();
        if (d > dist[cell])
            continue;
        int x = cell % w, y = cell / w;
        if (x == gx && y == gy)
            return d;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                bool diagonal = dx != 0 && dy != 0;
                if ((dx == 0 && dy == 0) || (diagonal && !diagonals))
                    continue;
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || cost[ny * w + nx] < 0.0f)
                    continue;
                float c = cost[ny * w + nx];
                float nd = d + (diagonal ? k * c : c);
                if (nd < dist[ny * w + nx]) {
                    dist[ny * w + nx] = nd;
                    queue.push({ nd, ny * w + nx });
                }
            }
        }
    }
    return -1.0f;
}

struct OptimalCase {
    bool diagonals;
    bool sqrt2;
    float weight; // keeps the weighted Manhattan distance a lower bound
    bool dyadic;  // every sum exact, so any optimal order gives the same bits
};

void PrintTo(OptimalCase const& c, std::ostream* os)
{
    *os << (c.diagonals ? (c.sqrt2 ? "8 neighbours sqrt2" : "8 neighbours") : "4 neighbours") << ", weight " << c.weight
        << (c.dyadic ? ", dyadic costs" : "");
}

class PlannerOptimal : public testing::TestWithParam<OptimalCase> {};

TEST_P(PlannerOptimal, CostEqualsDijkstra)
{
    OptimalCase const p = GetParam();
    std::mt19937 rng(7 + int(p.weight * 100) + 2 * p.diagonals + p.sqrt2);
    int routes = 0;
    for (int round = 0; round < 600; ++round) {
        RandomGrid g = random_grid(rng, 30, 0.3, p.dyadic);
        PlanRequest r = request_on(g, rng);
        r.allow_diagonals = p.diagonals;
        r.diagonal_sqrt2 = p.sqrt2;
        r.weight = p.weight;
        AStarPlanner planner;
        if (!planner.init(r))
            continue;
        planner.start();
        planner.search();
        float expected = dijkstra_cost(g, r.start_x, r.start_y, r.goal_x, r.goal_y, p.diagonals, p.sqrt2);
        EXPECT_EQ(bits_of(planner.path_cost()), bits_of(expected)) << "round " << round;
        routes += planner.path() != nullptr;
    }
    EXPECT_GT(routes, 200);
}

// Four neighbours: a step costs more than 1 and moves the Manhattan distance
// by 1, so any weight up to 0.5 (distance scaled by w / (1 - w) <= 1) keeps
// A* optimal. Eight: a diagonal step costs more than k (or 1) and moves it by
// 2, so the scale must stay below k / 2 (or 1 / 2): weights up to 0.4 (0.33).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerOptimal,
    testing::Values(OptimalCase { false, false, 0.0f, false }, OptimalCase { false, false, 0.5f, true },
                    OptimalCase { false, false, 0.25f, true }, OptimalCase { false, false, 0.5f, false },
                    OptimalCase { true, true, 0.0f, false }, OptimalCase { true, true, 0.4f, false },
                    OptimalCase { true, false, 0.0f, true }, OptimalCase { true, false, 0.33f, true }));

} // namespace
