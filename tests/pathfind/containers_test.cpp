// The planner's containers: node pool, closed-set hash table with its
// iterator, and the fixed-capacity deque.
#include "pathfind/fixed_deque.h"
#include "pathfind/node_factory.h"
#include "pathfind/node_hash_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Value-initialising the Node zeroes every field, so `next` starts as null and only the cell
// coordinates differ between test nodes.
Node make_node(int32_t x, int32_t y)
{
    Node n {};
    n.x = x;
    n.y = y;
    return n;
}

// The pool hands out nodes[used] and bumps `used`; `count` is the reserved size and allocate
// returns null once `used` reaches it.
TEST(NodeFactory, HandsOutInIndexOrderAndTakesBackCounts)
{
    NodeFactory pool;
    EXPECT_EQ(pool.allocate(), nullptr); // before any reserve
    EXPECT_EQ(pool.reserve(0), 0);
    EXPECT_EQ(pool.count, 0u);

    ASSERT_EQ(pool.reserve(3), 1);
    EXPECT_EQ(pool.count, 3u);
    EXPECT_EQ(pool.allocate(), &pool.nodes[0]);
    EXPECT_EQ(pool.allocate(), &pool.nodes[1]);
    EXPECT_EQ(pool.allocate(), &pool.nodes[2]);
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_EQ(pool.used, 3u);

    // release takes no node: it only lowers `used`, so the next allocate hands back the most
    // recently given slot, here nodes[2].
    pool.release();
    EXPECT_EQ(pool.used, 2u);
    EXPECT_EQ(pool.allocate(), &pool.nodes[2]);
    for (int i = 0; i < 5; ++i)
        pool.release();
    // Five releases against a `used` of 1 must stop at zero rather than wrap the unsigned counter.
    EXPECT_EQ(pool.used, 0u); // never below 0

    // reserve(0) keeps the pool; another size replaces it and resets `used`.
    pool.allocate();
    EXPECT_EQ(pool.reserve(0), 0);
    EXPECT_EQ(pool.count, 3u);
    EXPECT_EQ(pool.used, 1u);
    ASSERT_EQ(pool.reserve(5), 1);
    EXPECT_EQ(pool.count, 5u);
    EXPECT_EQ(pool.used, 0u);
}

// The 4-node pool reserved first shows that a failed reserve drops the earlier pool instead of
// leaving it in place.
TEST(NodeFactory, ReserveBeyondMemoryLeavesAnEmptyPool)
{
    NodeFactory pool;
    ASSERT_EQ(pool.reserve(4), 1);
    // Four billion node pointers and nodes cannot be had on a test machine,
    // and on a 32-bit one the array size does not even fit size_t.
    if (sizeof(void*) == 4) {
        // 0xFFFFFFFF nodes cannot be sized on a 32-bit build, so reserve reports 0 and the pool
        // reads as never reserved.
        EXPECT_EQ(pool.reserve(0xFFFFFFFFu), 0);
        EXPECT_EQ(pool.count, 0u);
        EXPECT_EQ(pool.nodes, nullptr);
        EXPECT_EQ(pool.allocate(), nullptr);
    }
}

// resize returns the bit count it kept: odd requests drop to the even value below (25 gives 24, 7
// gives 6), so both coordinates get the same number of bits.
TEST(NodeHashTable, ResizeKeepsEvenBitsUpTo24)
{
    NodeHashTable table;
    EXPECT_EQ(table.bits, 0u);
    EXPECT_EQ(table.resize(25), 24u);
    EXPECT_EQ(table.resize(23), 22u);
    EXPECT_EQ(table.resize(7), 6u);
    EXPECT_EQ(table.resize(0), 0u);
    EXPECT_EQ(table.bucket_count(), 1u);
}

// With 8 bits, each coordinate keeps its low 4 bits: the column fills the low nibble and the row
// the high one.
TEST(NodeHashTable, KeyIsLowBitsOfColumnAndRowSideBySide)
{
    NodeHashTable table;
    table.resize(8);
    // 1 and 2 give 0x21; 17 and 18 keep the same low nibbles, so they collide on purpose.
    EXPECT_EQ(table.key(1, 2), 0x21u);
    EXPECT_EQ(table.key(17, 18), 0x21u);
    EXPECT_EQ(table.key(-1, 0), 15u);
    EXPECT_EQ(table.key(0, -1), 0xF0u);
    table.resize(0);
    EXPECT_EQ(table.key(12345, -678), 0u);
}

