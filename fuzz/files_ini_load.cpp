// Fuzzes the INI reader on a memory block, then the lookups and changes on
// what it read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/file_mem.h"
#include "files/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    uint8_t* copy = new uint8_t[size + 1];
    std::memcpy(copy, data, size);
    uint32_t handle = file_mem_publish(copy, int32_t(size));
    char name[24];
    file_mem_make_name(name, int32_t(size), handle);
    {
        IniFile ini;
        ini.load(RtString(name));
        for (int32_t i = 0; i < ini.sections.count && i < 8; ++i) {
            IniSection const& s = ini.sections[i];
            // The first section is the first of its name: all its keys are found.
            for (int32_t j = 0; j < s.entries.count && j < 8; ++j)
                if (!ini.find(s.name.data, s.entries[j].key.data) && i == 0)
                    __builtin_trap();
        }
        if (ini.sections.count > 0) {
            RtString section(ini.sections[0].name);
            ini.put(section, RtString("k"), RtString("v"));
            ini.put(section, RtString("k"), RtString());
        }
        // A memory path is never written.
        ini.save();
    }
    file_mem_withdraw(handle);
    return 0;
}
