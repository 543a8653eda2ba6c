// The modelview stack, the projection builders and the look-at, in 16.16.
#include <cstring>

#include "render/fixed.h"
#include "render/matrix.h"
#include "render/swr.h"
#include "render/swr_state.h"

using namespace swr;

namespace {

// x * 2^16 / d, 64-bit and truncated toward zero, low 32 bits kept.
int32_t scaled_div(int32_t x, int32_t d)
{
    // Divides in 64 bits, truncating toward zero, so a 16.16 x over a 16.16 d gives a 16.16
    // quotient; e.g. x = 1.0 (65536), d = 2.0 (131072): 65536 * 65536 / 131072 = 32768 = 0.5.
    // Every builder returns early on a zero divisor before calling it.
    return low32((int64_t { x } * 65536) / d);
}

struct Vec3 {
    int32_t x, y, z;
};

// Each component is a 64-bit difference of two products shifted down by 16, so 16.16 inputs give a
// 16.16 result; e.g. (1.0, 0, 0) x (0, 1.0, 0): z = 65536 * 65536 >> 16 = 65536, giving (0, 0,
// 1.0).
Vec3 cross(Vec3 a, Vec3 b)
{
    return { low32(wide_diff(wide(a.y, b.z), wide(a.z, b.y)) >> 16),
             low32(wide_diff(wide(a.z, b.x), wide(a.x, b.z)) >> 16),
             low32(wide_diff(wide(a.x, b.y), wide(a.y, b.x)) >> 16) };
}

// The squared length is summed in 64 bits and brought back to 16.16 before its reciprocal square
// root scales each component; e.g. (2.0, 0, 0): 2^34 >> 16 = 4.0, so the factor is about 0.5 and x
// becomes 1.0. A zero vector stays zero, since fx_mul by 0 is 0.
Vec3 normalised(Vec3 v)
{
    int64_t length2 = wide(v.x, v.x);
    length2 = wide_sum(length2, wide(v.y, v.y));
    length2 = wide_sum(length2, wide(v.z, v.z));
    // num_fx_rsqrt reads its argument as unsigned 16.16, so the low 32 bits of the square cover
    // lengths below 256.0.
    int32_t const a = num_fx_rsqrt(low32(length2 >> 16));
    return { fx_mul(v.x, a), fx_mul(v.y, a), fx_mul(v.z, a) };
}

} // namespace

void swr_matrix_identity(int32_t* m)
{
    std::memset(m, 0, 16 * sizeof(int32_t));
    m[0] = m[5] = m[10] = m[15] = fx_one;
}

// The sums go into a local array that is copied out only at the end, which is what lets p alias a
// or b: writing into p directly would change entries of a or b still to be read.
void swr_matrix_multiply(int32_t* p, int32_t const* a, int32_t const* b)
{
    int32_t out[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum = wide_sum(sum, wide(a[4 * r + k], b[4 * k + c]));
            out[4 * r + c] = low32(sum >> 16);
        }
    }
    std::memcpy(p, out, sizeof out);
}

// Returning on a zero extent leaves m untouched and keeps every division away from 0. 2.0 carries
// 16 extra bits, so dividing it by a 16.16 extent gives 16.16; e.g. l = 0, r = 2.0: m[0] = 2^33 /
// 131072 = 1.0 and m[3] = -2.0 / 2.0 = -1.0.
void swr_ortho_matrix(int32_t* m, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f)
{
    int32_t const width = wrap_sub(r, l), height = wrap_sub(t, b), depth = wrap_sub(f, n);
    if (width == 0 || height == 0 || depth == 0)
        return;
    std::memset(m, 0, 16 * sizeof(int32_t));
    int64_t const two = int64_t { 1 } << 33; // 2.0 in 16.16, times 2^16
    m[0] = low32(two / width);
    m[3] = scaled_div(wrap_neg(wrap_add(r, l)), width);
    m[5] = low32(two / height);
    m[7] = scaled_div(wrap_neg(wrap_add(t, b)), height);
    m[10] = low32(-two / depth);
    m[11] = scaled_div(wrap_neg(wrap_add(f, n)), depth);
    m[15] = fx_one;
}

void swr_frustum_matrix(int32_t* m, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f)
{
    int32_t const width = wrap_sub(r, l), height = wrap_sub(t, b), depth = wrap_sub(f, n);
    if (width == 0 || height == 0 || depth == 0)
        return;
    std::memset(m, 0, 16 * sizeof(int32_t));
    // Row 3 is (0, 0, -1, 0), so w comes out as -z; 2n wraps on overflow like the other sums.
    int32_t const two_n = wrap_mul(2, n);
    m[0] = scaled_div(two_n, width);
    m[2] = scaled_div(wrap_add(r, l), width);
    m[5] = scaled_div(two_n, height);
    m[6] = scaled_div(wrap_add(t, b), height);
    m[10] = scaled_div(wrap_neg(wrap_add(f, n)), depth);
    // 2f * n in 16.16, the numerator of the depth translation.
    int32_t const p = fx_mul(wrap_mul(2, f), n);
    m[11] = scaled_div(wrap_neg(p), depth);
    m[14] = -fx_one;
    m[15] = 0;
}

