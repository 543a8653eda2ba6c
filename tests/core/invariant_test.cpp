// The invariant check: in debug and sanitizer builds a violation ends the
// process with the file, the line and the condition; in release builds the
// condition is not even evaluated.
#include "core/invariant.h"

#include <gtest/gtest.h>

namespace {

int evaluations = 0;

bool counted(bool value)
{
    ++evaluations;
    return value;
}

#ifdef SORVEL_INVARIANTS

TEST(InvariantDeathTest, AViolationAbortsWithFileLineAndCondition)
{
    EXPECT_DEATH(SORVEL_INVARIANT(1 + 1 == 3), "invariant_test\\.cpp:[0-9]+: invariant failed: 1 \\+ 1 == 3");
}

TEST(Invariant, AHoldingConditionIsEvaluatedOnce)
{
    evaluations = 0;
    SORVEL_INVARIANT(counted(true));
    EXPECT_EQ(evaluations, 1);
}

#else

TEST(Invariant, ReleaseBuildsDoNotEvaluateTheCondition)
{
    evaluations = 0;
    SORVEL_INVARIANT(counted(false));
    EXPECT_EQ(evaluations, 0);
}

#endif

} // namespace
