// The geometry stage: vertex cache and batching, clipping, projection and
// culling, watched through a rasterizer that records what reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/display_list.h"
#include "render/geometry_stage.h"
#include "render/matrix.h"
#include "render/swr_state.h"

namespace {

using swr::ClipVertex;
using swr::GeometryStage;

constexpr int32_t fx_one = 65536;

struct Recorder final : swr::IRasterizer {
    struct Triangle {
        ClipVertex a, b, c;
        int32_t slot_a, slot_b, slot_c;
    };
    int32_t varying_count() const override { return varyings; }
    void set_clip_rect(int32_t, int32_t, int32_t, int32_t) override {}
    void draw_triangle(ClipVertex const* a, ClipVertex const* b, ClipVertex const* c) override
    {
        triangles.push_back({ *a, *b, *c, slot(a), slot(b), slot(c) });
        vertex_counts.push_back(stage->vertex_count);
    }
    void draw_line(ClipVertex const* a, ClipVertex const* b) override { lines.push_back({ *a, *b }); }
    void draw_point(ClipVertex const* p) override { points.push_back(*p); }
    int32_t slot(ClipVertex const* v) const { return static_cast<int32_t>(v - stage->vertices); }

    int32_t varyings = 0;
    GeometryStage const* stage = nullptr;
    std::vector<Triangle> triangles;
    std::vector<int32_t> vertex_counts;
    std::vector<std::pair<ClipVertex, ClipVertex>> lines;
    std::vector<ClipVertex> points;
};

ClipVertex clip(int32_t x, int32_t y, int32_t z, int32_t w)
{
    ClipVertex v {};
    v.x = x, v.y = y, v.z = z, v.w = w;
    return v;
}

class SwrGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.stage = stage;
        stage->set_viewport(0, 0, 320, 240);
        stage->set_cull_mode(0);
        swr_matrix_identity(g_swr.combined);
    }

    // Queues clip-space triangles as they stand and flushes them.
    void flush_triangles(std::vector<ClipVertex> const& vertices)
    {
        stage->kind = 0;
        for (ClipVertex const& v : vertices) {
            *stage->alloc_vertex() = v;
            stage->indices[stage->index_count++] = stage->vertex_count - 1;
        }
        stage->flush();
    }

    Recorder recorder;
    std::unique_ptr<GeometryStage> owned = std::make_unique<GeometryStage>(&recorder);
    GeometryStage* stage = owned.get();
};

TEST_F(SwrGeometry, ViewportCentreAndHalves)
{
    stage->set_viewport(0, 0, 320, 240);
    EXPECT_EQ(stage->centre_x, 160 << 16);
    EXPECT_EQ(stage->centre_y, 120 << 16);
    EXPECT_EQ(stage->half_width, 160);
    EXPECT_EQ(stage->half_height, 120);
    stage->set_viewport(0, 0, 321, 240);
    EXPECT_EQ(stage->half_width, 160);
    EXPECT_EQ(stage->centre_x, 160 << 16);
}

TEST_F(SwrGeometry, ProjectedPositions)
{
    // Viewport at (10, 20), 100 x 60: +1 lands just right of it and on its
    // top row, -1 on its left column and just below it, z = 0 mid-range.
    stage->set_viewport(10, 20, 100, 60);
    flush_triangles({ clip(fx_one, fx_one, 0, fx_one), clip(-fx_one, -fx_one, 0, fx_one), clip(0, 0, 0, 0) });
    ASSERT_EQ(recorder.triangles.size(), 1u);
    auto const& t = recorder.triangles[0];
    // The three are collinear on the screen, so they arrive reversed; find
    // each by its slot.
    ClipVertex const* by_slot[3];
    for (ClipVertex const* v : { &t.a, &t.b, &t.c })
        by_slot[v == &t.a ? t.slot_a : v == &t.b ? t.slot_b : t.slot_c] = v;
    EXPECT_EQ(by_slot[0]->x, 16 * 110);
    EXPECT_EQ(by_slot[0]->y, 16 * 20);
    EXPECT_EQ(by_slot[0]->z, 0x1FFFFFFF);
    EXPECT_EQ(by_slot[1]->x, 16 * 10);
    EXPECT_EQ(by_slot[1]->y, 16 * 80);
    // w = 0 in the middle of the volume projects to the viewport centre.
    EXPECT_EQ(by_slot[2]->x, 16 * 60);
    EXPECT_EQ(by_slot[2]->y, 16 * 50);
    EXPECT_EQ(by_slot[2]->z, 0x1FFFFFFF);
    EXPECT_EQ(by_slot[2]->w, 0);
}

