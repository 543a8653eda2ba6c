// The path-finding command: plans a route over a two-dimensional array of cell
// costs with the A* planner and returns it as an n x 2 array of cells.
#pragma once

#include "core/rt_array.h"

#include <cstdint>

// grid(x, y) is the cost of entering cell (x, y): 0 or less (or not a finite
// number) blocks it, a positive value counts relative to the grid's largest.
// Only the four straight neighbours are used. weight 0 orders the search by
// the cost so far, 1 by the distance to the goal (a NaN weight counts as 1).
// Returns the number of cells of the route, start and goal included, with
// out(k, 0) and out(k, 1) the column and row of the k-th; 0 and out emptied
// when there is no route; 0 and out untouched for a start or goal outside the
// grid, start equal to goal, a grid without a passable cell, or when the
// search cannot get the memory it needs. grid and out
// may be the same array. Ends the program with code 7 when out cannot get its
// storage.
int32_t path_find_on_grid(RtArrayFloat& grid, RtArrayFloat& out, float weight, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
