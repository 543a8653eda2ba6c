// ZRX object files: the committed fixtures (made by tools/scene3d_fixtures.py)
// load to the meshes written into them; versions, refusals of damaged data,
// the text form's tokens, memory names, the normal table, and saving.
#include "scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "files/file_mem.h"
#include "render/display_list.h"
#include "render/swr.h"
#include "scene3d/zrx.h"
#include "scene3d/zrx_normals.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// A scratch directory of this test's own, removed at the end.
struct ScratchFiles {
    // temp is declared before dir, and members initialise in declaration order, so temp exists
    // when dir reads its path.
    TempDir temp;
    std::string const dir = temp.path();

    std::string write(std::string const& name, std::vector<uint8_t> const& bytes) const
    {
        // The file goes into the scratch directory, and its full path is returned for the loader.
        std::string const path = temp.file(name);
        write_file(path, bytes);
        return path;
    }
    std::string write(std::string const& name, std::string const& text) const
    {
        // The text's characters are written as raw bytes, one per character.
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// Little-endian bytes of a binary file, written field by field.
struct Bytes {
    std::vector<uint8_t> b;
    template<typename T>
    Bytes& put(T v)
    {
        // The value's bytes are appended in host order, so a double adds 8 bytes and an int32_t
        // adds 4.
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        b.insert(b.end(), raw, raw + sizeof(T));
        return *this;
    }
    Bytes& header(double version, int32_t frames, int32_t colours, int32_t texcoords)
    {
        // The header is a 4-byte magic number, an 8-byte double version, then the frame, colour
        // and texture-coordinate counts as int32_t: 24 bytes in all.
        return put<uint32_t>(0x00C6B317).put(version).put(frames).put(colours).put(texcoords);
    }
};

// One triangle in version 2.0 (or quantised below), with the given fields.
std::vector<uint8_t> one_triangle(double version, int32_t texcoords = 4, uint8_t normal = 5, uint8_t colour = 1)
{
    Bytes f;
    // Two colour entries follow the header, so colour indices 0 and 1 are valid and 2 is one past
    // the table.
    f.header(version, 1, 2, texcoords).put<uint32_t>(0xFFFFFFFF).put<uint32_t>(0x00FFFFFF);
    for (int32_t i = 0; i < texcoords; ++i)
        f.put(0.25f * i).put(0.5f);
    // Four entries per frame: an all-zero entry with colour 0, then the three corners at x 0, 1
    // and 2.
    f.put<int32_t>(4);
    if (version < 2.0) {
        // Quantised frames carry an offset (0, 0, 0) and a scale (1, 1, 1) before their entries.
        // Each entry is then three position bytes, a normal index and a colour index: 5 bytes.
        for (float v : { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f })
            f.put(v);
        for (uint8_t q : { uint8_t { 0 }, uint8_t { 0 }, uint8_t { 0 }, uint8_t { 0 }, uint8_t { 0 } })
            f.put(q);
        for (int i = 0; i < 3; ++i)
            f.put<uint8_t>(static_cast<uint8_t>(i)).put<uint8_t>(0).put<uint8_t>(0).put(normal).put(colour);
    } else {
        // Version 2.0 entries are three floats, a normal index and a colour index: 14 bytes.
        f.put(0.0f).put(0.0f).put(0.0f).put<uint8_t>(0).put<uint8_t>(0);
        for (int i = 0; i < 3; ++i)
            f.put(static_cast<float>(i)).put(0.0f).put(0.0f).put(normal).put(colour);
    }
    return f.b;
}

using Zrx = SceneTest;

void expect_vertex(MeshVertex const& v, std::tuple<float, float, float> p, int32_t normal, uint32_t colour,
                   uint8_t index, float u, float vv, char const* what)
{
    EXPECT_EQ(v.x, std::get<0>(p)) << what;
    EXPECT_EQ(v.y, std::get<1>(p)) << what;
    EXPECT_EQ(v.z, std::get<2>(p)) << what;
    // The normal is compared with the table entry of the given index, so a loaded normal must be
    // exactly that entry.
    float const* n = x3d_zrx_normal(normal);
    EXPECT_EQ(v.nx, n[0]) << what;
    EXPECT_EQ(v.ny, n[1]) << what;
    EXPECT_EQ(v.nz, n[2]) << what;
    EXPECT_EQ(v.colour, colour) << what;
    EXPECT_EQ(v.colour_index, index) << what;
    EXPECT_EQ(v.u, u) << what;
    EXPECT_EQ(v.v, vv) << what;
}

TEST(ZrxNormals, TheTableHolds162DistinctUnitVectorsWithTheStatedEntries)
{
    auto const& t = x3d_zrx_normals();
    EXPECT_EQ(std::make_tuple(t[0][0], t[0][1], t[0][2]), std::make_tuple(-0.525731f, 0.0f, 0.850651f));
    EXPECT_EQ(std::make_tuple(t[5][0], t[5][1], t[5][2]), std::make_tuple(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(std::make_tuple(t[161][0], t[161][1], t[161][2]), std::make_tuple(-0.688191f, -0.587785f, -0.425325f));
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < 162; ++i) {
        double const l
            = std::sqrt(double { t[i][0] } * t[i][0] + double { t[i][1] } * t[i][1] + double { t[i][2] } * t[i][2]);
        // Every entry has length 1 within 2e-6 and the set has no duplicates, so the table holds
        // 162 distinct directions.
        EXPECT_NEAR(l, 1.0, 2e-6) << i;
        seen.insert({ t[i][0], t[i][1], t[i][2] });
    }
    EXPECT_EQ(seen.size(), 162u);
    // The set is a geodesic sphere: every direction's opposite is in it.
    for (int i = 0; i < 162; ++i)
        EXPECT_EQ(seen.count({ -t[i][0] + 0.0f, -t[i][1] + 0.0f, -t[i][2] + 0.0f }), 1u) << i;
}

TEST(ZrxNormals, AWrittenNormalIsTheNearestTableEntry)
{
    // Each table entry maps back to its own index.
    for (int i : { 0, 5, 77, 161 })
        EXPECT_EQ(x3d_zrx_normal_index(x3d_zrx_normal(i)[0], x3d_zrx_normal(i)[1], x3d_zrx_normal(i)[2]), i);
    // The zero vector cannot be normalised and gives index 0.
    EXPECT_EQ(x3d_zrx_normal_index(0, 0, 0), 0);
    EXPECT_EQ(x3d_zrx_normal_index(0, 0, 2), 5) << "normalised first";
    // A vector near +z snaps to entry 5, which the first test shows is (0, 0, 1).
    EXPECT_EQ(x3d_zrx_normal_index(0.01f, 0.02f, 0.99f), 5);
}

TEST_F(Zrx, BinaryVersion2LoadsEveryFieldOfEveryFrame)
{
    MeshObjectX m;
    // x3d_load_zrx on a bare MeshObjectX only reads. The triangles stay empty until the mesh is
    // loaded into a slot, as the checks below show.
    ASSERT_EQ(x3d_load_zrx(&m, fixture("quad_v2.zrx").c_str()), 1);
    ASSERT_EQ(m.frames.count, 2);
    ASSERT_EQ(m.colours.count, 4);
    EXPECT_EQ(m.colours[0], 0xFFFFFFFEu);
    EXPECT_EQ(m.colours[3], 0xFFFFFFFCu);
    // A binary file carries a normal index per entry, so the mesh arrives with normals_done
    // already 1.
    EXPECT_EQ(m.normals_done, 1);
    for (int f = 0; f < 2; ++f) {
        DynArray<MeshVertex> const& raw = m.frames[f].raw;
        ASSERT_EQ(raw.count, 5);
        EXPECT_EQ(m.frames[f].triangles.count, 0);
        float const z = static_cast<float>(f);
        expect_vertex(raw[0], { 0, 0, 0 }, 0, 0xFFFFFFFE, 0, 0.0f, 0.0f, "marker");
        expect_vertex(raw[1], { 0, 0, z }, 5, 0x000000FF, 1, 0.0f, -0.25f, "red");
        expect_vertex(raw[2], { 1, 0, z }, 5, 0x0000FF00, 2, 1.0f, -0.25f, "green");
        expect_vertex(raw[3], { 0, 1, z }, 5, 0x000000FF, 1, 0.0f, -1.0f, "red again");
        expect_vertex(raw[4], { 1, 1, z }, 0, 0xFFFFFFFC, 3, 1.0f, -1.0f, "white corner");
        // Channels are the colour's bytes over 255, with red in the low byte: 0x000000FF gives r
        // 1, and 0x0000FF00 gives g 1.
        EXPECT_EQ(raw[1].r, 1.0f);
        EXPECT_EQ(raw[1].g, 0.0f);
        EXPECT_EQ(raw[2].g, 1.0f);
        EXPECT_EQ(raw[4].b, 1.0f);
    }
    // Loaded into a slot it compiles: a strip of two triangles per frame.
    ASSERT_EQ(scene->load_object(fixture("quad_v2.zrx").c_str(), 3), 1);
    EXPECT_EQ(scene->objects[3].in_use, 1);
    // Five entries, the first of them the marker, make a four-corner strip of two triangles.
    // triangles counts corners, 3 per triangle, so 6 per frame.
    EXPECT_EQ(frame0(3).triangles.count, 6);
    EXPECT_EQ(mesh(3).frames[1].triangles.count, 6);
    EXPECT_EQ(mesh(3).list_ids.count, 2);
    // The centre's x is 0.5, midway between the corners at x 0 and 1.
    EXPECT_FLOAT_EQ(frame0(3).centre[0], 0.5f);
}

TEST_F(Zrx, QuantisedVersionsPlaceCornersByOffsetAndScaleAndTurnVOver)
{
    MeshObjectX m;
    // In the quantised versions a position is (byte - offset) * scale per axis, and v is negated
    // on load. Version 2.0 stores floats and keeps v.
    ASSERT_EQ(x3d_load_zrx(&m, fixture("fan_v102.zrx").c_str()), 1);
    ASSERT_EQ(m.frames.count, 1);
    DynArray<MeshVertex> const& raw = m.frames[0].raw;
    ASSERT_EQ(raw.count, 5);
    // The marker's v of 0 comes back as -0.0 because the sign flip is applied to every entry.
    expect_vertex(raw[0], { 0, 0, 0 }, 0, 0xFFFFFFFD, 0, 0.0f, -0.0f, "fan marker");
    expect_vertex(raw[1], { 127.5f, 0, 0 }, 5, 0x00FF0000, 1, 0.5f, -0.25f, "qx 255 at scale 0.5");
    expect_vertex(raw[3], { 0, 2, 0 }, 5, 0x00FF0000, 1, 0.0f, -1.0f, "qy 4");
    expect_vertex(raw[4], { 1, 2, 3 }, 161, 0x00FF0000, 1, 0.25f, -0.75f, "last");
    EXPECT_EQ(raw[4].b, 1.0f);
    EXPECT_EQ(raw[4].r, 0.0f);

    ScratchFiles files;
    MeshObjectX q;
    // one_triangle(1.5) uses offset 0 and scale 1, so byte 1 becomes x 1.0, and texture coordinate
    // (0.5, 0.5) becomes v -0.5.
    ASSERT_EQ(x3d_load_zrx(&q, files.write("v15.zrx", one_triangle(1.5)).c_str()), 1);
    EXPECT_EQ(q.frames[0].raw[2].x, 1.0f);
    EXPECT_EQ(q.frames[0].raw[2].v, -0.5f);
    ASSERT_EQ(x3d_load_zrx(&q, files.write("v2.zrx", one_triangle(2.0)).c_str()), 1);
    EXPECT_EQ(q.frames[0].raw[2].v, 0.5f) << "2.0 keeps v as stored";
}

TEST_F(Zrx, VersionsOutsideOnePointZeroTwoToTwoAreRefused)
{
    ScratchFiles files;
    // The versions tried are just outside 1.02 and 2.0 on either side, NaN, a huge value and a
    // negative one. NaN compares false with both bounds, so it fails the same range test as the
    // others.
    for (double version : { 1.0, 2.0000001, 1.0199999, std::nan(""), 1e300, -2.0 }) {
        std::string const path = files.write("v.zrx", one_triangle(version));
        MeshObjectX m;
        testing::internal::CaptureStdout();
        EXPECT_EQ(x3d_load_zrx(&m, path.c_str()), 0) << version;
        // The version complaint is printed before the usual read-error line and the path.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wrong .zrx version.\n# read error\n" + path + "\n")
            << version;
        // A refused load leaves the mesh with neither frames nor colours.
        EXPECT_EQ(m.frames.count, 0);
        EXPECT_EQ(m.colours.count, 0);
    }
}

TEST_F(Zrx, DamagedBinaryDataIsAReadErrorNeverAnOverrun)
{
    // with copies the good triangle and applies one change, so each case differs from a loadable
    // file only in that change.
    auto with = [](auto change) {
        std::vector<uint8_t> b = one_triangle(2.0);
        change(b);
        return b;
    };
    // Overwrites the 32-bit field at a byte offset, in host order.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    // Offsets: counts at 12, 16, 20; colours at 24; texcoords at 32; the
    // frame's count at 64, its entries from 68, 14 bytes each.
    struct Case {
        // Index cases sit one past their tables: colour 2 with two colours, normal 162 with 162
        // entries, 255 in the quantised layout. Three texture coordinates are fewer than the
        // frame's four entries. The cut at 9 bytes leaves only 5 of the version's 8.
        char const* what;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        { "negative frame count", with([&](auto& b) { put32(b, 12, -1); }) },
        { "frame count past the data", with([&](auto& b) { put32(b, 12, 1000); }) },
        { "colour count past the data", with([&](auto& b) { put32(b, 16, 0x7FFFFFFF); }) },
        { "negative colour count", with([&](auto& b) { put32(b, 16, -5); }) },
        { "texture coordinates past the data", with([&](auto& b) { put32(b, 20, 0x10000000); }) },
        { "vertex count past the data", with([&](auto& b) { put32(b, 64, 0x40000000); }) },
        { "negative vertex count", with([&](auto& b) { put32(b, 64, -1); }) },
        { "more vertices than texture coordinates", one_triangle(2.0, 3) },
        { "normal index 162", one_triangle(2.0, 4, 162) },
        { "colour index 2 of 2", one_triangle(2.0, 4, 5, 2) },
        { "quantised normal index 255", one_triangle(1.5, 4, 255) },
        { "cut in the last vertex", with([](auto& b) { b.resize(b.size() - 3); }) },
        { "cut before a frame's count", with([](auto& b) { b.resize(66); }) },
        // Each count alone fits what follows the header, but the texture
        // coordinates run past the end once the colours are read: the frame
        // must not be read from inside their table.
        { "cut in the texture coordinates", with([](auto& b) { b.resize(56); }) },
        { "cut in the version", with([](auto& b) { b.resize(9); }) },
    };
    ScratchFiles files;
    for (Case const& c : cases) {
        std::string const path = files.write("bad.zrx", c.bytes);
        MeshObjectX m;
        testing::internal::CaptureStdout();
        EXPECT_EQ(x3d_load_zrx(&m, path.c_str()), 0) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "# read error\n" + path + "\n") << c.what;
        // Each refusal must leave the frames unallocated, with a null data pointer, and not merely
        // empty.
        EXPECT_EQ(m.frames.count, 0) << c.what;
        EXPECT_EQ(m.frames.data, nullptr) << c.what;
    }
}

TEST_F(Zrx, AnEmptyHeaderIsAMeshWithoutFramesThatNoSlotTakes)
{
    ScratchFiles files;
    Bytes f;
    f.header(2.0, 0, 0, 0);
    // 24 bytes: the 4-byte magic, the 8-byte version and three 4-byte counts, all zero here apart
    // from the version.
    ASSERT_EQ(f.b.size(), 24u);
    std::string const path = files.write("empty.zrx", f.b);
    MeshObjectX m;
    EXPECT_EQ(x3d_load_zrx(&m, path.c_str()), 1);
    EXPECT_EQ(m.frames.count, 0);
    // The file is valid but has no frames, so a slot refuses it. load_object answers 0, and the
    // slot stays unused with one empty submesh.
    EXPECT_EQ(scene->load_object(path.c_str(), 0), 0);
    EXPECT_EQ(scene->objects[0].in_use, 0);
    EXPECT_EQ(scene->objects[0].submeshes.count, 1);

    // Shorter than the magic number, or empty: the text reader refuses it.
    for (std::vector<uint8_t> bytes : { std::vector<uint8_t> {}, std::vector<uint8_t> { 0x17, 0xB3 } }) {
        std::string const p = files.write("short.zrx", bytes);
        testing::internal::CaptureStdout();
        EXPECT_EQ(x3d_load_zrx(&m, p.c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "# read error\n" + p + "\n");
    }
}

TEST_F(Zrx, TextFormBuildsAFanPerPolygonInEveryFrame)
{
    MeshObjectX m;
    ASSERT_EQ(x3d_load_zrx(&m, fixture("shapes_v11.zrx").c_str()), 1);
    // normals_done stays 0 for the text form, even though version 1.1 gives corners a normal, as
    // raw[2].nz shows below.
    EXPECT_EQ(m.normals_done, 0);
    ASSERT_EQ(m.frames.count, 2);
    ASSERT_EQ(m.colours.count, 3);
    EXPECT_EQ(m.colours[0], 0xFFFFFFFDu);
    EXPECT_EQ(m.colours[1], 0x000000FFu);
    EXPECT_EQ(m.colours[2], 0x00008000u) << "blue 256 keeps its low byte 0";
    for (int f = 0; f < 2; ++f) {
        DynArray<MeshVertex> const& raw = m.frames[f].raw;
        ASSERT_EQ(raw.count, 9);
        // Frame f is frame 0 moved by 5 f along z.
        float const z = 5.0f * f;
        // Each polygon becomes a fan: a marker entry, then its corners in order. The triangle
        // takes raw 1 to 3, and the quad takes raw 5 to 8 after its own marker at 4.
        EXPECT_EQ(raw[0].colour, 0xFFFFFFFDu);
        // Triangle: corners (vertex, texcoord) (0, 0) (1, 1) (2, 0).
        EXPECT_EQ(std::make_tuple(raw[1].x, raw[1].y, raw[1].z, raw[1].u, raw[1].v),
                  std::make_tuple(0.0f, 0.0f, z, 0.0f, -0.0f));
        // The text form negates v too: a stored 0.5 reads -0.5, and a stored 0 reads -0.0, as
        // raw[1] shows.
        EXPECT_EQ(std::make_tuple(raw[2].x, raw[2].u, raw[2].v, raw[2].nz), std::make_tuple(2.0f, 1.0f, -0.5f, 1.0f));
        EXPECT_EQ(raw[3].y, 2.0f);
        EXPECT_EQ(raw[1].colour, 0x000000FFu);
        EXPECT_EQ(raw[1].r, 1.0f);
        EXPECT_EQ(raw[1].colour_index, 1);
        // Quad: corners (0, 1) (1, 1) (3, 0) (2, 1), green 128.
        EXPECT_EQ(raw[4].colour, 0xFFFFFFFDu);
        EXPECT_EQ(std::make_tuple(raw[7].x, raw[7].y, raw[7].nz), std::make_tuple(2.0f, 2.0f, -1.0f));
        EXPECT_EQ(raw[8].v, -0.5f);
        EXPECT_EQ(raw[5].g, 128.0f / 255.0f);
        EXPECT_EQ(raw[5].colour_index, 2);
    }
    ASSERT_EQ(scene->load_object(fixture("shapes_v11.zrx").c_str(), 1), 1);
    EXPECT_EQ(frame0(1).triangles.count, 3 * 3) << "one triangle and a quad's two";
}

TEST_F(Zrx, TextVersionOneZeroHasNoNormalsAndNoTextureCoordinates)
{
    MeshObjectX m;
    ASSERT_EQ(x3d_load_zrx(&m, fixture("triangle_v10.zrx").c_str()), 1);
    DynArray<MeshVertex> const& raw = m.frames[0].raw;
    ASSERT_EQ(raw.count, 4);
    EXPECT_EQ(raw[2].colour, 0x001E140Au);
    EXPECT_EQ(std::make_tuple(raw[2].x, raw[2].y, raw[2].u, raw[2].v), std::make_tuple(1.0f, 0.0f, 0.0f, 0.0f))
        << "texcoord index 7 is ignored without coordinates";
    // Without normals in the file, the corners' normals stay zero.
    EXPECT_EQ(std::make_tuple(raw[3].nx, raw[3].ny, raw[3].nz), std::make_tuple(0.0f, 0.0f, 0.0f));
}

TEST_F(Zrx, TextTokensCountsAndCommentsFollowTheForm)
{
    std::string const comment600 = "#" + std::string(512, 'x') + " 1 0 ";
    // Each case gives a text, the load's result, the frame count and frame 0's entry count. A
    // refusal must print only the read-error line and the path.
    struct Case {
        char const* what;
        std::string text;
        int32_t result;
        int32_t frames;
        int32_t raw; // of frame 0
    } const cases[] = {
        { "counts of 3.9 read 3", "ZRXA 1.0 0 1 0 0 0 3.9 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0", 1, 1, 4 },
        { "-1 reads none", "ZRXA 1.0 -1 1 0 0 0 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0", 1, 1, 4 },
        { "version 1.2", "ZRXA 1.2 0 0 0", 0, 0, 0 },
        { "no tag", "ZRXB 1.0 0 0 0", 0, 0, 0 },
        { "the tag followed by a comment", "ZRXA#x\n1.0 0 0 1 0", 1, 1, 0 },
        { "a number followed by a comment", "ZRXA 1.0#c\n0 0 1 0", 1, 1, 0 },
        { "tabs and carriage returns", "ZRXA\t1.0\r\n\r\n0\t0\t1\r\n0", 1, 1, 0 },
        { "a long comment line goes on after 512", "ZRXA 1.0 0 0 " + comment600 + "\n", 1, 1, 0 },
        { "data ending in the polygons", "ZRXA 1.0 0 2 255 0 0 3 0 0 1 0 2 0 0 0", 1, 0, 0 },
        { "nan as a count", "ZRXA 1.0 nan", 0, 0, 0 },
        { "inf as a count", "ZRXA 1.0 0 inf", 0, 0, 0 },
        { "a count beyond the data", "ZRXA 1.0 0 0 100000", 0, 0, 0 },
        { "nan version", "ZRXA nan 0 0 0", 0, 0, 0 },
        { "vertex index outside the frame", "ZRXA 1.0 0 1 0 0 0 3 0 0 1 0 5 0 1 3 0 0 0 1 0 0 0 1 0", 0, 0, 0 },
        { "texcoord index outside", "ZRXA 1.0 1 0 0 1 0 0 0 3 0 0 1 0 2 3 1 3 0 0 0 1 0 0 0 1 0", 0, 0, 0 },
        { "huge index", "ZRXA 1.0 0 1 0 0 0 3 0 0 1 0 1e20 0 1 3 0 0 0 1 0 0 0 1 0", 0, 0, 0 },
        { "a token longer than 1023", "ZRXA 1.0 " + std::string(2000, '1'), 0, 0, 0 },
    };
    ScratchFiles files;
    for (Case const& c : cases) {
        std::string const path = files.write("t.zrx", c.text);
        MeshObjectX m;
        testing::internal::CaptureStdout();
        EXPECT_EQ(x3d_load_zrx(&m, path.c_str()), c.result) << c.what;
        std::string const out = testing::internal::GetCapturedStdout();
        // A successful text load prints nothing.
        EXPECT_EQ(out, c.result ? "" : "# read error\n" + path + "\n") << c.what;
        EXPECT_EQ(m.frames.count, c.frames) << c.what;
        if (c.frames > 0) {
            EXPECT_EQ(m.frames[0].raw.count, c.raw) << c.what;
        }
    }
}

TEST_F(Zrx, MemoryNamesReadTheBlockLikeAFile)
{
    for (char const* name : { "quad_v2.zrx", "shapes_v11.zrx" }) {
        std::ifstream in(fixture(name), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t* block = new uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        // The block is published under a handle, and a name is made from its size and handle.
        // x3d_load_zrx then takes that name in place of a path.
        uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(bytes.size()));
        char memory_name[32];
        file_mem_make_name(memory_name, static_cast<int32_t>(bytes.size()), handle);
        MeshObjectX from_file, from_memory;
        ASSERT_EQ(x3d_load_zrx(&from_file, fixture(name).c_str()), 1);
        ASSERT_EQ(x3d_load_zrx(&from_memory, memory_name), 1) << name;
        ASSERT_EQ(from_memory.frames.count, from_file.frames.count);
        for (int32_t f = 0; f < from_file.frames.count; ++f) {
            ASSERT_EQ(from_memory.frames[f].raw.count, from_file.frames[f].raw.count);
            // memcmp covers each whole MeshVertex, so the memory load must match the file load
            // byte for byte.
            EXPECT_EQ(std::memcmp(from_memory.frames[f].raw.data, from_file.frames[f].raw.data,
                                  sizeof(MeshVertex) * from_file.frames[f].raw.count),
                      0);
        }
        EXPECT_EQ(std::memcmp(block, bytes.data(), bytes.size()), 0) << "the block is not changed";
        file_mem_withdraw(handle);
    }
}

TEST_F(Zrx, SavingAndLoadingBackKeepsTheMeshWithNormalsSnapped)
{
    // Six strip vertices in two colours build one frame. With the marker in front the strip holds
    // seven entries, which the reloaded mesh must match.
    scene->begin_object(0, 1);
    for (int i = 0; i < 6; ++i)
        scene->add_vertex(static_cast<float>(i), static_cast<float>(i % 2), 0.1f * i * i, 0.1f * i, 0.2f * i,
                          i < 3 ? 0x00123456u : 0x00654321u);
    scene->end_object();
    ScratchFiles files;
    // Only the path is made here, so save_object has to create the file.
    std::string const path = files.dir + "/saved.zrx";
    EXPECT_EQ(scene->save_object(path.c_str(), 0), 1);
    ASSERT_EQ(scene->load_object(path.c_str(), 1), 1);
    MeshObjectX const& a = mesh(0);
    MeshObjectX const& b = mesh(1);
    ASSERT_EQ(b.frames.count, 1);
    ASSERT_EQ(b.colours.count, a.colours.count);
    for (int32_t i = 0; i < a.colours.count; ++i)
        EXPECT_EQ(b.colours[i], a.colours[i]);
    ASSERT_EQ(b.frames[0].raw.count, 7);
    for (int32_t i = 0; i < 7; ++i) {
        MeshVertex const& v = a.frames[0].raw[i];
        MeshVertex const& w = b.frames[0].raw[i];
        EXPECT_EQ(std::make_tuple(w.x, w.y, w.z, w.u, w.v, w.colour_index, w.colour),
                  std::make_tuple(v.x, v.y, v.z, v.u, v.v, v.colour_index, v.colour))
            << i;
        // Saving stores each normal as a table index. The reloaded normal is therefore the table
        // entry nearest the built normal, not the built value.
        float const* snapped = x3d_zrx_normal(x3d_zrx_normal_index(v.nx, v.ny, v.nz));
        EXPECT_EQ(std::make_tuple(w.nx, w.ny, w.nz), std::make_tuple(snapped[0], snapped[1], snapped[2])) << i;
    }
    EXPECT_EQ(b.frames[0].triangles.count, a.frames[0].triangles.count);
}

TEST_F(Zrx, AFrameLongerThanFrameZeroIsSavedWithTextureCoordinatesForAllItsVertices)
{
    MeshObjectX m;
    m.colours.append(0xFFFFFFFF);
    m.colours.append(0x10);
    // Frame 0 has 4 entries and frame 1 has 7. The written table must cover 7 coordinates, because
    // a frame with more entries than coordinates is refused on load.
    for (int32_t n : { 4, 7 }) {
        m.frames.append(MeshFrame());
        DynArray<MeshVertex>& raw = m.frames[m.frames.count - 1].raw;
        for (int32_t i = 0; i < n; ++i) {
            MeshVertex v = x3d_vertex_of_colour(i == 0 ? 0xFFFFFFFF : 0x10);
            v.colour_index = i == 0 ? 0 : 1;
            v.x = static_cast<float>(i);
            v.u = 0.5f * i;
            raw.append(v);
        }
    }
    ScratchFiles files;
    std::string const path = files.dir + "/frames.zrx";
    ASSERT_EQ(x3d_save_zrx(&m, path.c_str()), 1);
    MeshObjectX back;
    ASSERT_EQ(x3d_load_zrx(&back, path.c_str()), 1);
    ASSERT_EQ(back.frames[1].raw.count, 7);
    // Coordinate 6 is u 0.5 * 6 = 3.0 and can only come from frame 1. Frame 0's entry 3 still
    // reads 0.5 * 3 = 1.5.
    EXPECT_EQ(back.frames[1].raw[6].u, 3.0f);
    EXPECT_EQ(back.frames[0].raw[3].u, 1.5f);
}

TEST_F(Zrx, SavingToAMemoryNameOrWithoutFramesTouchesNoFileAndAFailedSaveKeepsTheOldFile)
{
    ScratchFiles files;
    std::string const existing = files.write("keep.zrx", std::string("old content"));
    MeshObjectX empty;
    // A mesh without frames saves nothing and answers 0, so the existing file keeps its content.
    EXPECT_EQ(x3d_save_zrx(&empty, existing.c_str()), 0);
    build(0, 1, { { 0, 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 1 }, { 0, 1, 0, 0, 0, 1 } });
    char memory_name[32];
    uint8_t* block = new uint8_t[4] { 1, 2, 3, 4 };
    uint32_t const handle = file_mem_publish(block, 4);
    file_mem_make_name(memory_name, 4, handle);
    // A memory name is refused as a save target, with 0.
    EXPECT_EQ(x3d_save_zrx(&mesh(0), memory_name), 0);
    file_mem_withdraw(handle);
    std::ifstream in(existing);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old content");

    std::string const nowhere = files.dir + "/no/such/dir/x.zrx";
    testing::internal::CaptureStdout();
    EXPECT_EQ(x3d_save_zrx(&mesh(0), nowhere.c_str()), 0);
    std::string const out = testing::internal::GetCapturedStdout();
    // find is used because other text may be printed around the message.
    EXPECT_NE(out.find("can't write to file: " + nowhere + "\n"), std::string::npos) << out;
    // A slot without a mesh saves nothing and still answers 1.
    EXPECT_EQ(scene->save_object((files.dir + "/none.zrx").c_str(), 5), 1);
    // access with F_OK fails when the path does not exist, so slot 5 created no file.
    EXPECT_NE(access((files.dir + "/none.zrx").c_str(), F_OK), 0);
    // -3 is outside the slots and also answers 1.
    EXPECT_EQ(scene->save_object((files.dir + "/none.zrx").c_str(), -3), 1);
}

// ---- Reading a file through windows against reading it in memory -------

// A random binary file: version 2.0 or quantised, a few frames of up to some
// thousand entries (so a file spans several of the reader's windows),
// colours with markers and white among them, any bit patterns for positions
// and texture coordinates.
std::vector<uint8_t> random_binary(std::mt19937& rng)
{
    // pick(n) draws a value from 0 to n - 1.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    // One file in three, on average, is in the quantised layout.
    bool const quantised = pick(3) == 0;
    int32_t const frames = 1 + static_cast<int32_t>(pick(4));
    int32_t const colours = 1 + static_cast<int32_t>(pick(12));
    std::vector<int32_t> lengths;
    int32_t longest = 0;
    for (int32_t f = 0; f < frames; ++f) {
        // One frame in four gets 0 to 7 entries, the rest up to 4999. Some frames are empty or
        // tiny, and others span several of the reader's windows.
        lengths.push_back(static_cast<int32_t>(pick(4) == 0 ? pick(8) : pick(5000)));
        longest = std::max(longest, lengths.back());
    }
    // The table covers the longest frame plus 0 to 2 spare coordinates, so an undamaged file never
    // has a frame longer than its table.
    int32_t const texcoords = longest + static_cast<int32_t>(pick(3));
    Bytes b;
    // Quantised versions run from 1.02 to 1.02 + 0.9 * 0.999 = 1.9191, inside the accepted range
    // and below 2.0, which selects floats.
    b.header(quantised ? 1.02 + 0.9 * (pick(1000) / 1000.0) : 2.0, frames, colours, texcoords);
    for (int32_t c = 0; c < colours; ++c)
        b.put<uint32_t>(pick(4) == 0 ? 0xFFFFFFFC + pick(4) : static_cast<uint32_t>(rng()) & 0x00FFFFFF);
    for (int32_t t = 0; t < 2 * texcoords; ++t)
        b.put<uint32_t>(static_cast<uint32_t>(rng()));
    for (int32_t f = 0; f < frames; ++f) {
        b.put<int32_t>(lengths[static_cast<size_t>(f)]);
        if (quantised) {
            // The six floats are the offset, then the scale, each a multiple of 0.01 from -10 to
            // 10.
            for (int k = 0; k < 6; ++k)
                b.put(static_cast<float>(pick(2001)) / 100.0f - 10.0f);
        }
        for (int32_t i = 0; i < lengths[static_cast<size_t>(f)]; ++i) {
            if (quantised) {
                for (int k = 0; k < 3; ++k)
                    b.put<uint8_t>(static_cast<uint8_t>(rng()));
            } else {
                for (int k = 0; k < 3; ++k)
                    b.put<uint32_t>(static_cast<uint32_t>(rng()));
            }
            // In an undamaged file both indices are in range: normals below 162, colours below the
            // colour count.
            b.put<uint8_t>(static_cast<uint8_t>(pick(162)));
            b.put<uint8_t>(static_cast<uint8_t>(pick(static_cast<uint32_t>(colours))));
        }
    }
    return b.b;
}

// The mesh a binary file holds, decoded straight from the format's tables;
// false when the file is refused.
bool decode_binary(std::vector<uint8_t> const& f, std::vector<uint32_t>& colours,
                   std::vector<std::vector<MeshVertex>>& frames)
{
    // Decoding starts after the 4-byte magic number, which it does not check.
    size_t at = 4;
    auto get = [&](void* out, size_t n) {
        // n is compared with the bytes left, not at + n with the size. at never passes f.size(),
        // so neither side can wrap, and at only advances on success.
        if (n > f.size() - at)
            return false;
        if (n > 0)
            std::memcpy(out, f.data() + at, n);
        at += n;
        return true;
    };
    double version = 0;
    int32_t frame_count = 0, colour_count = 0, texcoord_count = 0;
    if (!get(&version, 8))
        return false;
    get(&frame_count, 4) && get(&colour_count, 4) && get(&texcoord_count, 4);
    size_t const left = f.size() - at;
    // Each count is checked against the bytes after the header before any table is read. A colour
    // count of 0x7FFFFFFF would need over 8 GB and is refused without resizing. The version test
    // is negated so that a NaN version is refused too.
    if (!(version >= 1.02 && version <= 2.0) || colour_count < 0 || texcoord_count < 0 || frame_count < 0
        || size_t(colour_count) * 4 > left || size_t(texcoord_count) * 8 > left || size_t(frame_count) * 4 > left)
        return false;
    colours.resize(size_t(colour_count));
    get(colours.data(), colours.size() * 4);
    std::vector<float> uv(2 * size_t(texcoord_count));
    // A table the data ends inside is read to the end: no frame follows it.
    if (!get(uv.data(), uv.size() * 4))
        at = f.size();
    // Versions below 2.0 use the quantised layout.
    bool const quantised = version < 2.0;
    for (int32_t fr = 0; fr < frame_count; ++fr) {
        int32_t n = 0;
        float offset[3], scale[3];
        // Each quantised frame reads a 12-byte offset and a 12-byte scale after its count, and
        // fails if either is cut.
        if (!get(&n, 4) || (quantised && !(get(offset, 12) && get(scale, 12))))
            return false;
        size_t const entry = quantised ? 5 : 14;
        // A frame with more entries than texture coordinates is refused. Its entries must also fit
        // the bytes left: 14 each for 2.0, 5 when quantised.
        if (n < 0 || n > texcoord_count || size_t(n) * entry > f.size() - at)
            return false;
        frames.emplace_back();
        for (int32_t i = 0; i < n; ++i) {
            uint8_t e[14];
            get(e, entry);
            // In either layout the last two bytes of an entry are the normal index and the colour
            // index.
            uint8_t const normal = e[entry - 2], colour = e[entry - 1];
            if (normal >= 162 || colour >= colour_count)
                return false;
            // The colour fields come from x3d_vertex_of_colour. Position, normal, colour index and
            // texture coordinates are set from the entry below.
            MeshVertex v = x3d_vertex_of_colour(colours[colour]);
            v.colour_index = colour;
            if (quantised) {
                v.x = (static_cast<float>(e[0]) - offset[0]) * scale[0];
                v.y = (static_cast<float>(e[1]) - offset[1]) * scale[1];
                v.z = (static_cast<float>(e[2]) - offset[2]) * scale[2];
            } else {
                // 2.0 positions are the entry's first 12 bytes copied as they are, so any bit
                // pattern, NaN included, is kept.
                std::memcpy(&v.x, e, 12);
            }
            std::memcpy(&v.nx, x3d_zrx_normal(normal), 12);
            // Entry i takes texture coordinate i. The earlier check n <= texcoord_count keeps 2 i
            // + 1 inside uv.
            v.u = uv[2 * size_t(i)];
            // The quantised layout negates v: a stored 0.5 reads -0.5.
            v.v = quantised ? -uv[2 * size_t(i) + 1] : uv[2 * size_t(i) + 1];
            frames.back().push_back(v);
        }
    }
    return true;
}

bool same_vertices(MeshVertex const* a, MeshVertex const* b, int32_t n)
{
    // n == 0 is answered first because an empty frame's data pointer may be null.
    return n == 0 || std::memcmp(a, b, sizeof(MeshVertex) * size_t(n)) == 0;
}

TEST_F(Zrx, RandomBinaryFilesLoadBitForBitFromAFileAsFromMemoryAndAsTheFormatSays)
{
    ScratchFiles files;
    // A fixed seed makes every run test the same 60 files.
    std::mt19937 rng(20261215);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = random_binary(rng);
        // Every third file is damaged: cut short, or one byte changed.
        if (round % 3 == 1)
            bytes.resize(4 + rng() % (bytes.size() - 4));
        else if (round % 3 == 2)
            bytes[4 + rng() % (bytes.size() - 4)] ^= static_cast<uint8_t>(1 + rng() % 255);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
        std::string const path = files.write("random.zrx", bytes);
        uint8_t* block = new uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(bytes.size()));
        char memory_name[32];
        file_mem_make_name(memory_name, static_cast<int32_t>(bytes.size()), handle);

        testing::internal::CaptureStdout();
        // The same bytes load through a file into slot 1 and through a memory name into slot 2.
        // Both outputs are captured into said.
        int32_t const from_file = scene->load_object(path.c_str(), 1);
        int32_t const from_memory = scene->load_object(memory_name, 2);
        std::string const said = testing::internal::GetCapturedStdout();
        file_mem_withdraw(handle);
        std::vector<uint32_t> colours;
        std::vector<std::vector<MeshVertex>> frames;
        bool const valid = decode_binary(bytes, colours, frames);
        // A slot takes a mesh only when its first frame has entries, so a valid file can still
        // load as 0.
        bool const loads = valid && !frames.empty() && !frames[0].empty();
        ASSERT_EQ(from_file, loads ? 1 : 0) << said;
        ASSERT_EQ(from_memory, from_file);
        if (!valid) {
            // Both refusals print, in order: the file's path, then the memory name.
            EXPECT_EQ(said, "# read error\n" + path + "\n# read error\n" + memory_name + "\n");
            continue;
        }

        // For a valid file, the slot holds the decoded frames even when the load answered 0.
        MeshObjectX const& a = scene->objects[1].submeshes[0];
        MeshObjectX const& b = scene->objects[2].submeshes[0];
        ASSERT_EQ(a.frames.count, static_cast<int32_t>(frames.size()));
        ASSERT_EQ(b.frames.count, a.frames.count);
        ASSERT_EQ(a.colours.count, static_cast<int32_t>(colours.size()));
        // colours.empty() is answered first so memcmp is never given an empty vector's data.
        EXPECT_TRUE(colours.empty() || std::memcmp(a.colours.data, colours.data(), 4 * colours.size()) == 0);
        EXPECT_TRUE(b.colours.count == a.colours.count
                    && std::memcmp(b.colours.data, a.colours.data, 4 * colours.size()) == 0);
        // A binary file carries normals, so both meshes are marked as done.
        EXPECT_EQ(a.normals_done, 1);
        EXPECT_EQ(b.normals_done, 1);
        for (int32_t f = 0; f < a.frames.count; ++f) {
            std::vector<MeshVertex> const& expected = frames[size_t(f)];
            ASSERT_EQ(a.frames[f].raw.count, static_cast<int32_t>(expected.size())) << "frame " << f;
            ASSERT_EQ(b.frames[f].raw.count, a.frames[f].raw.count) << "frame " << f;
            for (size_t i = 0; i < expected.size(); ++i) {
                MeshVertex const& v = a.frames[f].raw[int32_t(i)];
                MeshVertex const& e = expected[i];
                // Field by field, every bit (NaN positions included).
                ASSERT_EQ(std::memcmp(&v.x, &e.x, 8 * 4), 0) << "frame " << f << " vertex " << i;
                // The colour channels are compared as bits too.
                ASSERT_EQ(std::memcmp(&v.r, &e.r, 3 * 4), 0) << "frame " << f << " vertex " << i;
                ASSERT_EQ(v.colour, e.colour);
                ASSERT_EQ(v.colour_index, e.colour_index);
            }
            EXPECT_TRUE(same_vertices(b.frames[f].raw.data, a.frames[f].raw.data, a.frames[f].raw.count));
            // A mesh that did not load was not compiled, so only its entries are compared.
            if (!loads)
                continue;
            // The same triangles and the same display lists.
            ASSERT_EQ(b.frames[f].triangles.count, a.frames[f].triangles.count);
            EXPECT_TRUE(
                same_vertices(b.frames[f].triangles.data, a.frames[f].triangles.data, a.frames[f].triangles.count));
            // Each frame has its own display list. Both slots must compile to the same vertices,
            // indices and colour flag.
            DisplayList const* la = swr_list(a.list_ids[f]);
            DisplayList const* lb = swr_list(b.list_ids[f]);
            ASSERT_TRUE(la && lb);
            ASSERT_EQ(lb->vertices.count, la->vertices.count);
            ASSERT_EQ(lb->indices.count, la->indices.count);
            EXPECT_TRUE(
                la->vertices.count == 0
                || std::memcmp(lb->vertices.data, la->vertices.data, sizeof(BatchVertex) * size_t(la->vertices.count))
                    == 0);
            EXPECT_TRUE(la->indices.count == 0
                        || std::memcmp(lb->indices.data, la->indices.data, 4 * size_t(la->indices.count)) == 0);
            EXPECT_EQ(lb->has_colour, la->has_colour);
            EXPECT_EQ(a.frames[f].radius, b.frames[f].radius);
        }
    }
}

} // namespace
