// Call by name and the module registry of DECLAREd shared libraries.
#include "app/module.h"

#include "core/dyn_array.h"
#include "core/rt_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

// This program's table of callable functions is empty.
CallableFunction const app_callable_functions[1] = { { nullptr, nullptr } };
int32_t const app_callable_function_count = 0;

CallableFn app_find_in_table(CallableFunction const* table, int32_t count, char const* name)
{
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].fn;
    }
    return nullptr;
}

CallableFn app_find_function(RtString const& name)
{
    return app_find_in_table(app_callable_functions, app_callable_function_count, name.data);
}

float app_call_by_name(RtString const& name)
{
    if (CallableFn fn = app_find_function(name)) {
        fn();
        return 1.0f;
    }
    std::string line = "CALLBYNAME \"";
    line += name.data;
    line += "\" *** failed ***\n";
    std::printf("%s", line.c_str());
    return 0.0f;
}

namespace {

// Entry i of handles belongs to entry i of names (lower-cased module names).
struct ModuleRegistry {
    DynArray<void*> handles;
    DynArray<RtString> names;
};

// Built by hand and never destroyed by the compiler: its exit handler
// (sys_unload_libraries, registered by start-up) empties it, and it must
// still be usable if a module is bound from another exit handler.
ModuleRegistry& registry()
{
    static ModuleRegistry* r = new ModuleRegistry;
    return *r;
}

} // namespace

void sys_bind_module_symbol(RtString const& module, RtString const& symbol, ModuleSymbol* out)
{
    *out = nullptr;
    RtString lower(module);
    lower.to_lower();
    ModuleRegistry& r = registry();
    for (int32_t i = 0; i < r.names.count; ++i) {
        RtString const& name = r.names[i];
        if (name.length == lower.length && std::memcmp(name.data, lower.data, lower.length) == 0) {
            if (void* handle = r.handles[i]) {
                // dlsym hands back a data pointer; the module's symbol is a function.
                void* sym = dlsym(handle, symbol.data);
                std::memcpy(out, &sym, sizeof sym);
                return;
            }
            break;
        }
    }
    std::string line = "DECLARE module not found: ";
    line.append(lower.data, lower.length);
    line += "\n";
    std::printf("%s", line.c_str());
}

void sys_unload_libraries()
{
    ModuleRegistry& r = registry();
    for (int32_t i = 0; i < r.handles.count; ++i) {
        if (r.handles[i])
            dlclose(r.handles[i]);
    }
    r.handles.clear();
    for (int32_t i = r.names.count - 1; i >= 0; --i)
        r.names[i].clear();
    r.names.clear();
}
