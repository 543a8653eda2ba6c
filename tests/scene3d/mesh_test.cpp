// Mesh storage: reservations and their capacities, copies and hand-overs of
// frames and meshes, emptying, and the vertex colours.
#include <gtest/gtest.h>

#include <cstring>

#include "scene3d/mesh.h"

namespace {

// Every test vertex gets the same colour from x3d_vertex_of_colour, so only its position tells
// vertices apart in the checks below.
MeshVertex corner(float x, float y, float z)
{
    MeshVertex v = x3d_vertex_of_colour(0x00112233);
    v.x = x, v.y = y, v.z = z;
    return v;
}

// Runs one reserve function over a table of expected capacities: a fresh array gets at least 512
// (1 or 0 gives 512), larger requests round up to a multiple of 128 above them (600 and 513 give
// 640, 640 gives 768), and a request the capacity already covers leaves it as it is.
template<typename T>
void check_reservations(void (*reserve)(DynArray<T>&, int32_t))
{
    struct Case {
        int32_t start; // reservation made first (0: none)
        int32_t n;
        int32_t capacity;
    } const cases[] = {
        { 0, 1, 512 }, { 0, 600, 640 },   { 0, 513, 640 },   { 0, 640, 768 },
        { 0, 0, 512 }, { 512, 100, 512 }, { 512, 511, 512 }, { 640, 700, 768 },
    };
    for (Case const& c : cases) {
        DynArray<T> a;
        if (c.start)
            reserve(a, c.start);
        // Gives the array three live elements only when the first reservation made room, so the
        // following check that reserving keeps the count has something to keep.
        a.count = a.capacity > 3 ? 3 : 0;
        int32_t const count = a.count;
        reserve(a, c.n);
        EXPECT_EQ(a.capacity, c.capacity) << c.start << " then " << c.n;
        EXPECT_EQ(a.count, count) << "a reservation never changes the count";
    }
}

// Frames and sub-meshes are held to one and the same table.
TEST(MeshStorage, FramesAndSubmeshesAreReservedByTheGrowthRule)
{
    check_reservations<MeshFrame>(&x3d_resize_frames);
    check_reservations<MeshObjectX>(&x3d_resize_submeshes);
}

TEST(MeshStorage, ReservingExactlyTheCapacityReallocatesAndKeepsEveryElement)
{
    DynArray<MeshFrame> frames;
    x3d_resize_frames(frames, 1);
    // The count is set past the single requested element, so element 1 lives in the 512 slots the
    // first reservation gave.
    frames.count = 2;
    frames[1].raw.append(corner(1, 2, 3));
    frames[1].radius = 4;
    MeshFrame const* before = frames.data;
    // Asking for 512 when the capacity is already 512 still moves the storage to a new block,
    // which is why the data pointer must differ while the capacity stays 512.
    x3d_resize_frames(frames, 512);
    EXPECT_NE(frames.data, before);
    EXPECT_EQ(frames.capacity, 512);
    ASSERT_EQ(frames[1].raw.count, 1);
    EXPECT_EQ(frames[1].raw[0].y, 2.0f);
    EXPECT_EQ(frames[1].radius, 4.0f);
    EXPECT_EQ(frames[2].raw.count, 0) << "elements beyond the count are empty";
    EXPECT_EQ(frames[2].raw.data, nullptr);
}

TEST(MeshStorage, ACopiedFrameHasEqualListsAndBounds)
{
    MeshFrame a;
    // 700 vertices go past the 512 of a first reservation, so the copy has to carry a grown list.
    for (int i = 0; i < 700; ++i)
        a.raw.append(corner(static_cast<float>(i), 0, 0));
    a.triangles.append(corner(7, 8, 9));
    a.radius = 2.5f;
    a.centre[0] = 1, a.centre[1] = 2, a.centre[2] = 3;
    MeshFrame b;
    b.assign(a);
    ASSERT_EQ(b.raw.count, 700);
    ASSERT_EQ(b.triangles.count, 1);
    EXPECT_EQ(std::memcmp(b.raw.data, a.raw.data, sizeof(MeshVertex) * 700), 0);
    EXPECT_EQ(b.triangles[0].z, 9.0f);
    EXPECT_EQ(b.radius, 2.5f);
    EXPECT_EQ(b.centre[2], 3.0f);
}

TEST(MeshStorage, SubmeshesMovedByArrayGrowthKeepTheirListNamesAndVertices)
{
    DynArray<MeshObjectX> meshes;
    x3d_resize_submeshes(meshes, 1);
    // Filling all 512 slots of the first reservation means that reserving 513 must grow the array
    // to 640 and move every sub-mesh.
    meshes.count = 512;
    for (int32_t i = 0; i < 512; ++i) {
        meshes[i].list_ids.append(1000 + i);
        meshes[i].frames.append(MeshFrame());
        meshes[i].frames[0].raw.append(corner(static_cast<float>(i), 0, 0));
        meshes[i].ta = i;
    }
    x3d_resize_submeshes(meshes, 513);
    ASSERT_EQ(meshes.capacity, 640);
    for (int32_t i = 0; i < 512; ++i) {
        ASSERT_EQ(meshes[i].list_ids.count, 1);
        EXPECT_EQ(meshes[i].list_ids[0], 1000 + i);
        EXPECT_EQ(meshes[i].frames[0].raw[0].x, static_cast<float>(i));
        EXPECT_EQ(meshes[i].ta, i);
    }
    MeshObjectX copy(meshes[3]);
    EXPECT_EQ(copy.list_ids[0], 1003);
    EXPECT_EQ(copy.frames[0].raw[0].x, 3.0f);
    EXPECT_EQ(meshes[3].list_ids[0], 1003) << "a copy leaves its source alone";
}

TEST(MeshStorage, ClearKeepsStorageUnlessToldToFreeItAndNeverTouchesListNames)
{
    MeshObjectX m;
    m.frames.append(MeshFrame());
    m.frames[0].raw.append(corner(0, 0, 0));
    m.frames[0].triangles.append(corner(0, 0, 0));
    m.colours.append(5);
    m.list_ids.append(42);
    m.normals_done = 1;
    // Saved so the check after clear(false) can show that frame 0 kept its vertex storage and not
    // just its count.
    int32_t const raw_capacity = m.frames[0].raw.capacity;

    m.clear(false);
    EXPECT_EQ(m.frames.count, 0);
    EXPECT_EQ(m.colours.count, 0);
    EXPECT_EQ(m.normals_done, 0);
    EXPECT_GT(m.frames.capacity, 0);
    EXPECT_GT(m.colours.capacity, 0);
    // Frame 0 is read past the count of 0 to see that its storage was emptied in place.
    EXPECT_EQ(m.frames[0].raw.count, 0);
    EXPECT_EQ(m.frames[0].raw.capacity, raw_capacity);
    EXPECT_EQ(m.frames[0].triangles.count, 0);

    // Brings frame 0 back into the count so clear(true) has a frame to free.
    m.frames.count = 1;
    m.clear(true);
    EXPECT_EQ(m.frames.data, nullptr);
    EXPECT_EQ(m.frames.capacity, 0);
    EXPECT_EQ(m.colours.data, nullptr);
    EXPECT_EQ(m.colours.capacity, 0);
    ASSERT_EQ(m.list_ids.count, 1);
    EXPECT_EQ(m.list_ids[0], 42);
}

// Channels are read from the low three bytes as 0x00BBGGRR, so 0x00FF0000 gives blue 1.
TEST(MeshStorage, VertexColoursBecomeChannelsOverTwoFiftyFiveAndWhiteFromFFFFFFFC)
{
    MeshVertex const blue = x3d_vertex_of_colour(0x00FF0000);
    EXPECT_EQ(blue.r, 0.0f);
    EXPECT_EQ(blue.g, 0.0f);
    EXPECT_EQ(blue.b, 1.0f);
    for (uint32_t c : { 0xFFFFFFFCu, 0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu }) {
        MeshVertex const w = x3d_vertex_of_colour(c);
        EXPECT_EQ(w.r, 1.0f);
        EXPECT_EQ(w.g, 1.0f);
        EXPECT_EQ(w.b, 1.0f);
        // Only the colour is filled in; the position stays at zero.
        EXPECT_EQ(w.x, 0.0f);
        EXPECT_EQ(w.colour, c);
    }
    // Every byte value as the division by 255.0 rounds it to float32.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // Shifting by 8 puts the byte in the green channel, which must equal the byte divided by
        // 255.0 in double, then rounded to float.
        MeshVertex const v = x3d_vertex_of_colour(byte << 8);
        ASSERT_EQ(v.g, static_cast<float>(static_cast<double>(byte) / 255.0)) << byte;
    }
    // Bytes above blue are not a channel.
    EXPECT_EQ(x3d_vertex_of_colour(0x7F000000).b, 0.0f);
}

} // namespace
