// The open list's order: smallest f first, equal f in insertion order, a
// requeued node (its g lowered, as the search lowers it) placed as if
// inserted anew; and the same order once the insertion numbers run out and
// are handed out afresh, and when the heap starts with room for one entry
// and must grow.
#include "pathfind/cell_queue.h"
#include "pathfind/node_factory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct QueueStart {
    uint32_t next_insertion;
    uint32_t first_entries; // 0: the default
};

struct CellQueueFixture : testing::TestWithParam<QueueStart> {
    NodeFactory pool;
    CellQueue queue;

    void SetUp() override
    {
        pool.reserve(16);
        ASSERT_TRUE(queue.reserve(4, 4, 16, pool, GetParam().first_entries));
        queue.set_next_insertion_for_testing(GetParam().next_insertion);
    }
    // Queues the node of cell (x, 0) under key f.
    void push(int32_t x, float f)
    {
        Node* n = pool.allocate();
        *n = Node { nullptr, x, 0, f, 1000.0f, nullptr };
        ASSERT_TRUE(queue.push(queue.cell_of(x, 0), n));
    }
    // Gives the open node of cell (x, 0) key f and a lower g, and requeues it.
    void requeue(int32_t x, float f)
    {
        Node* n = queue.node_at(queue.cell_of(x, 0));
        n->f = f;
        n->g -= 1.0f;
        ASSERT_TRUE(queue.requeue(queue.cell_of(x, 0)));
    }
    std::vector<int32_t> drain()
    {
        std::vector<int32_t> order;
        while (!queue.open_empty())
            order.push_back(queue.pop_into_closed()->x);
        return order;
    }
};

TEST_P(CellQueueFixture, SmallestFirstThenEarliest)
{
    push(0, 5.0f);
    push(1, 3.0f);
    push(2, 5.0f);
    push(3, 3.0f);
    // Cell 0 gets a new key equal to cell 2's: it now counts as the later one.
    requeue(0, 5.0f);
    Node* zero = queue.node_at(queue.cell_of(0, 0));
    EXPECT_EQ(drain(), (std::vector<int32_t> { 1, 3, 2, 0 }));
    EXPECT_EQ(queue.closed_count(), 4u);
    EXPECT_TRUE(queue.is_closed(queue.cell_of(2, 0)));

    // A closed node reopened goes behind the open nodes of its key.
    push(4, 1.0f);
    zero->f = 1.0f;
    zero->g -= 1.0f;
    EXPECT_TRUE(queue.reopen(queue.cell_of(0, 0)));
    EXPECT_EQ(queue.closed_count(), 3u);
    EXPECT_EQ(drain(), (std::vector<int32_t> { 4, 0 }));
}

TEST_P(CellQueueFixture, FullListRefusesAndForgetsAReopenedCell)
{
    ASSERT_TRUE(queue.reserve(4, 4, 1, pool, GetParam().first_entries));
    push(0, 1.0f);
    Node* other = pool.allocate();
    *other = Node { nullptr, 1, 0, 2.0f, 0.0f, nullptr };
    EXPECT_FALSE(queue.push(queue.cell_of(1, 0), other));
    EXPECT_EQ(queue.node_at(queue.cell_of(1, 0)), nullptr);
    EXPECT_EQ(queue.open_count(), 1u);

    EXPECT_EQ(queue.pop_into_closed()->x, 0);
    push(2, 3.0f); // fills the list again
    EXPECT_FALSE(queue.reopen(queue.cell_of(0, 0)));
    EXPECT_EQ(queue.node_at(queue.cell_of(0, 0)), nullptr);
    EXPECT_EQ(queue.closed_count(), 0u);
    EXPECT_EQ(queue.open_count(), 1u);
}

TEST_P(CellQueueFixture, ManyRequeuesLeaveTheOrderOfTheLastKeys)
{
    // Every requeue leaves an entry behind; far more of them than the list
    // has room for makes it sweep those out, more than once.
    for (int32_t x = 0; x < 4; ++x)
        push(x, 10.0f);
    for (int round = 0; round < 200; ++round)
        requeue(round % 4, static_cast<float>((round * 7) % 5));
    // Last keys: cell 0 (round 196) 2, cell 1 (197) 4, cell 2 (198) 1,
    // cell 3 (199) 3.
    EXPECT_EQ(queue.open_count(), 4u);
    EXPECT_EQ(drain(), (std::vector<int32_t> { 2, 0, 3, 1 }));
    EXPECT_EQ(queue.closed_count(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Starts, CellQueueFixture,
                         testing::Values(QueueStart { 0, 0 }, QueueStart { 0xFFFFFFFFu - 3, 0 },
                                         QueueStart { 0xFFFFFFFFu, 0 }, QueueStart { 0, 1 },
                                         QueueStart { 0xFFFFFFFFu - 3, 1 }));
} // namespace
