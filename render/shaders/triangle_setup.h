// The records of one triangle: its exact edge walks and the plane gradients
// of its interpolants. They live on the stack of one triangle call.
#pragma once

#include <cstdint>
#include <utility>

namespace swr {

// Interpolant slots, whatever a variant uses of them:
//   affine path:      0 z, 1.. the varyings
//   perspective path: 0 1/w, 1 z, 2.. each varying times 1/w
constexpr int max_slots = 10;

// The exact walk of one edge down the pixel rows.
struct EdgeStep {
    int32_t x;           // first column on or right of the edge on `row`
    int32_t x_step;      // floor of the slope, whole pixels per row
    int32_t error_step;  // the remainder that goes with x_step
    int32_t denominator; // 16 * dy, dy the edge's height in 28.4
    int32_t error;       // running remainder, in [0, denominator)
    int32_t row;
    int32_t rows_left;
};

struct PlaneGradients {
    int32_t d_dx[max_slots]; // per pixel to the right
    int32_t d_dy[max_slots]; // per pixel down
};

struct TriangleEdge : EdgeStep {
    int32_t value[max_slots];      // the interpolants at pixel (x, row)
    int32_t value_step[max_slots]; // added per row, plus d_dx on a carry
    PlaneGradients const* gradients;
};

// Which slots variant V reads and steps on one path.
template<typename V, bool Perspective>
struct SlotLayout {
    static constexpr int varyings = V::num_varyings;
    static constexpr bool has_inverse_w = Perspective && varyings > 0;
    static constexpr int z_slot = Perspective ? 1 : 0;
    static constexpr int first_varying = Perspective ? 2 : 1;
    static constexpr bool uses(int s)
    {
        return (s == 0 && has_inverse_w) || (s == z_slot && V::depth_tested)
            || (s >= first_varying && s < first_varying + varyings);
    }
    static constexpr bool any = has_inverse_w || V::depth_tested || varyings > 0;
};

template<typename Layout, typename F, int... S>
inline void for_each_slot(F&& f, std::integer_sequence<int, S...>)
{
    ((Layout::uses(S) ? f(S) : void()), ...);
}

// Calls f(s) for every slot the layout uses; the choice is made at compile time.
template<typename Layout, typename F>
inline void for_each_slot(F&& f)
{
    for_each_slot<Layout>(f, std::make_integer_sequence<int, max_slots> {});
}

template<typename F, int... I>
inline void unrolled(F&& f, std::integer_sequence<int, I...>)
{
    (f(I), ...);
}

// f(0) ... f(N - 1), written out: the per-pixel steps of the varyings stay
// in registers instead of a loop over an array in memory.
template<int N, typename F>
inline void unrolled(F&& f)
{
    unrolled(f, std::make_integer_sequence<int, N> {});
}

} // namespace swr
