// ListPlanner: the A* search written step by step on the planner's own
// containers: the open list a FixedDeque kept sorted by f (largest at the
// front, found by bisection, searched linearly from the back) and the closed
// set a NodeHashTable. It is the yardstick the fast AStarPlanner must match
// exactly (route, costs, counts, pool use), and a speed reference in bench/.
#pragma once

#include "pathfind/fixed_deque.h"
#include "pathfind/node_factory.h"
#include "pathfind/node_hash_table.h"
#include "pathfind/planner.h"

#include <cstdint>

class ListPlanner {
public:
    ListPlanner() = default;
    ~ListPlanner();

    int init(PlanRequest const& request);
    void start();
    int search();
    void clear();

    float path_cost() const { return path != nullptr ? path->g : -1.0f; }
    uint32_t path_length() const;
    uint32_t open_count() const { return open.size(); }
    uint32_t closed_count() const { return closed.count(); }

    uint8_t done = 1;
    NodeFactory pool;
    PlanRequest request {};
    float* costs = nullptr;
    uint32_t search_count = 0;
    FixedDeque<Node*> open;
    NodeHashTable closed;
    Node* path = nullptr;

private:
    void insert_by_f(Node* node);
};