TEST_F(SwrGeometry, CullingByWinding)
{
    // On the screen (y downwards): ccw runs (0,0) -> (0,1) -> (1,0) in clip
    // space turned upside down; the cross product of the projected corners
    // decides, and the rasterizer always gets a non-negative doubled area.
    ClipVertex const a = clip(0, fx_one / 2, 0, fx_one);
    ClipVertex const b = clip(0, 0, 0, fx_one);
    ClipVertex const c = clip(fx_one / 2, fx_one / 2, 0, fx_one);
    struct Case {
        int32_t cull_mode;
        bool counter_clockwise;
        bool drawn;
        bool reversed;
    };
    Case const cases[] = {
        { 0, true, true, false }, { 0, false, true, true }, { 1, true, false, false },
        { 1, false, true, true }, { 2, true, true, false }, { 2, false, false, false },
    };
    for (Case const& k : cases) {
        recorder.triangles.clear();
        stage->set_cull_mode(k.cull_mode);
        // (a, b, c): a below b on the screen, c right of a: screen cross > 0.
        if (k.counter_clockwise)
            flush_triangles({ a, b, c });
        else
            flush_triangles({ c, b, a });
        ASSERT_EQ(recorder.triangles.size(), k.drawn ? 1u : 0u) << k.cull_mode << k.counter_clockwise;
        if (!k.drawn)
            continue;
        auto const& t = recorder.triangles[0];
        EXPECT_EQ(t.slot_a, k.reversed ? 2 : 0);
        EXPECT_EQ(t.slot_c, k.reversed ? 0 : 2);
        int32_t const area = (t.a.x - t.b.x) * (t.c.y - t.a.y) - (t.a.y - t.b.y) * (t.c.x - t.a.x);
        EXPECT_GT(area, 0);
    }
}

TEST_F(SwrGeometry, ZeroAreaGoesReversedUnlessCulled)
{
    ClipVertex const a = clip(0, 0, 0, fx_one), b = clip(fx_one / 4, 0, 0, fx_one), c = clip(fx_one / 2, 0, 0, fx_one);
    flush_triangles({ a, b, c });
    ASSERT_EQ(recorder.triangles.size(), 1u);
    EXPECT_EQ(recorder.triangles[0].slot_a, 2);
    stage->set_cull_mode(2);
    recorder.triangles.clear();
    flush_triangles({ a, b, c });
    EXPECT_TRUE(recorder.triangles.empty());
}

TEST(SwrClipOutcode, OneBitPerPlane)
{
    struct Case {
        ClipVertex v;
        uint8_t code;
    };
    Case const cases[] = {
        { clip(0, 0, 0, fx_one), 0 },
        { clip(fx_one, -fx_one, fx_one, fx_one), 0 }, // on three planes: inside
        { clip(fx_one + 1, 0, 0, fx_one), 0x01 },
        { clip(-fx_one - 1, 0, 0, fx_one), 0x02 },
        { clip(0, fx_one + 1, 0, fx_one), 0x04 },
        { clip(0, -fx_one - 1, 0, fx_one), 0x08 },
        { clip(0, 0, fx_one + 1, fx_one), 0x10 },
        { clip(0, 0, -fx_one - 1, fx_one), 0x20 },
        { clip(0, 0, 0, -1), 0x3F }, // behind the eye: beyond all six
        { clip(0, 0, 0, 0), 0 },     // w = 0 at the origin lies on all six
        { clip(2 * fx_one, 2 * fx_one, 0, fx_one), 0x05 },
        { clip(-1, 0, 0, INT32_MAX), 0x01 }, // w - x wraps negative: the 32-bit sign counts
    };
    for (Case const& c : cases)
        EXPECT_EQ(swr::clip_outcode(c.v), c.code) << c.v.x << "," << c.v.y << "," << c.v.z << "," << c.v.w;
}

