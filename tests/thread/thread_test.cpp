// Threads and error-checking mutexes.
#include "thread/thread.h"
#include "thread/thread_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace {

// Increments the shared counter and returns the same pointer, so a join can check that the
// thread's result reaches its caller.
void* add_one(void* p)
{
    auto* n = static_cast<std::atomic<int>*>(p);
    ++*n;
    return p;
}

TEST(Thread, JoinableThreadGivesSmallIdAndJoinsWithItsResult)
{
    std::atomic<int> n { 0 };
    // A last argument of 1 asks for a joinable thread, which must come back with a positive id.
    int32_t id = thr_start(add_one, &n, 1);
    ASSERT_GT(id, 0);
    void* result = nullptr;
    EXPECT_EQ(thr_join(id, &result), 0);
    EXPECT_EQ(result, &n);
    EXPECT_EQ(n.load(), 1);
    // The id is spent once joined.
    EXPECT_EQ(thr_join(id, &result), 3);
    // Ids 0 and negative give the same 3 as a spent id.
    EXPECT_EQ(thr_join(0, &result), 3);
    EXPECT_EQ(thr_join(-5, &result), 3);
}

TEST(Thread, DetachedThreadGivesZero)
{
    std::atomic<int> n { 0 };
    // With 0 the thread is detached and no id comes back. The loop polls for up to 2000 sleeps of
    // 1 ms until the increment shows.
    EXPECT_EQ(thr_start(add_one, &n, 0), 0);
    for (int i = 0; i < 2000 && n.load() == 0; ++i)
        thr_sleep_ms(1);
    EXPECT_EQ(n.load(), 1);
}

TEST(Thread, SleepSplitsSecondsAndMilliseconds)
{
    auto t0 = std::chrono::steady_clock::now();
    // The sleep lasts over a second, so both the seconds part and the milliseconds part are used.
    // Only a lower bound is checked, since a sleep may overrun.
    thr_sleep_ms(1020);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 1020);
    thr_sleep_ms(-10); // returns at once
}

TEST(Mutex, MissingHandlesGive22)
{
    EXPECT_EQ(thr_mutex_create(nullptr), 22);
    MutexHandle none = nullptr;
    EXPECT_EQ(thr_mutex_lock(&none), 22);
    EXPECT_EQ(thr_mutex_unlock(&none), 22);
    EXPECT_EQ(thr_mutex_destroy(&none), 22);
    EXPECT_EQ(thr_mutex_lock(nullptr), 22);
    EXPECT_EQ(thr_mutex_unlock(nullptr), 22);
    EXPECT_EQ(thr_mutex_destroy(nullptr), 22);
}

TEST(Mutex, OutOfMemoryGives12AndLeavesTheHandle)
{
    // An allocator that always returns null stands in for running out of memory. The previous
    // allocator is restored afterwards so later tests get real mutexes.
    MutexAllocator previous = thr_set_mutex_allocator([]() -> ThreadMutex* { return nullptr; });
    MutexHandle m = nullptr;
    EXPECT_EQ(thr_mutex_create(&m), 12);
    EXPECT_EQ(m, nullptr);
    thr_set_mutex_allocator(previous);
}

TEST(Mutex, ErrorCheckingRefusesRelockAndForeignUnlock)
{
    MutexHandle m = nullptr;
    ASSERT_EQ(thr_mutex_create(&m), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(thr_mutex_unlock(&m), EPERM); // not held
    EXPECT_EQ(thr_mutex_lock(&m), 0);
    EXPECT_EQ(thr_mutex_lock(&m), EDEADLK); // held by this thread: no deadlock
    // Another thread may not unlock it.
    struct Probe {
        MutexHandle* m;
        int32_t rc = -1;
    } probe { &m };
    // The lambda captures nothing, so it converts to a plain function pointer. Its input and
    // result travel through Probe.
    int32_t id = thr_start(
        [](void* p) -> void* {
            auto* pr = static_cast<Probe*>(p);
            pr->rc = thr_mutex_unlock(pr->m);
            return nullptr;
        },
        &probe, 1);
    ASSERT_GT(id, 0);
    // The join completes before probe.rc is read, so the thread's write is seen.
    ASSERT_EQ(thr_join(id, nullptr), 0);
    EXPECT_EQ(probe.rc, EPERM);
    EXPECT_EQ(thr_mutex_unlock(&m), 0);
    EXPECT_EQ(thr_mutex_destroy(&m), 0);
    // Destroy resets the handle to null, so the second destroy below finds no mutex.
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(thr_mutex_destroy(&m), 22); // a second destroy finds nothing
}

} // namespace
