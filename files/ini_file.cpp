// INI files: the reader (through the general pack), the writer (a temporary
// file beside the old one, renamed over it), lookups and changes, and the
// runtime's one IniFile with its write-back.
#include "files/ini_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/ascii_case.h"
#include "files/file_pack.h"
#include "files/file_stream.h"
#include "platform/platform.h"

IniFile file_ini;

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int32_t find_section(IniFile const& ini, char const* name)
{
    for (int32_t i = 0; i < ini.sections.count; ++i)
        if (ascii_equal_nocase(ini.sections[i].name.data, name))
            return i;
    return -1;
}

int32_t find_entry(IniSection const& section, char const* key)
{
    for (int32_t i = 0; i < section.entries.count; ++i)
        if (ascii_equal_nocase(section.entries[i].key.data, key))
            return i;
    return -1;
}

void take_storage(DynArray<IniEntry>& to, DynArray<IniEntry>& from)
{
    std::swap(to.data, from.data);
    std::swap(to.count, from.count);
    std::swap(to.capacity, from.capacity);
    std::swap(to.grow_step, from.grow_step);
    std::swap(to.first_capacity, from.first_capacity);
}

// The count at the last growth of a DynArray with these steps as n elements
// are appended one by one: resizing an empty one to it gives, in one
// allocation, the capacity those appends leave.
int32_t last_growth_request(int32_t n, int32_t first_capacity, int32_t grow_step)
{
    int64_t capacity = 0, request = 0;
    for (int64_t count = 0; count < n; ++count) {
        if (count + 1 < capacity)
            continue;
        request = count + 1;
        capacity = request <= first_capacity ? first_capacity : grow_step * (request / grow_step + 1);
    }
    return int32_t(request);
}

// The reader's state: the working section (a name and the entries read under
// it since the last header) and the sections kept so far. They grow by
// doubling, so a load takes time in proportion to the file; a kept section
// is given its entry list with the capacity a copy of it gets.
struct IniReader {
    RtString name;
    std::vector<IniEntry> entries;
    std::vector<IniSection> kept;

    // A header ends the working section; it is kept when it has entries.
    void end_section()
    {
        if (entries.empty())
            return;
        IniSection section;
        section.name = name;
        section.entries.resize(int32_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            section.entries.data[i] = std::move(entries[i]);
        section.entries.count = int32_t(entries.size());
        kept.push_back(std::move(section));
        entries.clear();
    }

    // Hands the kept sections to the list as if appended one by one.
    void finish(DynArray<IniSection>& sections)
    {
        end_section();
        int32_t const n = int32_t(kept.size());
        if (n == 0)
            return;
        sections.resize(last_growth_request(n, sections.first_capacity, sections.grow_step));
        for (int32_t i = 0; i < n; ++i)
            sections.data[i] = std::move(kept[size_t(i)]);
        sections.count = n;
    }

    void take_line(char* line);
};

// One line of the file. Header names and keys end at the first blank or
// '='; a header name also loses one ']' that ends it.
void IniReader::take_line(char* line)
{
    char* p = line;
    while (is_blank(*p))
        ++p;
    if (!*p || *p == ';')
        return;
    if (*p == '[') {
        ++p;
        while (is_blank(*p))
            ++p;
        char* end = p;
        while (*end && !is_blank(*end) && *end != '=')
            ++end;
        if (end > p && end[-1] == ']')
            --end;
        *end = 0;
        end_section();
        if (*p)
            name.assign_text(p);
        return;
    }
    char* key_end = p;
    while (*key_end && !is_blank(*key_end) && *key_end != '=')
        ++key_end;
    char* q = key_end;
    while (is_blank(*q))
        ++q;
    if (*q != '=')
        return;
    ++q;
    while (is_blank(*q))
        ++q;
    char* value_end = q + std::strlen(q);
    while (value_end > q && uint8_t(value_end[-1]) < 32)
        --value_end;
    if (value_end == q)
        return;
    *value_end = 0;
    *key_end = 0;
    IniEntry entry;
    entry.key.assign_text(p);
    entry.value.assign_text(q);
    entries.push_back(std::move(entry));
}

bool write_text(FileStream& out, char const* text)
{
    return file_stream_write(out, text, std::strlen(text));
}

// IniFiles whose save failed when another file was opened: kept, with their
// changes, until a later attempt writes them.
std::vector<std::unique_ptr<IniFile>>& unsaved()
{
    static auto* list = new std::vector<std::unique_ptr<IniFile>>;
    return *list;
}

void retry_unsaved()
{
    auto& list = unsaved();
    for (size_t i = 0; i < list.size();) {
        if (list[i]->save())
            list.erase(list.begin() + long(i));
        else
            ++i;
    }
}

// Keeps the runtime file's unsaved state aside; the runtime file is left
// empty, ready for the next load.
void keep_unsaved(IniFile& ini)
{
    auto kept = std::make_unique<IniFile>();
    std::swap(kept->sections.data, ini.sections.data);
    std::swap(kept->sections.count, ini.sections.count);
    std::swap(kept->sections.capacity, ini.sections.capacity);
    kept->path = std::move(ini.path);
    kept->dirty = 1;
    // Newer changes to the same file replace older ones that still wait.
    auto& list = unsaved();
    for (size_t i = 0; i < list.size();) {
        if (list[i]->path.compare_text(kept->path.data) == 0)
            list.erase(list.begin() + long(i));
        else
            ++i;
    }
    list.push_back(std::move(kept));
}

} // namespace

