// Collision primitives. Comparisons with a NaN are false, so degenerate
// input falls through to the defined "no hit" results; the two thresholds
// (1e-7 on squared lengths, 1e-8 on products) are compared in double.
#include "scene3d/collision.h"

#include <algorithm>
#include <cmath>

namespace {

using x3d::add;
using x3d::along;
using x3d::cross;
using x3d::dot;
using x3d::guarded_length;
using x3d::guarded_normalised;
using x3d::sub;

struct Plane {
    X3dVec n;
    float d;
};

// The corner order fixes the normal's sign; the callers use only absolute values or the sign of a
// product, so either sign gives the same result.
Plane plane_of(X3dVec const* c)
{
    X3dVec const n = guarded_normalised(cross(sub(c[2], c[0]), sub(c[1], c[0])));
    // Points x on the plane satisfy dot(n, x) + d = 0; for any other point that sum is its signed
    // distance from the plane.
    return { n, -dot(n, c[0]) };
}

} // namespace

int32_t x3d_sphere_plane_side(X3dVec const& centre, X3dVec const& n, X3dVec const& p, float r, float& distance)
{
    // Example: n = (0, 0, 1), P at the origin, r = 2: a centre at z = 1 gives 1, z = 3 gives 2 and
    // z = -3 gives 0.
    distance = -dot(n, p) + dot(n, centre);
    if (std::fabs(distance) < r)
        return 1;
    return distance > r ? 2 : 0;
}

int32_t x3d_sphere_box_overlap(X3dVec const& p, float r2, float hx, float hy, float hz)
{
    // s gathers the squared amount by which each coordinate lies past its half size and stays 0
    // inside the box. With half sizes 1 and P = (3, 0, 0), s = 4, so r2 = 4 still touches.
    float s = 0.0f;
    auto axis = [&s](float v, float h) {
        if (v < -h)
            s += (v + h) * (v + h);
        else if (v > h)
            s += (v - h) * (v - h);
    };
    axis(p.x, hx);
    axis(p.y, hy);
    axis(p.z, hz);
    return s <= r2 ? 1 : 0;
}

int32_t x3d_point_in_polygon(X3dVec const& p, X3dVec const* corners, int32_t k)
{
    // Sums the unsigned angles the edges subtend at P. A point inside a plane polygon gets a full
    // turn, such as four right angles from a square's centre; outside or off the plane the sum
    // falls short, and k = 0 gives 0.
    float sum = 0.0f;
    for (int32_t i = 0; i < k; ++i) {
        X3dVec const a = sub(corners[i], p);
        X3dVec const b = sub(corners[(i + 1) % k], p);
        float const m = guarded_length(a) * guarded_length(b);
        // A corner at the point itself says nothing about the angle.
        if (static_cast<double>(m) <= 1e-8)
            continue;
        sum += std::acos(dot(a, b) / m);
    }
    return sum >= 6.2203536f ? 1 : 0; // 0.99 of a full turn
}

int32_t x3d_box_triangle_overlap(X3dVec const& centre, X3dVec const& b0, X3dVec const& b1, X3dVec const& b2,
                                 X3dVec const& v0, X3dVec const& v1, X3dVec const& v2)
{
    X3dVec const e0 = sub(v1, v0), e1 = sub(v2, v1), e2 = sub(v0, v2);
    X3dVec const* box[3] = { &b0, &b1, &b2 };
    X3dVec const* edge[3] = { &e0, &e1, &e2 };
    // One direction at a time, each computed only after the earlier ones
    // all overlapped.
    auto separates = [&](X3dVec const& d) {
        // d need not be unit length, since r, c and the three p all scale by |d|. A zero d, from a
        // box axis parallel to an edge, makes them all 0, so it never separates.
        float const r = (std::fabs(dot(d, b0)) + std::fabs(dot(d, b1))) + std::fabs(dot(d, b2));
        float const c = dot(d, centre);
        float const p0 = dot(d, v0), p1 = dot(d, v1), p2 = dot(d, v2);
        return std::max({ p0, p1, p2 }) < c - r || std::min({ p0, p1, p2 }) > c + r;
    };
    for (X3dVec const* b : box) {
        if (separates(*b))
            return 0;
    }
    // Thirteen directions in all: three box axes, the face normal and nine axis-by-edge products.
    // The result is 1 only when none of them separates.
    if (separates(cross(e0, e1)))
        return 0;
    for (X3dVec const* b : box) {
        for (X3dVec const* e : edge) {
            if (separates(cross(*b, *e)))
                return 0;
        }
    }
    return 1;
}

