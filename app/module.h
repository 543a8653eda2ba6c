// Call by name and external modules: the translated program's table of
// callable functions, and the registry of shared libraries bound by DECLARE.
#pragma once

#include <cstdint>

class RtString;

using CallableFn = void (*)();
struct CallableFunction {
    CallableFn fn;
    char const* name;
};

// The table generated with the program; this game's has no entries.
extern CallableFunction const app_callable_functions[];
extern int32_t const app_callable_function_count;

CallableFn app_find_function(RtString const& name);
// 1.0 when a function ran; otherwise prints the CALLBYNAME failure line, 0.0.
float app_call_by_name(RtString const& name);

// Table walk used by both, on any table.
CallableFn app_find_in_table(CallableFunction const* table, int32_t count, char const* name);

using ModuleSymbol = void (*)();
void sys_bind_module_symbol(RtString const& module, RtString const& symbol, ModuleSymbol* out);
void sys_unload_libraries();
