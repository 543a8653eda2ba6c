// Float32 vectors of the collision code: every operation rounded to float32
// in the order written, a dot product summed x, y, then z. The two
// thresholds of the guarded forms are compared in double.
#pragma once

#include <cmath>

struct X3dVec {
    float x, y, z;
};

namespace x3d {

inline X3dVec sub(X3dVec const& a, X3dVec const& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

inline X3dVec add(X3dVec const& a, X3dVec const& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

// p + v t, per component.
inline X3dVec along(X3dVec const& p, X3dVec const& v, float t)
{
    return { p.x + v.x * t, p.y + v.y * t, p.z + v.z * t };
}

inline float dot(X3dVec const& a, X3dVec const& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

inline X3dVec cross(X3dVec const& a, X3dVec const& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// 0 for a vector whose squared length is 1e-7 or less.
inline float guarded_length(X3dVec const& v)
{
    float const s = dot(v, v);
    return static_cast<double>(s) > 1e-7 ? std::sqrt(s) : 0.0f;
}

// A vector that short is used as it is.
inline X3dVec guarded_normalised(X3dVec v)
{
    float const s = dot(v, v);
    if (static_cast<double>(s) > 1e-7) {
        float const l = std::sqrt(s);
        if (l != 0.0f)
            v = { v.x / l, v.y / l, v.z / l };
    }
    return v;
}

} // namespace x3d