float x3d_ray_triangle(X3dVec const* t, X3dVec const& o, X3dVec const& q)
{
    X3dVec const u = sub(t[1], t[0]), v = sub(t[2], t[0]);
    X3dVec const n = cross(u, v);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return 0.0f;
    X3dVec const dir = sub(q, o);
    X3dVec const w0 = sub(o, t[0]);
    float const a = dot(n, w0);
    float const b = dot(n, dir);
    if (b == 0.0f)
        return 0.0f; // parallel to the plane
    // The hit lies at o + r (q - o); a hit exactly at o gives 0, the same as none.
    float const r = -a / b;
    float const uu = dot(u, u), uv = dot(u, v), vv = dot(v, v);
    X3dVec const w = sub(along(o, dir, r), t[0]);
    float const wu = dot(u, w), wv = dot(v, w);
    float const den = uv * uv - uu * vv;
    // s and tt are the hit's barycentric weights along u and v. Triangle (0,0,0), (1,0,0), (0,1,0)
    // with o = (0.25, 0.25, 2) and q = (0.25, 0.25, 1) gives r = 2, den = -1 and s = tt = 0.25, so
    // 2 is returned.
    float const s = (uv * wv - vv * wu) / den;
    if (s < 0.0f || s > 1.0f)
        return 0.0f;
    float const tt = (uv * wu - uu * wv) / den;
    if (tt < 0.0f || s + tt > 1.0f)
        return 0.0f;
    return r;
}

int32_t x3d_cone_triangle(X3dVec const& axis, X3dVec const& apex, float cosine, X3dVec const* t)
{
    float const cs = cosine * cosine;
    X3dVec const E0 = sub(t[1], t[0]), E1 = sub(t[2], t[0]);
    // D holds the corners measured from the apex and a their axial distances. q = a² - cos²|D|² is
    // 0 or more when a corner in front lies within the angle. Flag bit i marks a corner in front
    // but outside, and q is filled only for those.
    X3dVec const D[3] = { sub(t[0], apex), add(sub(t[0], apex), E0), add(sub(t[0], apex), E1) };
    float const a[3] = { dot(axis, D[0]), dot(axis, D[1]), dot(axis, D[2]) };
    float q[3] = {};
    int flags = 0;
    // Corners: inside when in front of the apex and within the angle.
    for (int i = 0; i < 3; ++i) {
        if (a[i] >= 0.0f) {
            q[i] = a[i] * a[i] - cs * dot(D[i], D[i]);
            if (q[i] >= 0.0f)
                return 1;
            flags |= 1 << i;
        }
    }
    // Edges P0P1, P0P2, P1P2, each only when one of its corners is in front.
    struct Edge {
        int i, j;
        X3dVec e;
    } const edges[3] = { { 0, 1, E0 }, { 0, 2, E1 }, { 1, 2, sub(E1, E0) } };
    for (Edge const& edge : edges) {
        bool const fi = flags & (1 << edge.i), fj = flags & (1 << edge.j);
        if (!fi && !fj)
            continue;
        float const ai = a[edge.i], aj = a[edge.j];
        X3dVec const& Di = D[edge.i];
        float const e = aj - ai;
        // On the edge, the point Di + t e gives q(t) = q_i + 2 c1 t + c2 t². Only c2 < 0 gives an
        // inner maximum, at t = -c1 / c2, and that maximum reaches the cone when c1² >= c2 q_i.
        float const c2 = e * e - cs * dot(edge.e, edge.e);
        if (!(c2 < 0.0f))
            continue;
        float const c1 = ai * e - cs * dot(Di, edge.e);
        // With corner i behind, q_i is computed here. c1 <= -c2 keeps t <= 1, and ai c2 <= e c1
        // keeps the axial distance at t non-negative; with only i in front, that axial test takes
        // the place of t <= 1.
        if (!fi) {
            if (c1 <= -c2 && ai * c2 <= e * c1) {
                float const qi = ai * ai - cs * dot(Di, Di);
                if (c1 * c1 >= c2 * qi)
                    return 1;
            }
        } else if (!fj) {
            if (c1 >= 0.0f && ai * c2 <= e * c1 && c1 * c1 >= q[edge.i] * c2)
                return 1;
        } else if (c1 >= 0.0f && c1 <= -c2 && c1 * c1 >= q[edge.i] * c2) {
            return 1;
        }
    }
    // The face, when any corner is in front.
    if (flags == 0)
        return 0;
    X3dVec const N = cross(E0, E1);
    float const nA = dot(N, axis);
    float const nD = dot(D[0], N);
    // U / nA runs from corner 0 to where the axis line meets the plane. Written as s E0 + t E1, it
    // gives w0 = -nA t |N|² and w1 = nA s |N|². The tests therefore ask s >= 0, t >= 0 and s + t
    // <= 1, reversed when nA < 0.
    X3dVec const U = { nD * axis.x - nA * D[0].x, nD * axis.y - nA * D[0].y, nD * axis.z - nA * D[0].z };
    X3dVec const W = cross(N, U);
    float const w0 = dot(W, E0);
    if (nA >= 0.0f) {
        if (w0 <= 0.0f) {
            float const w1 = dot(W, E1);
            if (w1 >= 0.0f && w1 - w0 <= nA * dot(N, N))
                return 1;
        }
    } else if (w0 >= 0.0f) {
        float const w1 = dot(W, E1);
        if (w1 <= 0.0f && w1 - w0 >= nA * dot(N, N))
            return 1;
    }
    return 0;
}

