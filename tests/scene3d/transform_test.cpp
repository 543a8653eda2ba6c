// The transform stack: composition order, rotations, level operations,
// the rigid inverse, the scene start and the camera.
#include "scene_fixture.h"

#include <array>
#include <cmath>
#include <cstring>

#include "render/swr.h"
#include "render/swr_state.h"

namespace {

using Transforms = SceneTest;
using P3 = std::array<float, 3>;

// Where the current level puts the point p.
P3 placed(Halcyon3D* scene, P3 p)
{
    // compose_transform runs first because a level stays marked for composition after its entries
    // change. Its matrix holds the composed result only after this call.
    scene->compose_transform();
    x3d_transform_point(scene->current_level().matrix, p.data());
    return p;
}

void expect_near(P3 const& got, P3 const& want, char const* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " component " << i;
}

std::array<float, 16> matrix_of(Halcyon3D* scene)
{
    // The matrix is copied out so that it can be compared with == and kept across later calls that
    // change the level.
    scene->compose_transform();
    std::array<float, 16> m;
    std::memcpy(m.data(), scene->current_level().matrix, sizeof(float) * 16);
    return m;
}

constexpr std::array<float, 16> identity = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

TEST_F(Transforms, ALevelWithoutEntriesComposesToItsParent)
{
    scene->set_translation(1, 2, 3);
    scene->push_level();
    // parent points into level 0's storage. Level 1 has no entries of its own, so its matrix must
    // match level 0's byte for byte, even after a unit scale.
    auto const parent = scene->levels[0].matrix;
    EXPECT_EQ(std::memcmp(matrix_of(scene).data(), parent, sizeof(float) * 16), 0);
    scene->set_scale(1, 1, 1);
    EXPECT_EQ(std::memcmp(matrix_of(scene).data(), parent, sizeof(float) * 16), 0);
}

TEST_F(Transforms, AxisRotationsTurnByTheSignOfTheirAxis)
{
    // An axis along one coordinate turns by the sign of that coordinate, not by its length. 90
    // about (0, -3, 0), -90 about (0, 1, 0) and 90 about (0, -1, 0) must all give one matrix.
    scene->add_rotation(90, 0, -3, 0);
    auto const a = matrix_of(scene);
    scene->reset_level0();
    scene->add_rotation(-90, 0, 1, 0);
    auto const b = matrix_of(scene);
    scene->reset_level0();
    scene->add_rotation(90, 0, -1, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, matrix_of(scene));
    // -90 degrees about y takes x to +z.
    scene->reset_level0();
    scene->add_rotation(90, 0, -3, 0);
    expect_near(placed(scene, { 1, 0, 0 }), { 0, 0, 1 }, "x about -y");
    // The three single-axis matrices against the right-hand rule.
    struct Case {
        // Each case turns from by 90 degrees about axis and expects to. The last case checks that
        // a negated, unnormalised z axis takes x to -y.
        P3 axis, from, to;
    } const cases[] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, -2 }, { 1, 0, 0 }, { 0, -1, 0 } },
    };
    for (Case const& c : cases) {
        scene->reset_level0();
        scene->add_rotation(90, c.axis[0], c.axis[1], c.axis[2]);
        expect_near(placed(scene, c.from), c.to, "single axis");
    }
}

TEST_F(Transforms, AGeneralAxisIsNormalisedAndAShortOneChangesNothing)
{
    scene->add_rotation(30, 1, 1, 0);
    P3 const got = placed(scene, { 0, 0, 1 });
    // Rodrigues in double about (1, 1, 0)/sqrt(2): z turns towards (1, -1).
    double const a = 30 * M_PI / 180, k = 1 / std::sqrt(2.0);
    // v cos a + (k x v) sin a + k (k.v)(1 - cos a), v = (0, 0, 1), k.v = 0.
    P3 const want = { static_cast<float>(k * std::sin(a)), static_cast<float>(-k * std::sin(a)),
                      static_cast<float>(std::cos(a)) };
    expect_near(got, want, "(1, 1, 0)");
    // The zero axis and an axis of length about 7e-5 both leave the identity, so a too-short axis
    // adds no rotation at all.
    for (P3 axis : { P3 { 0, 0, 0 }, P3 { 0.00005f, 0.00005f, 0 } }) {
        scene->reset_level0();
        scene->add_rotation(30, axis[0], axis[1], axis[2]);
        EXPECT_EQ(matrix_of(scene), identity);
    }
}

