// Test seam of the mutex wrappers (app/ and tests only): where a mutex's
// memory comes from, so the out-of-memory result can be shown.
#pragma once

struct ThreadMutex;
using MutexAllocator = ThreadMutex* (*)();
// Null restores the normal allocation. Returns the allocator it replaces.
MutexAllocator thr_set_mutex_allocator(MutexAllocator allocator);
