// The geometric primitives of the collision queries: box, sphere, ray, cone
// and segment against one triangle or polygon, and the small tests they
// share. Every function works on float32 vectors of one common space, rounds
// every operation to float32 in the order written, and keeps no state.
#pragma once

#include <cstdint>

#include "scene3d/vec3.h"

// Side of a sphere against a plane (normal n through P): 1 cut, 2 in front,
// 0 behind; the signed distance of the centre goes to distance.
int32_t x3d_sphere_plane_side(X3dVec const& centre, X3dVec const& n, X3dVec const& p, float r, float& distance);
// Point P in the frame of a box centred at the origin with half sizes h:
// 1 when a sphere of squared radius r2 around P touches the box.
int32_t x3d_sphere_box_overlap(X3dVec const& p, float r2, float hx, float hy, float hz);
// 1 when P lies in the polygon (or over it) by the angle sum of its corners.
int32_t x3d_point_in_polygon(X3dVec const& p, X3dVec const* corners, int32_t k);
// Separating axes of a box (centre, three half-axis vectors) and a triangle.
int32_t x3d_box_triangle_overlap(X3dVec const& centre, X3dVec const& b0, X3dVec const& b1, X3dVec const& b2,
                                 X3dVec const& v0, X3dVec const& v1, X3dVec const& v2);
// The parameter along Q - O where the ray from O through Q meets the
// triangle (negative behind O), or 0 for none.
float x3d_ray_triangle(X3dVec const* triangle, X3dVec const& o, X3dVec const& q);
// 1 when the triangle meets the single-sided infinite cone with unit axis,
// apex and cosine of the half-angle.
int32_t x3d_cone_triangle(X3dVec const& axis, X3dVec const& apex, float cosine, X3dVec const* triangle);
// 1 when the segment crosses the polygon's plane inside the polygon.
int32_t x3d_segment_triangle(X3dVec const* corners, X3dVec const* segment, int32_t k);
// Where the line through line[0], line[1] meets the plane n.x + d = 0.
void x3d_line_plane_intersection(X3dVec& out, X3dVec const& n, X3dVec const* line, float d);
// The point of segment a-b closest to p.
void x3d_segment_point(X3dVec& out, X3dVec const& a, X3dVec const& b, X3dVec const& p);
// 1 when the sphere touches the polygon of k corners.
int32_t x3d_sphere_triangle(X3dVec const* corners, X3dVec const& centre, int32_t k, float r);
// 1 when an edge of the polygon passes closer than r to the centre.
int32_t x3d_sphere_polygon_edges(X3dVec const& centre, X3dVec const* corners, int32_t k, float r);
// Projection to the screen and back are not supported: 0, nothing written.
int32_t x3d_unsupported_stub(X3dVec const& query, X3dVec& out);
