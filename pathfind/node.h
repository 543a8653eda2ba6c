// Node: the search state of one grid cell. A plain record handed out by the
// NodeFactory pool; it never allocates and owns nothing.
#pragma once

#include <cstdint>

struct Node {
    Node* parent; // predecessor on the best route known so far; null for the start
    int32_t x;    // cell column
    int32_t y;    // cell row
    float f;      // ordering key of the open list
    float g;      // cost accumulated from the start cell
    Node* next;   // next node of the same NodeHashTable bucket chain
};