TEST_F(SwrGeometry, EachPlaneDropsATriangleBeyondIt)
{
    // Three corners beyond the same plane, one plane at a time.
    int32_t const far = 2 * fx_one, near = fx_one / 4;
    std::vector<ClipVertex> const beyond[6] = {
        { clip(far, 0, 0, fx_one), clip(far, near, 0, fx_one), clip(far, 0, near, fx_one) },
        { clip(-far, 0, 0, fx_one), clip(-far, near, 0, fx_one), clip(-far, 0, near, fx_one) },
        { clip(0, far, 0, fx_one), clip(near, far, 0, fx_one), clip(0, far, near, fx_one) },
        { clip(0, -far, 0, fx_one), clip(near, -far, 0, fx_one), clip(0, -far, near, fx_one) },
        { clip(0, 0, far, fx_one), clip(near, 0, far, fx_one), clip(0, near, far, fx_one) },
        { clip(0, 0, -far, fx_one), clip(near, 0, -far, fx_one), clip(0, near, -far, fx_one) },
    };
    for (auto const& t : beyond) {
        recorder.triangles.clear();
        flush_triangles(t);
        EXPECT_TRUE(recorder.triangles.empty());
    }
}

TEST_F(SwrGeometry, VerticesOnThePlanesAreInside)
{
    // Corners exactly on x = w, y = -w and z = w: no outcode, nothing clipped.
    flush_triangles({ clip(fx_one, 0, 0, fx_one), clip(0, -fx_one, 0, fx_one), clip(0, 0, fx_one, fx_one) });
    ASSERT_EQ(recorder.triangles.size(), 1u);
    EXPECT_EQ(recorder.vertex_counts[0], 3);
}

TEST_F(SwrGeometry, OneCornerBeyondMakesAQuadrilateral)
{
    // Corner b is beyond x <= w with w - x = -2.0; a is inside with 1.0.
    // The cut starts from b, the end with the negative distance:
    // t = (-2.0 * recip(-3.0)) >> 8 = (-131072 * -21845) >> 8 = 11184640,
    // x = 196608 + ((t * -196608) >> 24) = 196608 - 131070 = 65538.
    ClipVertex const a = clip(0, 0, 0, fx_one);
    ClipVertex const b = clip(3 * fx_one, 0, 0, fx_one);
    ClipVertex const c = clip(0, fx_one / 2, 0, fx_one);
    recorder.varyings = 1;
    ClipVertex a1 = a, b1 = b, c1 = c;
    a1.varying[0] = 0, b1.varying[0] = 3 * fx_one, c1.varying[0] = 0;
    // Read the clip-space results before projection.
    stage->kind = 0;
    for (ClipVertex const& v : { a1, b1, c1 }) {
        *stage->alloc_vertex() = v;
        stage->indices[stage->index_count++] = stage->vertex_count - 1;
    }
    stage->clip_triangles();
    ASSERT_EQ(stage->index_count, 6);
    // Polygon a, cut(a-b), cut(b-c), c: (q0, q1, q2) in place, (q0, q2, q3) appended.
    EXPECT_EQ(stage->indices[0], 0);
    EXPECT_EQ(stage->indices[1], 3);
    EXPECT_EQ(stage->indices[2], 4);
    EXPECT_EQ(stage->indices[3], 0);
    EXPECT_EQ(stage->indices[4], 4);
    EXPECT_EQ(stage->indices[5], 2);
    ClipVertex const& cut = stage->vertices[3];
    EXPECT_EQ(cut.x, 65538);
    EXPECT_EQ(cut.w, fx_one);
    EXPECT_EQ(cut.varying[0], 65538); // the varying follows the same t
    stage->vertex_count = stage->index_count = 0;
}

