// Invariants of the engine's own bookkeeping: an index or size that the code
// trusts because its own structures guarantee it (a slot number checked at
// the command's door, a run length in a pool's table, an index inside an
// array's storage). SORVEL_INVARIANT(condition) checks one in debug and
// sanitizer builds (SORVEL_INVARIANTS, set by the build), where a violation
// prints the file, the line and the condition and aborts. Release builds
// compile the condition away without evaluating it, so nothing changes there.
// Outside input never goes through here: it gets the result values and
// messages of its command.
#pragma once

#ifdef SORVEL_INVARIANTS

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void sorvel_invariant_failed(char const* condition, char const* file, int line) noexcept
{
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::abort();
}

#define SORVEL_INVARIANT(condition)                                                                                    \
    ((condition) ? static_cast<void>(0) : sorvel_invariant_failed(#condition, __FILE__, __LINE__))

#else

// Unevaluated: the condition is still compiled, so it cannot rot.
#define SORVEL_INVARIANT(condition) static_cast<void>(sizeof(!(condition)))

#endif
