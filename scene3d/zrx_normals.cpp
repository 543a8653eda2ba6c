// The normal table, built by its rule instead of copied: the directions are
// the 162 points of an icosahedron whose faces are cut into 4 x 4 triangles
// (flat cuts, each point then pushed out to the unit sphere), numbered in the
// order a recursive subdivision meets them for the first time, and printed
// with six decimals as the format's table is. The icosahedron is the usual
// one with vertices (+-X, 0, +-Z), (0, +-Z, +-X), (+-Z, +-X, 0) and its usual
// list of 20 faces; each face is cut into four (the triangles at its first,
// second and third corner, each corner with the midpoints of its two edges
// taken in corner order, then the middle one), twice, and the points of the
// final triangles are taken corner by corner. This gives entry 0
// (-0.525731, 0, 0.850651), the first face's first corner; entry 5 (0, 0, 1),
// the middle of its edge from corner 0 to corner 2; and entry 161
// (-0.688191, -0.587785, -0.425325), the last face's last new point.
#include "scene3d/zrx_normals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Point {
    double p[3];
};

constexpr double X = 0.525731112119133606; // 1 / sqrt(1 + golden ratio^2)
constexpr double Z = 0.850650808352039932; // golden ratio * X

constexpr Point icosahedron_vertices[12] = {
    { { -X, 0.0, Z } }, { { X, 0.0, Z } },  { { -X, 0.0, -Z } }, { { X, 0.0, -Z } },
    { { 0.0, Z, X } },  { { 0.0, Z, -X } }, { { 0.0, -Z, X } },  { { 0.0, -Z, -X } },
    { { Z, X, 0.0 } },  { { -Z, X, 0.0 } }, { { Z, -X, 0.0 } },  { { -Z, -X, 0.0 } },
};

constexpr int icosahedron_faces[20][3] = {
    { 0, 4, 1 }, { 0, 9, 4 },  { 9, 5, 4 },  { 4, 5, 8 },  { 4, 8, 1 },  { 8, 10, 1 }, { 8, 3, 10 },
    { 5, 3, 8 }, { 5, 2, 3 },  { 2, 7, 3 },  { 7, 10, 3 }, { 7, 6, 10 }, { 7, 11, 6 }, { 11, 0, 6 },
    { 0, 1, 6 }, { 6, 1, 10 }, { 9, 0, 11 }, { 9, 11, 2 }, { 9, 2, 5 },  { 7, 2, 11 },
};

Point midpoint(Point const& a, Point const& b)
{
    return { { (a.p[0] + b.p[0]) / 2, (a.p[1] + b.p[1]) / 2, (a.p[2] + b.p[2]) / 2 } };
}

struct Builder {
    float table[x3d_zrx_normal_count][3];
    int count = 0;

    // The point on the unit sphere, six decimals, as the float a C literal
    // of those decimals gives; kept when no entry holds it yet.
    void take(Point const& q)
    {
        double const length = std::sqrt(q.p[0] * q.p[0] + q.p[1] * q.p[1] + q.p[2] * q.p[2]);
        float v[3];
        for (int i = 0; i < 3; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6f", q.p[i] / length);
            v[i] = std::strtof(text, nullptr);
            if (v[i] == 0.0f)
                v[i] = 0.0f; // no -0.0 in the table
        }
        for (int e = 0; e < count; ++e) {
            if (table[e][0] == v[0] && table[e][1] == v[1] && table[e][2] == v[2])
                return;
        }
        if (count == x3d_zrx_normal_count)
            std::abort(); // the rule gives exactly 162 points
        for (int i = 0; i < 3; ++i)
            table[count][i] = v[i];
        ++count;
    }

    void subdivide(Point const& a, Point const& b, Point const& c, int depth)
    {
        if (depth == 0) {
            take(a);
            take(b);
            take(c);
            return;
        }
        Point const ab = midpoint(a, b), ac = midpoint(a, c), bc = midpoint(b, c);
        subdivide(a, ab, ac, depth - 1);
        subdivide(b, ab, bc, depth - 1);
        subdivide(c, ac, bc, depth - 1);
        subdivide(ab, bc, ac, depth - 1);
    }

    Builder()
    {
        for (auto const& f : icosahedron_faces)
            subdivide(icosahedron_vertices[f[0]], icosahedron_vertices[f[1]], icosahedron_vertices[f[2]], 2);
        if (count != x3d_zrx_normal_count)
            std::abort();
    }
};

Builder const& built()
{
    static Builder const builder;
    return builder;
}

} // namespace

float const* x3d_zrx_normal(int32_t i)
{
    return built().table[i];
}

float const (&x3d_zrx_normals())[x3d_zrx_normal_count][3]
{
    return built().table;
}