void swr_perspective_matrix(int32_t* m, int32_t fovy, int32_t aspect, int32_t n, int32_t f)
{
    // fovy is halved as a 16.16 value before the conversion to radians; e.g. 90.0: half = 45.0
    // (2949120), times 1143 >> 16 = 51435, about 0.785, where sine equals cosine and cot comes out
    // near 1.0.
    int32_t const half = fovy / 2;
    int32_t const angle = fx_mul(half, 1143); // degrees to radians: pi/180 ~ 1143/65536
    int32_t const s = num_fx_sin(angle);
    swr_matrix_identity(m);
    int32_t const depth = wrap_sub(f, n);
    if (depth == 0 || s == 0 || aspect == 0)
        return;
    int32_t const cot = scaled_div(num_fx_cos(angle), s);
    m[0] = scaled_div(cot, aspect);
    m[5] = cot;
    m[10] = scaled_div(wrap_neg(wrap_add(f, n)), depth);
    int32_t const q = fx_mul(wrap_mul(-2, n), f);
    m[11] = scaled_div(q, depth);
    m[14] = -fx_one;
    m[15] = 0;
}

void swr_load_identity()
{
    swr_matrix_identity(g_swr.top());
}

// The top is copied into the next level before the level rises, so the new top starts equal to the
// old one.
void swr_push_matrix()
{
    // The stack has 16 levels; a push past the top is ignored.
    if (g_swr.level + 1 >= matrix_stack_depth)
        return;
    std::memcpy(g_swr.modelview[g_swr.level + 1], g_swr.top(), 16 * sizeof(int32_t));
    ++g_swr.level;
}

void swr_pop_matrix()
{
    if (g_swr.level > 0)
        --g_swr.level;
}

// The transpose turns the caller's column-major floats into row-major 16.16; b is multiplied on
// the right, so it acts on vertices before the matrix already on top.
void swr_mult_matrix(float const* m)
{
    int32_t b[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            b[4 * r + c] = to_16_16(m[4 * c + r]); // the caller's is column-major
    }
    swr_matrix_multiply(g_swr.top(), g_swr.top(), b);
}

// The integer bounds become 16.16 by a wrapping product, so bounds beyond 32767 in size wrap.
void swr_ortho(int32_t l, int32_t r, int32_t b, int32_t t, float n, float f)
{
    swr_ortho_matrix(g_swr.projection, wrap_mul(l, fx_one), wrap_mul(r, fx_one), wrap_mul(b, fx_one),
                     wrap_mul(t, fx_one), to_16_16(n), to_16_16(f));
}

void swr_frustum(float l, float r, float b, float t, float n, float f)
{
    swr_frustum_matrix(g_swr.projection, to_16_16(l), to_16_16(r), to_16_16(b), to_16_16(t), to_16_16(n), to_16_16(f));
}

void swr_perspective(float fovy_degrees, float aspect, float n, float f)
{
    swr_perspective_matrix(g_swr.projection, to_16_16(fovy_degrees), to_16_16(aspect), to_16_16(n), to_16_16(f));
}

// side = forward x up and upward = side x forward give the rows of the rotation; forward is
// negated so the view looks down -z, and the translation by -eye applied first puts the eye at the
// origin. An up parallel to forward gives a zero side.
void swr_look_at(float ex, float ey, float ez, float cx, float cy, float cz, float ux, float uy, float uz)
{
    Vec3 const eye { to_16_16(ex), to_16_16(ey), to_16_16(ez) };
    Vec3 const centre { to_16_16(cx), to_16_16(cy), to_16_16(cz) };
    Vec3 const up { to_16_16(ux), to_16_16(uy), to_16_16(uz) };
    Vec3 const forward
        = normalised({ wrap_sub(centre.x, eye.x), wrap_sub(centre.y, eye.y), wrap_sub(centre.z, eye.z) });
    Vec3 const side = normalised(cross(forward, up));
    Vec3 const upward = cross(side, forward); // not normalised again
    int32_t const rotation[16] = { side.x,
                                   side.y,
                                   side.z,
                                   0, //
                                   upward.x,
                                   upward.y,
                                   upward.z,
                                   0, //
                                   wrap_neg(forward.x),
                                   wrap_neg(forward.y),
                                   wrap_neg(forward.z),
                                   0, //
                                   0,
                                   0,
                                   0,
                                   fx_one };
    int32_t translation[16];
    swr_matrix_identity(translation);
    translation[3] = wrap_neg(eye.x);
    translation[7] = wrap_neg(eye.y);
    translation[11] = wrap_neg(eye.z);
    // Replaces the top matrix; the previous one is not read.
    swr_matrix_multiply(g_swr.top(), rotation, translation);
}