TEST_F(SwrGeometry, TwoCornersBehindTheNearPlaneStayATriangle)
{
    flush_triangles(
        { clip(0, 0, -3 * fx_one, fx_one), clip(fx_one / 2, 0, 0, fx_one), clip(0, fx_one / 2, -3 * fx_one, fx_one) });
    ASSERT_EQ(recorder.triangles.size(), 1u);
    EXPECT_EQ(recorder.vertex_counts[0], 5); // three corners, two cuts
}

TEST_F(SwrGeometry, SharedEdgesGetIdenticalCuts)
{
    // Two triangles share the edge p-q that crosses x <= w; walked in
    // opposite directions they must make the same new vertex.
    ClipVertex const p = clip(0, 0, 0, fx_one), q = clip(3 * fx_one, fx_one / 3, 0, fx_one);
    ClipVertex const r = clip(0, fx_one / 2, 0, fx_one), s = clip(fx_one / 2, -fx_one / 2, 0, fx_one);
    stage->kind = 0;
    for (ClipVertex const& v : { p, q, r, s })
        *stage->alloc_vertex() = v;
    for (int32_t i : { 0, 1, 2, 1, 0, 3 })
        stage->indices[stage->index_count++] = i;
    stage->clip_triangles();
    std::vector<std::pair<int32_t, int32_t>> cuts;
    for (int32_t i = 4; i < stage->vertex_count; ++i)
        cuts.push_back({ stage->vertices[i].x, stage->vertices[i].y });
    ASSERT_GE(cuts.size(), 2u);
    int shared = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        for (size_t j = i + 1; j < cuts.size(); ++j)
            shared += cuts[i] == cuts[j];
    }
    EXPECT_GE(shared, 1);
    stage->vertex_count = stage->index_count = 0;
}

TEST_F(SwrGeometry, TrianglesTouchingEveryPlaneStayInsideTheArrays)
{
    // A full batch of triangles whose corners lie on planes and far outside
    // others: each one is cut by all six planes and corners on a plane add
    // points. Nothing may be written past the stage's arrays.
    std::vector<ClipVertex> batch;
    for (int i = 0; i < 32; ++i) {
        int32_t const e = i * 977;
        batch.push_back(clip(fx_one / 2, -fx_one, fx_one, fx_one));
        batch.push_back(clip(-40 * fx_one + e, 35 * fx_one, -fx_one, fx_one));
        batch.push_back(clip(30 * fx_one, 30 * fx_one - e, 50 * fx_one, fx_one));
    }
    flush_triangles(batch);
    EXPECT_FALSE(recorder.triangles.empty());
    for (int32_t n : recorder.vertex_counts)
        EXPECT_LE(n, swr::max_batch_vertices);
}

class SwrGeometryDraw : public SwrGeometry {
protected:
    void SetUp() override
    {
        SwrGeometry::SetUp();
        for (int i = 0; i < 32; ++i) {
            BatchVertex v {};
            v.x = (i % 8) * 1000;
            v.y = (i / 8) * 1000 + ((i % 3) * 500);
            vertices.push_back(v);
        }
        stage->set_stream(0, sizeof(BatchVertex), vertices.data());
        stage->set_format_template<swr::VertexFormat<0, 0, 0>>();
    }
    std::vector<BatchVertex> vertices;
};

TEST_F(SwrGeometryDraw, NothingWithoutADraw)
{
    GeometryStage bare(&recorder);
    int32_t const idx[3] = { 0, 1, 2 };
    bare.draw_triangles(3, idx);
    EXPECT_EQ(bare.kind, 0);
    bare.draw_lines(2, idx);
    EXPECT_EQ(bare.kind, 1);
    EXPECT_TRUE(recorder.triangles.empty());
}

