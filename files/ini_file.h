// INI files: sections of key=value entries, names and keys matched in ASCII
// case, values kept byte for byte. The runtime holds one IniFile; opening
// another file writes a changed one back first, and so does the exit handler.
// The 3D world reader loads its own IniFile and only looks values up.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/rt_string.h"

struct IniEntry {
    RtString key;
    RtString value;

    IniEntry() = default;
    IniEntry(IniEntry const& source) { assign(source); }
    IniEntry& operator=(IniEntry const& source)
    {
        assign(source);
        return *this;
    }
    IniEntry(IniEntry&&) noexcept = default;
    IniEntry& operator=(IniEntry&&) noexcept = default;

    void assign(IniEntry const& source);
};

struct IniSection {
    RtString name;
    // Constructed with growth step 128 and first capacity 512.
    DynArray<IniEntry> entries;

    IniSection() = default;
    IniSection(IniSection const& source) { assign(source); }
    IniSection& operator=(IniSection const& source)
    {
        assign(source);
        return *this;
    }
    // Moves (when the section list grows) hand the storage over.
    IniSection(IniSection&& source) noexcept;
    IniSection& operator=(IniSection&& source) noexcept;

    // The name, then the entries with DynArray::assign.
    void assign(IniSection const& source);
};

struct IniFile {
    DynArray<IniSection> sections;
    // The name the file was loaded from, as resolved; empty when none.
    RtString path;
    // 1 when something changed since the last load.
    uint8_t dirty = 0;

    IniFile() = default;
    IniFile(IniFile const&) = delete;
    IniFile& operator=(IniFile const&) = delete;

    // Loads name (resolved through the general pack); a file that cannot be
    // opened leaves no sections. A file that does not fit in memory leaves
    // no sections and no path (so no save overwrites it) and prints "Out of
    // memory". Takes time in proportion to the file. Never sets dirty.
    void load(RtString const& name);
    // Writes the sections back to path when dirty and path is a file name.
    // True when nothing needed writing or the file was written; on false the
    // old file is as it was.
    bool save();
    // Sets key in section (both created when missing); an empty value
    // removes an existing key (the section's last entry takes its place).
    void put(RtString const& section, RtString const& key, RtString const& value);
    // The first matching section and in it the first matching key; null
    // when either is missing.
    RtString const* find(char const* section, char const* key) const;
};

// The runtime's IniFile; start-up registers file_ini_close_at_exit.
extern IniFile file_ini;

void file_ini_open(RtString const& name);
// A copy of the value, or "NO_DATA".
RtString file_ini_get(RtString const& section, RtString const& key);
// An empty key removes the first section of that name.
void file_ini_put(RtString const& section, RtString const& key, RtString const& value);
void file_ini_close_at_exit();

// Changes whose save failed and that wait for the next attempt (at the next
// open and at exit); for tests.
int32_t file_ini_unsaved_count();
