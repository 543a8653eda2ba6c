// Call by name and the module registry's messages.
#include "app/module.h"
#include "core/rt_string.h"

#include <gtest/gtest.h>

namespace {

int calls = 0;
void first()
{
    calls += 1;
}
void second()
{
    calls += 10;
}

// The lookup compares whole names, case included: "Foo" finds the first entry and never the third,
// "FOO" finds none, and a count of 0 searches nothing.
TEST(CallByName, TableWalkIsExactAndFirstMatchWins)
{
    CallableFunction const table[] = { { first, "Foo" }, { second, "foo" }, { second, "Foo" } };
    EXPECT_EQ(app_find_in_table(table, 3, "Foo"), first);
    EXPECT_EQ(app_find_in_table(table, 3, "foo"), second);
    EXPECT_EQ(app_find_in_table(table, 3, "FOO"), nullptr);
    EXPECT_EQ(app_find_in_table(table, 0, "Foo"), nullptr);
}

TEST(CallByName, EmptyTablePrintsTheFailureLine)
{
    // No table is installed here, so the lookup gives null. Call by name then prints the quoted
    // name with the failure mark and returns 0.
    EXPECT_EQ(app_find_function(RtString("Foo")), nullptr);
    testing::internal::CaptureStdout();
    float r = app_call_by_name(RtString("Foo"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(out, "CALLBYNAME \"Foo\" *** failed ***\n");
}

TEST(Modules, UnregisteredModulePrintsLowerCaseNameAndNullsOut)
{
    // The symbol starts non-null so that the test can show the failed bind writes null.
    ModuleSymbol out = reinterpret_cast<ModuleSymbol>(&first);
    testing::internal::CaptureStdout();
    sys_bind_module_symbol(RtString("MyLib.SO"), RtString("entry"), &out);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, nullptr);
    // The name in the message is lower-cased: "MyLib.SO" prints as "mylib.so".
    EXPECT_EQ(text, "DECLARE module not found: mylib.so\n");
}

TEST(Modules, UnloadOnEmptyRegistryLeavesItEmpty)
{
    // Unloading twice on an empty registry must not fail. An empty module name afterwards still
    // reports "not found", with nothing after the colon.
    sys_unload_libraries();
    sys_unload_libraries();
    ModuleSymbol out = nullptr;
    testing::internal::CaptureStdout();
    sys_bind_module_symbol(RtString(""), RtString("x"), &out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DECLARE module not found: \n");
}

} // namespace