int32_t x3d_segment_triangle(X3dVec const* corners, X3dVec const* segment, int32_t k)
{
    Plane const plane = plane_of(corners);
    float const s0 = plane.d + dot(plane.n, segment[0]);
    float const s1 = plane.d + dot(plane.n, segment[1]);
    // A product of 0 or more, meaning both ends on one side or one end on the plane, counts as no
    // crossing.
    if (s0 * s1 >= 0.0f)
        return 0;
    X3dVec const dir = guarded_normalised(sub(segment[1], segment[0]));
    float const num = plane.d + dot(plane.n, segment[0]);
    float const den = dot(plane.n, dir);
    X3dVec const p = den == 0.0f ? segment[0] : along(segment[0], dir, -num / den);
    return x3d_point_in_polygon(p, corners, k);
}

void x3d_line_plane_intersection(X3dVec& out, X3dVec const& n, X3dVec const* line, float d)
{
    X3dVec const dir = guarded_normalised(sub(line[1], line[0]));
    float const num = dot(n, line[0]) + d;
    float const den = dot(n, dir);
    out = den == 0.0f ? line[0] : along(line[0], dir, -num / den);
}

void x3d_segment_point(X3dVec& out, X3dVec const& a, X3dVec const& b, X3dVec const& p)
{
    // The distance t from a along the unit direction a -> b, clamped to the
    // segment.
    X3dVec const to_p = sub(p, a);
    X3dVec const dir = guarded_normalised(sub(b, a));
    float const length = std::sqrt(dot(sub(b, a), sub(b, a)));
    if (static_cast<double>(length) < 1e-8) {
        out = a;
        return;
    }
    // Example with a = (0,0,0) and b = (2,0,0): p = (1,3,0) gives t = 1 and so (1,0,0); p =
    // (5,1,0) gives t = 5 >= 2 and so b.
    float const t = dot(dir, to_p);
    if (t <= 0.0f)
        out = a;
    else if (length <= t)
        out = b;
    else
        out = along(a, dir, t);
}

int32_t x3d_sphere_triangle(X3dVec const* corners, X3dVec const& centre, int32_t k, float r)
{
    Plane const plane = plane_of(corners);
    float const distance = plane.d + dot(plane.n, centre);
    // Only a centre strictly nearer than r to the plane goes on. A foot inside the polygon is a
    // hit without any edge test.
    if (!(std::fabs(distance) < r))
        return 0;
    X3dVec const foot
        = { centre.x - plane.n.x * distance, centre.y - plane.n.y * distance, centre.z - plane.n.z * distance };
    if (x3d_point_in_polygon(foot, corners, k))
        return 1;
    return x3d_sphere_polygon_edges(centre, corners, k, r);
}

int32_t x3d_sphere_polygon_edges(X3dVec const& centre, X3dVec const* corners, int32_t k, float r)
{
    // Includes the closing edge from corner k - 1 back to corner 0; a distance of exactly r is no
    // hit.
    for (int32_t i = 0; i < k; ++i) {
        X3dVec q;
        x3d_segment_point(q, corners[i], corners[(i + 1) % k], centre);
        X3dVec const d = sub(centre, q);
        if (std::sqrt(dot(d, d)) < r)
            return 1;
    }
    return 0;
}

int32_t x3d_unsupported_stub(X3dVec const&, X3dVec&)
{
    return 0;
}
