// The grid planner: a request naming a grid of raw cell costs, a start and a
// goal becomes a normalised cost grid, and AStarPlanner searches it with A*,
// ordering by a weighted mix of the cost so far and the Manhattan distance to
// the goal. One search runs to the end and leaves the route as a chain of
// nodes from the goal back to the start. init() takes the memory a search
// needs per cell; after it, a search allocates only when its open list
// outgrows the room it starts with (a frontier far longer than the grid's
// sides) and, searching by cell, for the route's nodes when it ends: memory
// that grows with what the search does, not with the grid. The planner keeps
// nothing of one search for the next.
#pragma once

#include "core/invariant.h"
#include "pathfind/cell_queue.h"
#include "pathfind/node.h"
#include "pathfind/node_factory.h"

#include <cstdint>

struct PlanRequest {
    int32_t start_x;
    int32_t start_y;
    int32_t goal_x;
    int32_t goal_y;
    uint8_t diagonal_sqrt2;  // nonzero: a diagonal step costs 1.4142137 x the cell entered
    uint8_t allow_diagonals; // nonzero: the four diagonal neighbours are expanded too
    uint32_t max_nodes;      // nodes in the pool; 0: width * height
    uint32_t open_capacity;  // open list capacity; 0: width * height
    uint32_t hash_bits;      // closed-set size hint; the per-cell closed set needs none
    float weight;            // heuristic weight, clamped to [0, 1] by init()
    int32_t width;           // cells per row
    int32_t height;          // rows
    double const* cells;     // width * height raw costs, row after row; read by init() only
};

class Planner {
public:
    Planner() = default;
    Planner(Planner const&) = delete;
    Planner& operator=(Planner const&) = delete;
    virtual ~Planner();

    // Validates the request, builds the cost grid and sizes everything a
    // search needs: 1. 0 for a start or goal outside the grid, start equal to
    // goal, a grid larger than int32 arithmetic allows, a grid without a
    // passable cell, or memory that cannot be had; the caller must then not
    // start a search.
    int init(PlanRequest const& request);
    // How long a float32 grid handed to init() stays as it was.
    enum class GridUse {
        init_only,    // read by init() alone
        whole_search, // unchanged until the last search ends: the search may
                      // normalise the cells it reaches itself, and costs()
                      // is then null
    };
    // init() reading the raw costs from a float32 grid (same layout) in place of
    // request.cells; the result is what widening them to float64 would give.
    int init(PlanRequest const& request, float const* cells, GridUse grid_use = GridUse::init_only);

    virtual void start();
    virtual int search() = 0;
    // Gives every node of both lists back to the pool and empties them.
    virtual void clear();
    void free_costs();

    // g of the goal node, or -1.0 without a route.
    float path_cost() const { return m_path != nullptr ? m_path->g : -1.0f; }
    // Nodes from the goal to the start, both included; 0 without a route.
    uint32_t path_length() const;
    uint32_t open_count() const { return m_lists.open_count(); }
    uint32_t closed_count() const { return m_lists.closed_count(); }

    // 1 while no search is under way.
    uint8_t done() const { return m_done; }
    NodeFactory const& pool() const { return m_pool; }
    // The request of the last successful init() (weight clamped); zero otherwise.
    PlanRequest const& request() const { return m_request; }
    // width * height normalised costs: passable cells in (1, 2], -1.0 blocked;
    // null while the search normalises a float32 grid itself.
    float const* costs() const { return m_costs; }
    uint32_t search_count() const { return m_search_count; }
    // The goal node once a route is found; follow `parent` to the start.
    Node* path() const { return m_path; }

protected:
    uint8_t m_done = 1;
    NodeFactory m_pool;
    PlanRequest m_request {};
    float* m_costs = nullptr;
    float const* m_raw_cells = nullptr; // the float32 grid the search normalises, or null
    float m_max_cost = 0.0f;            // its largest cost
    uint32_t m_search_count = 0;
    CellQueue m_lists; // the open list and the closed set
    Node* m_path = nullptr;
    // The route as nodes, written when a search by cell ends (the search
    // itself keeps no Node records), until clear().
    Node* m_route = nullptr;
    uint32_t m_route_capacity = 0;
    uint32_t m_first_heap_entries = 0;

    void free_route();

private:
    template<typename Cell>
    int init_from(PlanRequest const& request, Cell const* cells, GridUse grid_use);
};

class AStarPlanner final : public Planner {
public:
    // Puts the start node alone into the open list. Lists still holding a
    // finished search are given back first, since the start node's key is
    // never set and must not be compared with theirs.
    void start() override;
    // Runs the whole search and returns 1; afterwards path() is the goal node
    // or null when no route exists. 0 when the open list or the route could
    // not get the memory it needed: path() is then null.
    int search() override;

    // For tests: see CellQueue::set_next_insertion_for_testing.
    void set_next_insertion_for_testing(uint32_t n) { m_lists.set_next_insertion_for_testing(n); }
    // For tests: the entries the open list starts with from the next init()
    // on (0: as many as suit the grid), to make it grow.
    void set_first_heap_entries_for_testing(uint32_t n) { m_first_heap_entries = n; }
    uint32_t heap_capacity_for_testing() const { return m_lists.heap_capacity(); }

private:
    template<bool Diagonals>
    int search_with();
    // The search in the queue's cell mode, costs read through `costs`.
    template<bool Diagonals, typename Costs>
    int search_cells(Costs& costs);
    // Writes the route to the goal cell as nodes; its goal node, or null when
    // their memory cannot be had.
    Node* write_route();
    // Ends a search that ran out of memory: no route, and 0.
    int give_up();
    // Counts out the node a cell just got. Cell mode reserves a node for
    // every cell, and a cell gets one at most once a search, so the pool is
    // never spent.
    void take_for_cell()
    {
        [[maybe_unused]] bool const taken = m_pool.take();
        SORVEL_INVARIANT(taken);
    }
};