// Duplicate checks compare node pointers, so two distinct nodes for the same cell can both sit in
// one chain.
TEST(NodeHashTable, InsertTestsIdentityNotCoordinates)
{
    NodeHashTable table;
    table.resize(8);
    Node a = make_node(3, 4);
    Node b = make_node(3, 4);
    Node c = make_node(19, 20); // same bucket as (3, 4)
    EXPECT_EQ(table.insert(nullptr), 0);
    EXPECT_EQ(table.insert(&a), 1);
    // Inserting the same pointer again returns 0 and leaves the count at 1.
    EXPECT_EQ(table.insert(&a), 0);
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(table.insert(&b), 1);
    EXPECT_EQ(table.insert(&c), 1);
    EXPECT_EQ(table.count(), 3u);
    // Newest first within the chain.
    uint32_t bucket = table.key(3, 4);
    EXPECT_EQ(table.buckets[bucket], &c);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.next, &a);

    NodeHashTable::Iterator it(table);
    // find skips c, whose (19, 20) only shares the bucket, and stops on b; `link` is left on the
    // pointer that holds b, which is what unlink splices.
    EXPECT_EQ(it.find(3, 4), &b); // the newer of the two equal cells
    EXPECT_EQ(it.link, &c.next);
    EXPECT_EQ(it.bucket, bucket);
}

// (17, 17) hashes to the same bucket as (1, 1), so find walks the whole chain and ends on the null
// link after a.
TEST(NodeHashTable, FindAbsentCellEndsOnTheEmptyLink)
{
    NodeHashTable table;
    table.resize(8);
    Node a = make_node(1, 1);
    table.insert(&a);
    NodeHashTable::Iterator it(table);
    EXPECT_EQ(it.find(17, 17), nullptr);
    EXPECT_EQ(it.link, &a.next);
    EXPECT_EQ(it.unlink(), nullptr);
    EXPECT_EQ(table.count(), 1u);

    // An iterator built on a null table answers as if over an empty one.
    NodeHashTable::Iterator none(static_cast<NodeHashTable*>(nullptr));
    EXPECT_EQ(none.find(1, 1), nullptr);
    EXPECT_EQ(none.first(), nullptr);
}

// Two bits mean one bit per coordinate: (0, 0), (2, 0) and (4, 0) all land in bucket 0.
TEST(NodeHashTable, UnlinkTakesTheFoundNodeOutOfItsChain)
{
    NodeHashTable table;
    table.resize(2); // 2 x 2 buckets
    Node a = make_node(0, 0), b = make_node(2, 0), c = make_node(4, 0);
    table.insert(&a);
    table.insert(&b);
    table.insert(&c); // chain: c, b, a
    NodeHashTable::Iterator it(table);
    EXPECT_EQ(it.find(2, 0), &b);
    EXPECT_EQ(it.unlink(), &b);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(*it.link, &a);
    EXPECT_EQ(table.count(), 2u);
}

// Keys with 2 bits: (1, 0) and (3, 0) go to bucket 1, (0, 1) to 2, (1, 1) to 3; the walk goes
// bucket by bucket, newest first within each.
TEST(NodeHashTable, IteratorWalksBucketsInOrderAndErasesAsItGoes)
{
    NodeHashTable table;
    table.resize(2);
    Node a = make_node(1, 0), b = make_node(3, 0), c = make_node(0, 1), d = make_node(1, 1);
    table.insert(&a); // bucket 1
    table.insert(&b); // bucket 1, in front of a
    table.insert(&c); // bucket 2
    table.insert(&d); // bucket 3

    NodeHashTable::Iterator it(table);
    std::vector<Node*> seen;
    for (Node* n = it.first(); n != nullptr; n = it.next())
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<Node*> { &b, &a, &c, &d }));
    EXPECT_EQ(it.next(), nullptr);

    // erase_next within one chain, then across buckets.
    NodeHashTable::Iterator e(table);
    EXPECT_EQ(e.first(), &b);
    // erase_next returns the current node, leaves `link` on the same slot, now holding a, and
    // moves `node` on, crossing into the next non-empty bucket when the chain runs out.
    EXPECT_EQ(e.erase_next(), &b);
    EXPECT_EQ(e.node, &a);
    EXPECT_EQ(e.link, &table.buckets[1]);
    EXPECT_EQ(table.buckets[1], &a);
    EXPECT_EQ(e.erase_next(), &a);
    EXPECT_EQ(e.node, &c);
    EXPECT_EQ(table.buckets[1], nullptr);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(e.erase_next(), &c);
    EXPECT_EQ(e.erase_next(), &d);
    EXPECT_EQ(e.node, nullptr);
    EXPECT_EQ(e.erase_next(), nullptr);
    EXPECT_EQ(table.count(), 0u);

    // A table never resized has no buckets, yet first still returns null.
    NodeHashTable empty_table;
    NodeHashTable::Iterator empty_walk(empty_table);
    EXPECT_EQ(empty_walk.first(), nullptr);
}