TEST_F(Transforms, ScaleFirstThenRotationsInTheOrderAddedThenTheTranslation)
{
    scene->set_translation(1, 0, 0);
    scene->add_rotation(90, 0, 0, 1);
    // (1, 0, 0) is turned by z to (0, 1, 0), then the translation adds (1, 0, 0), giving (1, 1,
    // 0).
    expect_near(placed(scene, { 1, 0, 0 }), { 1, 1, 0 }, "rotated, then moved");

    // Rotations added before and after a draw: each applied once.
    scene->reset_level0();
    scene->set_translation(0, 0, 5);
    scene->add_rotation(90, 0, 0, 1);
    // Composing between the two rotations must not bake the first one into the level. Otherwise
    // the next composition would apply it twice and differ from the unsplit sequence.
    scene->compose_transform();
    scene->add_rotation(90, 1, 0, 0);
    auto const split = matrix_of(scene);
    scene->reset_level0();
    scene->set_translation(0, 0, 5);
    scene->add_rotation(90, 0, 0, 1);
    scene->add_rotation(90, 1, 0, 0);
    EXPECT_EQ(split, matrix_of(scene));
    // First rotation (z) takes x to y, the second (x) takes y to z.
    expect_near(placed(scene, { 1, 0, 0 }), { 0, 0, 6 }, "two rotations");

    scene->reset_level0();
    scene->set_scale(2, 3, 4);
    scene->add_rotation(90, 0, 0, 1);
    // (1, 1, 1) is scaled to (2, 3, 4), then 90 about z sends (x, y) to (-y, x), giving (-3, 2,
    // 4).
    expect_near(placed(scene, { 1, 1, 1 }), { -3, 2, 4 }, "scaled before the rotation");
}

TEST_F(Transforms, TranslationDropsRotationsAndKeepsTheScaleAndTheOtherWayRound)
{
    scene->add_rotation(90, 0, 0, 1);
    // set_translation empties the rotation list, so the earlier 90 about z is gone and (1, 0, 0)
    // is only moved to (2, 0, 0).
    scene->set_translation(1, 0, 0);
    EXPECT_EQ(scene->current_level().rotation_count, 0);
    expect_near(placed(scene, { 1, 0, 0 }), { 2, 0, 0 }, "rotation dropped");
    // Scale first, then the translation: (1, 0, 0) becomes (2, 0, 0), then (3, 0, 0). The new
    // translation (0, 1, 0) keeps that scale, giving (2, 1, 0).
    scene->set_scale(2, 2, 2);
    expect_near(placed(scene, { 1, 0, 0 }), { 3, 0, 0 }, "scale keeps the translation");
    scene->set_translation(0, 1, 0);
    expect_near(placed(scene, { 1, 0, 0 }), { 2, 1, 0 }, "translation keeps the scale");
}

TEST_F(Transforms, LevelsPushOntoTheirParentAndPopBackToIt)
{
    scene->push_level();
    scene->set_translation(1, 0, 0);
    scene->push_level();
    scene->set_translation(0, 2, 0);
    // Level 2's translation composes on top of level 1's, so the origin lands at (1, 2, 0).
    expect_near(placed(scene, { 0, 0, 0 }), { 1, 2, 0 }, "two levels");
    scene->pop_level();
    EXPECT_EQ(scene->level, 1);
    expect_near(placed(scene, { 0, 0, 0 }), { 1, 0, 0 }, "back on level 1");
    scene->pop_level();
    // This pop is made at level 0: the level stays 0 and its matrix is the identity.
    scene->pop_level();
    EXPECT_EQ(scene->level, 0);
    EXPECT_EQ(matrix_of(scene), identity) << "a pop at level 0 resets it";
}

TEST_F(Transforms, APushOnTheSixteenthLevelStaysThere)
{
    // Fifteen pushes reach level 15, the last of sixteen. The next push is ignored, so the
    // translation set on level 15 still holds.
    for (int i = 0; i < 15; ++i)
        scene->push_level();
    EXPECT_EQ(scene->level, 15);
    scene->set_translation(0, 0, 3);
    scene->push_level();
    EXPECT_EQ(scene->level, 15);
    expect_near(placed(scene, { 0, 0, 0 }), { 0, 0, 3 }, "level 15 unchanged");
}

TEST_F(Transforms, SeventeenthRotationOrMatrixOnALevelIsDropped)
{
    // shift carries its translation in elements 12 to 14, here (1, 0, 0). Sixteen kept copies move
    // the origin to (16, 0, 0), and the seventeenth add is dropped.
    float const shift[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1 };
    for (int i = 0; i < 17; ++i)
        scene->add_matrix(shift);
    EXPECT_EQ(scene->current_level().matrix_count, 16);
    expect_near(placed(scene, { 0, 0, 0 }), { 16, 0, 0 }, "sixteen shifts");
    for (int i = 0; i < 17; ++i)
        scene->add_rotation(10, 0, 1, 0);
    EXPECT_EQ(scene->current_level().rotation_count, 16);
    EXPECT_EQ(scene->current_level().valid, 0) << "still marked for composition";
}

