// Threads and error-checking mutexes over POSIX threads. Thread ids handed to
// programs are int32 handles into a table, so they stay valid where pthread_t
// does not fit 32 bits.
#pragma once

#include <cstdint>

using ThreadEntry = void* (*)(void*);
// A mutex handle: null stands for a missing mutex.
struct ThreadMutex;
using MutexHandle = ThreadMutex*;

// Detached when want_handle is 0 (result 0), joinable otherwise (result: a
// positive thread id); -1 when the thread cannot be created.
int32_t thr_start(ThreadEntry entry, void* argument, int32_t want_handle);
int32_t thr_yield();
// Joins a thread started with want_handle; 3 (ESRCH) for an unknown id.
int32_t thr_join(int32_t thread_id, void** result);
void thr_sleep_ms(int32_t n);

int32_t thr_mutex_create(MutexHandle* out);
int32_t thr_mutex_lock(MutexHandle* handle);
int32_t thr_mutex_unlock(MutexHandle* handle);
int32_t thr_mutex_destroy(MutexHandle* handle);