void IniEntry::assign(IniEntry const& source)
{
    if (&source == this)
        return;
    key = source.key;
    value = source.value;
}

IniSection::IniSection(IniSection&& source) noexcept
    : name(std::move(source.name))
{
    take_storage(entries, source.entries);
}

IniSection& IniSection::operator=(IniSection&& source) noexcept
{
    if (&source != this) {
        name = std::move(source.name);
        take_storage(entries, source.entries);
    }
    return *this;
}

void IniSection::assign(IniSection const& source)
{
    if (&source == this)
        return;
    name = source.name;
    entries.assign(source.entries);
}

void IniFile::load(RtString const& name)
{
    dirty = 0;
    path.clear();
    sections.clear();

    char resolved[file_path_room];
    bool fits = name.length <= uint32_t(file_max_name) && std::strlen(name.data) == name.length;
    if (fits) {
        std::memcpy(resolved, name.data, name.length + 1);
        // A name the pack does not hold is still where a save creates the
        // file, so a new INI file can be made while a pack is in use.
        if (file_general_pack && !file_general_pack->resolve(resolved, resolved, true))
            std::memcpy(resolved, name.data, name.length + 1);
    }
    sections.grow_step = 16;
    sections.first_capacity = 8;
    path.assign_text(fits ? resolved : name.data);

    FileStream in;
    if (!fits || !file_stream_open_read(in, path.data))
        return;
    try {
        IniReader reader;
        char line[file_path_room];
        while (file_stream_read_line(in, line, file_path_room))
            reader.take_line(line);
        reader.finish(sections);
    } catch (std::bad_alloc const&) {
        // Nothing of a file that does not fit is kept, and without a path
        // no save can replace the whole file with what is put later.
        sections.clear();
        path.clear();
        std::puts("Out of memory");
    }
}

bool IniFile::save()
{
    if (!dirty || path.length == 0 || file_is_mem_name(path.data))
        return true;
    FileStream out;
    if (!file_open_write_case(out, path.data))
        return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < sections.count; ++i) {
        IniSection const& s = sections[i];
        ok = write_text(out, "[") && write_text(out, s.name.data) && write_text(out, "]\r\n");
        for (int32_t j = 0; ok && j < s.entries.count; ++j) {
            IniEntry const& e = s.entries[j];
            ok = write_text(out, e.key.data) && write_text(out, "=") && write_text(out, e.value.data)
                && write_text(out, "\r\n");
        }
    }
    if (!ok) {
        file_stream_abort(out);
        std::printf("can't write to file: %s\n", path.data);
        return false;
    }
    return file_stream_finish_write(out) != 0;
}

void IniFile::put(RtString const& section, RtString const& key, RtString const& value)
{
    int32_t s = find_section(*this, section.data);
    if (s < 0) {
        IniSection fresh;
        fresh.name = section;
        sections.append(fresh);
        s = sections.count - 1;
    }
    IniSection& target = sections[s];
    int32_t e = find_entry(target, key.data);
    dirty = 1;
    if (e >= 0) {
        if (value.length > 0)
            target.entries[e].value = value;
        else
            target.entries.remove_swap(e);
        return;
    }
    IniEntry entry;
    entry.key = key;
    entry.value = value;
    target.entries.append(entry);
}

RtString const* IniFile::find(char const* section, char const* key) const
{
    int32_t s = find_section(*this, section);
    if (s < 0)
        return nullptr;
    int32_t e = find_entry(sections[s], key);
    return e < 0 ? nullptr : &sections[s].entries[e].value;
}

void file_ini_open(RtString const& name)
{
    retry_unsaved();
    if (file_ini.dirty) {
        if (!file_ini.save())
            keep_unsaved(file_ini);
        platform_ops().sync_after_write();
    }
    file_ini.load(name);
}

RtString file_ini_get(RtString const& section, RtString const& key)
{
    RtString const* value = file_ini.find(section.data, key.data);
    return value ? RtString(*value) : RtString("NO_DATA");
}

void file_ini_put(RtString const& section, RtString const& key, RtString const& value)
{
    if (key.length > 0) {
        file_ini.put(section, key, value);
        return;
    }
    int32_t s = find_section(file_ini, section.data);
    if (s < 0)
        return;
    file_ini.sections.remove_swap(s);
    file_ini.dirty = 1;
}

void file_ini_close_at_exit()
{
    retry_unsaved();
    file_ini.save();
    file_ini.path.clear();
    file_ini.sections.clear();
}

int32_t file_ini_unsaved_count()
{
    return int32_t(unsaved().size());
}