TEST_F(Transforms, ExtraMatricesApplyTheLastAddedFirstAfterTheTranslation)
{
    // E0 scales x by 2, E1 moves by (1, 0, 0): Parent x E0 x E1 x T.
    float const e0[16] = { 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    float const e1[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1 };
    scene->add_matrix(e0);
    scene->add_matrix(e1);
    scene->current_level().translation[0] = 3; // set without dropping the matrices
    expect_near(placed(scene, { 0, 0, 0 }), { 8, 0, 0 }, "((0 + 3) + 1) * 2");
}

TEST_F(Transforms, TheRigidInverseTakesAPointBack)
{
    scene->set_translation(3, -2, 7);
    scene->add_rotation(37, 1, 2, 3);
    scene->add_rotation(-80, 0, 1, 0);
    auto m = matrix_of(scene);
    P3 p = { 0.5f, -4, 9 };
    x3d_transform_point(m.data(), p.data());
    // The translation and two rotations about different axes form a rigid matrix. Its inverse must
    // take the transformed point back to within 1e-5.
    x3d_invert_rigid_matrix(m.data());
    x3d_transform_point(m.data(), p.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], (P3 { 0.5f, -4, 9 })[i], 1e-5f) << i;
    // Elements 3, 7, 11 and 15 are the column an affine matrix keeps as 0, 0, 0, 1, and the
    // inverse must keep it too.
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(Transforms, CameraReturnsToLevelZeroWithTheIdentity)
{
    for (int i = 0; i < 3; ++i)
        scene->push_level();
    scene->set_translation(1, 1, 1);
    // set_camera drops back to level 0 at the identity, discarding the three pushed levels and the
    // translation set on the top one.
    scene->set_camera(0, 0, 5, 0, 0, 0);
    EXPECT_EQ(scene->level, 0);
    EXPECT_EQ(matrix_of(scene), identity);
    EXPECT_EQ(scene->eye[2], 5.0f);
    EXPECT_EQ(scene->target[2], 0.0f);
}

TEST_F(Transforms, BeginSceneKeepsTheTangentWithMarginButProjectsWithTheFovGiven)
{
    scene->begin_scene(1, 100, 60);
    // With an fov of 60 the stored tangent is that of 65, five degrees wider. At 85 the widened 90
    // is capped, so tan 89 is stored instead.
    EXPECT_EQ(scene->fov_tangent, 2.14450693f); // tan 65 degrees
    scene->begin_scene(1, 100, 85);
    EXPECT_EQ(scene->fov_tangent, 57.2900390625f); // tan 89 degrees, the limit
    int32_t projected[16];
    std::memcpy(projected, g_swr.projection, sizeof projected);
    // The projection begin_scene set must equal swr_perspective with the 85 given, not the widened
    // angle, at the frame's 320:240 aspect.
    swr_perspective(85.0f, 320.0f / 240.0f, 1, 100);
    EXPECT_EQ(std::memcmp(projected, g_swr.projection, sizeof projected), 0);

    EXPECT_EQ(scene->near_plane, 1.0f);
    EXPECT_EQ(scene->far_plane, 100.0f);
    // begin_scene also puts back the camera defaults (up along y, target at z -1), turns depth
    // testing on and culling off, unbinds the texture and returns to level 0.
    EXPECT_EQ(scene->up[1], 1.0f);
    EXPECT_EQ(scene->target[2], -1.0f);
    EXPECT_EQ(g_swr.depth_test, 1);
    EXPECT_EQ(g_swr.geometry.cull_mode, 0);
    EXPECT_EQ(g_swr.texture, nullptr);
    EXPECT_EQ(scene->level, 0);
}

TEST_F(Transforms, TheUpVectorTakesEffectAtTheNextCamera)
{
    scene->begin_scene(1, 100, 60);
    scene->set_up_vector(1, 0, 0);
    scene->set_camera(0, 0, 5, 0, 0, 0);
    int32_t sideways[16];
    std::memcpy(sideways, g_swr.top(), sizeof sideways);
    // The up vector set after begin_scene is used by the next set_camera, whose matrix must equal
    // swr_look_at with up (1, 0, 0).
    swr_look_at(0, 0, 5, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(std::memcmp(sideways, g_swr.top(), sizeof sideways), 0);
    scene->begin_scene(1, 100, 60);
    EXPECT_EQ(scene->up[0], 0.0f) << "begin_scene puts it back";
}

} // namespace
