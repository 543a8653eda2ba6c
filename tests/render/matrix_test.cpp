// Matrix stack, projection builders and look-at, to the last bit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "render/matrix.h"
#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using Matrix = std::array<int32_t, 16>;

// Copies the current top of the global matrix stack into a 16-element array so that whole matrices
// can be compared with EXPECT_EQ.
Matrix top()
{
    Matrix m;
    std::memcpy(m.data(), g_swr.top(), sizeof m);
    return m;
}

Matrix projection()
{
    Matrix m;
    std::memcpy(m.data(), g_swr.projection, sizeof m);
    return m;
}

constexpr Matrix identity_16_16 = { 65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536 };

// g_swr is global state shared by every test, so each test starts and ends at level 0 with an
// identity top.
class SwrMatrixStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        while (g_swr.level > 0)
            swr_pop_matrix();
        swr_load_identity();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(SwrMatrixStack, OrthoOfThe2DView)
{
    // Elements truncate toward zero: 2 / 320 = 0.00625 is 409.6 in 16.16, stored as 409, and 2 /
    // (0 - 240) gives -546. The matrix is row-major, so the translations -1 and +1 sit in elements
    // 3 and 7.
    swr_ortho(0, 320, 240, 0, -1.0f, 1.0f);
    Matrix const expected = { 409, 0, 0, -65536, 0, -546, 0, 65536, 0, 0, -65536, 0, 0, 0, 0, 65536 };
    EXPECT_EQ(projection(), expected);
}

TEST_F(SwrMatrixStack, Perspective)
{
    swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    // cot(30 degrees) = 1.7320 gives 113511, and divided by the aspect 4/3 it gives 85133. The
    // terms -(100 + 1) / 99 and -2 * 100 / 99 truncate to -66859 and -132395.
    Matrix const expected = { 85133, 0, 0, 0, 0, 113511, 0, 0, 0, 0, -66859, -132395, 0, 0, -65536, 0 };
    EXPECT_EQ(projection(), expected);
}

TEST_F(SwrMatrixStack, PerspectiveWithoutExtentIsIdentity)
{
    // Equal near and far, a zero aspect and a zero field of view each reset the projection to
    // identity. The ortho call before each one makes that reset visible.
    for (auto const& args : { std::array<float, 4> { 60, 1, 5, 5 }, { 60, 0, 1, 100 }, { 0, 1, 1, 100 } }) {
        swr_ortho(0, 320, 240, 0, -1, 1);
        swr_perspective(args[0], args[1], args[2], args[3]);
        EXPECT_EQ(projection(), identity_16_16);
    }
}

TEST_F(SwrMatrixStack, FrustumWorkedByHand)
{
    // (-1, 1, -1, 1, 1, 10): 2n / (r - l) = 1; -(f + n) / (f - n) = -11/9;
    // -2fn / (f - n) = -20/9, each truncated toward zero in 16.16.
    swr_frustum(-1, 1, -1, 1, 1, 10);
    Matrix const expected = { 65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, -80099, -145635, 0, 0, -65536, 0 };
    EXPECT_EQ(projection(), expected);
}

TEST_F(SwrMatrixStack, EqualBoundsLeaveTheProjection)
{
    // Unlike perspective, ortho and frustum with a zero extent leave the projection exactly as it
    // was.
    swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    Matrix const before = projection();
    swr_ortho(5, 5, 240, 0, -1, 1);
    swr_ortho(0, 320, 7, 7, -1, 1);
    swr_ortho(0, 320, 240, 0, 1, 1);
    swr_frustum(1, 1, -1, 1, 1, 10);
    swr_frustum(-1, 1, 2, 2, 1, 10);
    swr_frustum(-1, 1, -1, 1, 3, 3);
    EXPECT_EQ(projection(), before);
}

TEST_F(SwrMatrixStack, LookAtFromZ5)
{
    // The expected matrix keeps no trace of this scale and translation, so look-at replaces the
    // top rather than multiplying it. The distance 5 goes through the 1/5 of 13106: 5 * 13106 =
    // 65530 on the z diagonal, and -5 * 65530 = -327650 as the z translation.
    swr_mult_matrix(std::array<float, 16> { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1 }.data());
    swr_look_at(0, 0, 5, 0, 0, 0, 0, 1, 0);
    Matrix const expected = { 65535, 0, 0, 0, 0, 65529, 0, 0, 0, 0, 65530, -327650, 0, 0, 0, 65536 };
    EXPECT_EQ(top(), expected);
}

TEST_F(SwrMatrixStack, LookAtWithEyeOnCentre)
{
    // With the eye on the centre the view direction is zero, and only the last element stays
    // 65536.
    swr_look_at(1, 2, 3, 1, 2, 3, 0, 1, 0);
    Matrix expected {};
    expected[15] = 65536;
    EXPECT_EQ(top(), expected);
}

TEST_F(SwrMatrixStack, MultiplyColumnMajorFloats)
{
    float const identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    swr_mult_matrix(identity);
    EXPECT_EQ(top(), identity_16_16);
    // A translation by (1, -2, 0.5) sits in elements 12..14 of the floats and
    // in column 3 of the row-major matrix.
    float const translate[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 0.5f, 1 };
    swr_mult_matrix(translate);
    Matrix const expected = { 65536, 0, 0, 65536, 0, 65536, 0, -131072, 0, 0, 65536, 32768, 0, 0, 0, 65536 };
    EXPECT_EQ(top(), expected);
}

TEST_F(SwrMatrixStack, PushPopAndBounds)
{
    float const scale[16] = { 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1 };
    // Popping at level 0 is a no-op.
    swr_pop_matrix(); // at the bottom: nothing changes
    EXPECT_EQ(g_swr.level, 0);
    swr_push_matrix();
    swr_mult_matrix(scale);
    EXPECT_EQ(top()[0], 3 * 65536);
    swr_pop_matrix();
    EXPECT_EQ(top(), identity_16_16);

    // Fifteen pushes reach the top level; further pushes are ignored and
    // leave the stack and the memory behind it alone.
    for (int i = 0; i < 40; ++i)
        swr_push_matrix();
    // Levels run from 0 to 15, so the stack holds sixteen matrices.
    EXPECT_EQ(g_swr.level, 15);
    swr_mult_matrix(scale);
    Matrix const top_level = top();
    swr_push_matrix();
    EXPECT_EQ(g_swr.level, 15);
    EXPECT_EQ(top(), top_level);
    swr_pop_matrix();
    // The ignored push left the level at 15, so this pop goes to level 14. That level still holds
    // the identity pushed earlier.
    EXPECT_EQ(top(), identity_16_16);
}

TEST_F(SwrMatrixStack, ProductKeepsLow32BitsOfTheShiftedSum)
{
    Matrix a {}, b {}, p {};
    a[0] = 0x40000000; // 16384.0
    b[0] = 0x40000000;
    swr_matrix_multiply(p.data(), a.data(), b.data());
    EXPECT_EQ(p[0], 0); // 2^60 >> 16 = 2^44: nothing in the low 32 bits
    a[0] = 3 * 65536;
    b[0] = -65536 / 2;
    swr_matrix_multiply(p.data(), a.data(), b.data());
    // 3.0 * -0.5 = -1.5, that is, (196608 * -32768) >> 16 = -98304.
    EXPECT_EQ(p[0], -98304);
}

} // namespace