// release_all calls release once per chained node, three times here, but the pool's floor at zero
// keeps `used` from going below 0 for the node it never handed out.
TEST(NodeHashTable, ReleaseAllReturnsOnePerNodeAndStopsAtZero)
{
    NodeFactory pool;
    pool.reserve(4);
    Node* a = pool.allocate();
    Node* b = pool.allocate();
    *a = make_node(0, 0);
    *b = make_node(5, 5);
    NodeHashTable table;
    table.resize(8);
    table.insert(a);
    table.insert(b);
    // A stack node outside the pool stands for a chain longer than what the pool has out.
    Node extra = make_node(9, 9);
    table.insert(&extra); // three chained, two handed out
    table.release_all(pool);
    EXPECT_EQ(pool.used, 0u);
    EXPECT_EQ(table.count(), 0u);
}

// Copying duplicates the bucket array but not the nodes: both tables point into the same chains.
TEST(NodeHashTable, CopiesShareChainsAndZeroForgetsThem)
{
    NodeHashTable table;
    table.resize(4);
    Node a = make_node(1, 2);
    table.insert(&a);
    NodeHashTable copy(table);
    EXPECT_EQ(copy.bits, 4u);
    // A separate bucket array is what lets zero() clear one table without touching the copy.
    EXPECT_NE(copy.buckets, table.buckets);
    EXPECT_EQ(copy.count(), 1u);
    NodeHashTable assigned;
    assigned = table;
    assigned = assigned;
    EXPECT_EQ(assigned.count(), 1u);
    NodeHashTable::Iterator it(assigned);
    EXPECT_EQ(it.find(1, 2), &a);
    table.zero();
    EXPECT_EQ(table.count(), 0u);
    EXPECT_EQ(copy.count(), 1u);

    // Without buckets the table answers as an empty one (and is not freed twice).
    copy.free_buckets();
    // After free_buckets the table refuses inserts and reports no nodes instead of touching freed
    // memory.
    EXPECT_EQ(copy.count(), 0u);
    EXPECT_EQ(copy.insert(&a), 0);
    NodeHashTable::Iterator gone(copy);
    EXPECT_EQ(gone.find(1, 2), nullptr);
}

// A deque of four pointers to these letters.
struct DequeFixture : testing::Test {
    // The deque stores pointers to these fields, so contents() reads the letters back through
    // them.
    char a = 'a', b = 'b', c = 'c', d = 'd', e = 'e';
    FixedDeque<char*> q;
    void SetUp() override { q.reserve(4); }
    // Leaves the deque empty with head and tail at physical index 2.
    void move_head_to_2()
    {
        // Three pushes then two front erases move head to 2; the pop_back then empties the deque
        // without moving head back.
        q.push_back(&e);
        q.push_back(&e);
        q.push_back(&e);
        q.erase_at(0);
        q.erase_at(0);
        q.pop_back();
        ASSERT_EQ(q.head, 2u);
        ASSERT_EQ(q.size(), 0u);
    }
    // Reads in logical order through at(), which counts from head, not from physical index 0.
    std::vector<char> contents() const
    {
        std::vector<char> out;
        for (uint32_t p = 0; p < q.size(); ++p)
            out.push_back(*q.at(p));
        return out;
    }
};

TEST_F(DequeFixture, FillsAndRefusesWhenFull)
{
    EXPECT_EQ(q.size(), 0u);
    q.push_back(&a);
    q.push_back(&b);
    q.push_back(&c);
    q.push_back(&d);
    EXPECT_EQ(q.size(), 4u);
    // head == tail both when full and when empty; the `empty` flag tells the two apart.
    EXPECT_EQ(q.head, q.tail);
    EXPECT_EQ(q.empty, 0);
    // A push onto a full deque is dropped silently, while insert_at reports 0 for every position.
    q.push_back(&e);
    for (uint32_t p = 0; p <= 4; ++p)
        EXPECT_EQ(q.insert_at(p, &e), 0);
    EXPECT_EQ(contents(), (std::vector<char> { 'a', 'b', 'c', 'd' }));
    EXPECT_EQ(q.pop_back(), &d);
    EXPECT_EQ(q.size(), 3u);
}

