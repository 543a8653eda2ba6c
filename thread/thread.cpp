// Threads and error-checking mutexes. A joinable thread's pthread_t stays in a
// table here and the program sees only its int32 index, which fits where
// pthread_t does not (64-bit hosts).
#include "thread/thread.h"
#include "thread/thread_internal.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <vector>

// Wraps the pthread mutex so that callers only ever hold an opaque pointer to it.
struct ThreadMutex {
    pthread_mutex_t mutex;
};

namespace {

struct ThreadTable {
    // A static initializer, so the table can be used from the very first thr_start without any
    // setup call.
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    // Slot i holds thread id i + 1; a free slot is reused.
    std::vector<pthread_t> threads;
    std::vector<bool> in_use;

    // Finds the first free slot by linear search and reuses it. With slots used, free, used, it
    // takes slot 1 and returns id 2; ids start at 1 because thr_start returns 0 for detached
    // threads.
    int32_t add(pthread_t t)
    {
        pthread_mutex_lock(&lock);
        size_t i = 0;
        while (i < in_use.size() && in_use[i])
            ++i;
        if (i == in_use.size()) {
            threads.push_back(t);
            in_use.push_back(true);
        } else {
            threads[i] = t;
            in_use[i] = true;
        }
        pthread_mutex_unlock(&lock);
        return static_cast<int32_t>(i + 1);
    }

    // Takes the thread out of the table; false for an unknown id.
    bool take(int32_t id, pthread_t& out)
    {
        pthread_mutex_lock(&lock);
        // The id is range-checked before indexing, so 0, negative or too-large ids fail. Clearing
        // the slot means a second join of the same id gets ESRCH.
        bool found = id > 0 && static_cast<size_t>(id) <= in_use.size() && in_use[id - 1];
        if (found) {
            out = threads[id - 1];
            in_use[id - 1] = false;
        }
        pthread_mutex_unlock(&lock);
        return found;
    }
};

ThreadTable& thread_table()
{
    static ThreadTable table;
    return table;
}

ThreadMutex* allocate_mutex()
{
    return new (std::nothrow) ThreadMutex;
}

// Every mutex is allocated through this pointer, which thr_set_mutex_allocator can replace.
MutexAllocator mutex_allocator = allocate_mutex;

// Both a null pointer to the handle and a null handle count as no mutex.
bool missing(MutexHandle const* handle)
{
    return !handle || !*handle;
}

} // namespace

int32_t thr_start(ThreadEntry entry, void* argument, int32_t want_handle)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    // A detached thread needs no join, so it is never put in the table.
    pthread_attr_setdetachstate(&attr, want_handle ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, entry, argument);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return -1;
    return want_handle ? thread_table().add(thread) : 0;
}

int32_t thr_yield()
{
    return sched_yield();
}

int32_t thr_join(int32_t thread_id, void** result)
{
    pthread_t thread;
    // The slot is freed before the join, so the id can be handed to a new thread while this join
    // waits.
    if (!thread_table().take(thread_id, thread))
        return ESRCH;
    return pthread_join(thread, result);
}

void thr_sleep_ms(int32_t n)
{
    // Signed division: a negative count gives a negative time and no sleep.
    struct timespec t {
        // 1500 gives 1 s and 500000000 ns; -500 gives 0 s and -500000000 ns, which the check below
        // skips.
        n / 1000, static_cast<long>(n % 1000) * 1000000L
    };
    if (t.tv_sec >= 0 && t.tv_nsec >= 0)
        nanosleep(&t, nullptr);
}

int32_t thr_mutex_create(MutexHandle* out)
{
    if (!out)
        return EINVAL;
    ThreadMutex* m = mutex_allocator();
    if (!m)
        return ENOMEM;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // With the error-checking type, a thread relocking its own mutex or unlocking one it does not
    // hold gets an error code instead of a hang.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    int rc = pthread_mutex_init(&m->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        delete m;
        return rc;
    }
    *out = m;
    return 0;
}

int32_t thr_mutex_lock(MutexHandle* handle)
{
    return missing(handle) ? EINVAL : pthread_mutex_lock(&(*handle)->mutex);
}

int32_t thr_mutex_unlock(MutexHandle* handle)
{
    return missing(handle) ? EINVAL : pthread_mutex_unlock(&(*handle)->mutex);
}

int32_t thr_mutex_destroy(MutexHandle* handle)
{
    if (missing(handle))
        return EINVAL;
    int rc = pthread_mutex_destroy(&(*handle)->mutex);
    delete *handle;
    *handle = nullptr;
    return rc;
}

MutexAllocator thr_set_mutex_allocator(MutexAllocator allocator)
{
    MutexAllocator previous = mutex_allocator;
    // A null allocator restores allocate_mutex, so mutex_allocator is never null.
    mutex_allocator = allocator ? allocator : allocate_mutex;
    return previous;
}