TEST_F(SwrGeometryDraw, CacheMapsByTheLowFourBits)
{
    int32_t const alternating[6] = { 5, 21, 5, 21, 5, 21 };
    stage->draw_triangles(6, alternating);
    int32_t const sharing[6] = { 5, 6, 5, 6, 5, 6 };
    stage->draw_triangles(6, sharing);
    // Two triangles per draw; the counts show how many transforms each made.
    ASSERT_EQ(recorder.vertex_counts.size(), 4u);
    EXPECT_EQ(recorder.vertex_counts[0], 6);
    EXPECT_EQ(recorder.vertex_counts[2], 2);
    EXPECT_EQ(stage->vertex_count, 0);
    EXPECT_EQ(stage->index_count, 0);
}

TEST_F(SwrGeometryDraw, FlushAfterNinetySixIndices)
{
    // 33 triangles of the fan (0, i, i + 1): 32 go in the first flush, the
    // 33rd in the final one, with vertex 0 transformed again.
    std::vector<int32_t> idx;
    for (int i = 1; i <= 33; ++i) {
        idx.push_back(0);
        idx.push_back(i % 31 + 1);
        idx.push_back((i + 1) % 31 + 1);
    }
    stage->draw_triangles(static_cast<int32_t>(idx.size()), idx.data());
    ASSERT_EQ(recorder.vertex_counts.size(), 33u);
    EXPECT_EQ(recorder.vertex_counts[32], 3);
    // Trailing indices that make no triple are dropped by the final flush.
    recorder.vertex_counts.clear();
    stage->draw_triangles(5, idx.data());
    EXPECT_EQ(recorder.vertex_counts.size(), 1u);
    EXPECT_EQ(stage->index_count, 0);
}

TEST_F(SwrGeometryDraw, LitVerticesGetHalfIntensityWithoutLight)
{
    ClipVertex out {};
    BatchVertex v {};
    v.nx = fx_one;
    void const* source[3] = { &v, nullptr, nullptr };
    stage->transform_template<swr::VertexFormat<0, 0, 1>>(source, &out);
    EXPECT_EQ(out.varying[0], 31 * 32768);
    v.r = 7, v.g = 8, v.b = 9, v.u = 10, v.v = 11;
    stage->transform_template<swr::VertexFormat<1, 1, 0>>(source, &out);
    EXPECT_EQ(out.varying[0], 10);
    EXPECT_EQ(out.varying[1], 11);
    EXPECT_EQ(out.varying[2], 7);
    EXPECT_EQ(out.varying[4], 9);
    EXPECT_EQ(out.w, fx_one);
}

TEST_F(SwrGeometry, LinesAndPoints)
{
    stage->kind = 1;
    for (ClipVertex const& v : { clip(0, 0, 0, fx_one), clip(3 * fx_one, 0, 0, fx_one),              // one end outside
                                 clip(2 * fx_one, 0, 0, fx_one), clip(3 * fx_one, 0, 0, fx_one) }) { // both outside
        *stage->alloc_vertex() = v;
        stage->indices[stage->index_count++] = stage->vertex_count - 1;
    }
    stage->flush();
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].first.x, 16 * 160);
    EXPECT_EQ(recorder.lines[0].second.x, (160 * 65538 + (160 << 16)) >> 12);

    stage->kind = 2;
    for (ClipVertex const& v : { clip(0, 0, 0, fx_one), clip(0, 0, 2 * fx_one, fx_one) }) {
        *stage->alloc_vertex() = v;
        stage->indices[stage->index_count++] = stage->vertex_count - 1;
    }
    stage->flush();
    ASSERT_EQ(recorder.points.size(), 1u);
    EXPECT_EQ(recorder.points[0].y, 16 * 120);
}

} // namespace