// Inserting at the front steps head back one, wrapping from 0 to capacity - 1.
TEST_F(DequeFixture, InsertAtFrontWithHeadZeroWrapsToTheLastIndex)
{
    q.push_back(&a);
    EXPECT_EQ(q.insert_at(0, &b), 1);
    EXPECT_EQ(q.head, 3u);
    EXPECT_EQ(q.buffer[3], &b);
    EXPECT_EQ(contents(), (std::vector<char> { 'b', 'a' }));
}

TEST_F(DequeFixture, InsertInTheMiddleRebuildsFromIndexZero)
{
    // a, b, c with head 2: physical [c, ., a, b].
    move_head_to_2();
    q.push_back(&a);
    q.push_back(&b);
    q.push_back(&c);
    ASSERT_EQ(q.head, 2u);
    ASSERT_EQ(contents(), (std::vector<char> { 'a', 'b', 'c' }));

    // A middle insert rewrites the elements from physical index 0 in logical order, so head
    // becomes 0 and, being full, tail wraps to 0 as well.
    EXPECT_EQ(q.insert_at(1, &d), 1);
    EXPECT_EQ(q.head, 0u);
    EXPECT_EQ(q.tail, 0u);
    EXPECT_EQ(q.empty, 0);
    EXPECT_EQ(q.size(), 4u);
    EXPECT_EQ(contents(), (std::vector<char> { 'a', 'd', 'b', 'c' }));
}

// insert_at accepts only positions 0 to size; position size is an append.
TEST_F(DequeFixture, InsertRefusesPositionsPastTheSize)
{
    EXPECT_EQ(q.insert_at(1, &a), 0);
    q.push_back(&a);
    q.push_back(&b);
    EXPECT_EQ(q.insert_at(3, &c), 0);
    // A position that would wrap round the ring onto the tail.
    EXPECT_EQ(q.insert_at(6, &c), 0);
    EXPECT_EQ(contents(), (std::vector<char> { 'a', 'b' }));
    EXPECT_EQ(q.insert_at(2, &c), 1); // at the back
    EXPECT_EQ(contents(), (std::vector<char> { 'a', 'b', 'c' }));
}

TEST_F(DequeFixture, EraseBackFrontAndMiddleOfAWrappedDeque)
{
    // Physical [c, d, a, b], head 2: positions a, b, c, d.
    move_head_to_2();
    q.push_back(&a);
    q.push_back(&b);
    q.push_back(&c);
    q.push_back(&d);
    ASSERT_EQ(contents(), (std::vector<char> { 'a', 'b', 'c', 'd' }));

    EXPECT_EQ(q.erase_at(4), 0);
    EXPECT_EQ(q.erase_at(3), 1); // back
    EXPECT_EQ(contents(), (std::vector<char> { 'a', 'b', 'c' }));
    EXPECT_EQ(q.erase_at(0), 1); // front
    EXPECT_EQ(contents(), (std::vector<char> { 'b', 'c' }));
    q.push_back(&d);
    q.push_back(&e); // wraps again
    EXPECT_EQ(contents(), (std::vector<char> { 'b', 'c', 'd', 'e' }));
    EXPECT_EQ(q.erase_at(2), 1); // middle
    // Before this erase the ring held [c, d, e, b] with head 3; a middle erase rebuilds from index
    // 0 just as a middle insert does.
    EXPECT_EQ(q.head, 0u);
    EXPECT_EQ(contents(), (std::vector<char> { 'b', 'c', 'e' }));
    EXPECT_EQ(q.erase_at(1), 1);
    EXPECT_EQ(q.erase_at(1), 1);
    // One element left: head and tail differ, so `empty` stays 0 until the last erase sets it.
    EXPECT_EQ(q.empty, 0);
    EXPECT_EQ(q.erase_at(0), 1);
    EXPECT_EQ(q.empty, 1);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.erase_at(0), 0);
}

// With no capacity reserved every change is refused, and pop_back returns a value-initialised
// element.
TEST(FixedDeque, WithoutCapacityRefusesEverything)
{
    FixedDeque<int> q;
    q.push_back(1);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.insert_at(0, 1), 0);
    EXPECT_EQ(q.erase_at(0), 0);
    EXPECT_EQ(q.pop_back(), 0);
    q.reserve(2);
    q.push_back(7);
    // clear puts head and tail back at index 0 as well as emptying the deque.
    q.clear();
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.head, 0u);
    EXPECT_EQ(q.tail, 0u);
}

} // namespace
