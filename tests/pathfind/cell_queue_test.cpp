// The open list's order: smallest f first, equal f in insertion order, a
// requeued node placed as if inserted anew; and the same order once the
// insertion numbers run out and are handed out afresh.
#include "pathfind/cell_queue.h"
#include "pathfind/node_factory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CellQueueFixture : testing::TestWithParam<uint32_t> {
    NodeFactory pool;
    CellQueue queue;

    void SetUp() override
    {
        pool.reserve(16);
        ASSERT_TRUE(queue.reserve(4, 4, 16, pool));
        queue.set_next_insertion_for_testing(GetParam());
    }
    // Queues the node of cell (x, 0) under key f.
    void push(int32_t x, float f)
    {
        Node* n = pool.allocate();
        *n = Node { nullptr, x, 0, f, 0.0f, nullptr };
        ASSERT_TRUE(queue.push(queue.cell_of(x, 0), n));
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
    Node* zero = queue.node_at(queue.cell_of(0, 0));
    zero->f = 5.0f;
    queue.requeue(queue.cell_of(0, 0));
    EXPECT_EQ(drain(), (std::vector<int32_t> { 1, 3, 2, 0 }));
    EXPECT_EQ(queue.closed_count(), 4u);
    EXPECT_TRUE(queue.is_closed(queue.cell_of(2, 0)));

    // A closed node reopened goes behind the open nodes of its key.
    push(4, 1.0f);
    zero->f = 1.0f;
    EXPECT_TRUE(queue.reopen(queue.cell_of(0, 0)));
    EXPECT_EQ(queue.closed_count(), 3u);
    EXPECT_EQ(drain(), (std::vector<int32_t> { 4, 0 }));
}

TEST_P(CellQueueFixture, FullListRefusesAndForgetsAReopenedCell)
{
    ASSERT_TRUE(queue.reserve(4, 4, 1, pool));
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
    for (int round = 0; round < 200; ++round) {
        uint32_t const cell = queue.cell_of(round % 4, 0);
        queue.node_at(cell)->f = static_cast<float>((round * 7) % 5);
        queue.requeue(cell);
    }
    // Last keys: cell 0 (round 196) 2, cell 1 (197) 4, cell 2 (198) 1,
    // cell 3 (199) 3.
    EXPECT_EQ(queue.open_count(), 4u);
    EXPECT_EQ(drain(), (std::vector<int32_t> { 2, 0, 3, 1 }));
    EXPECT_EQ(queue.closed_count(), 4u);
}

INSTANTIATE_TEST_SUITE_P(InsertionNumbers, CellQueueFixture, testing::Values(0u, 0xFFFFFFFFu - 3, 0xFFFFFFFFu));

}
