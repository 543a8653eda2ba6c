// The line-file cache: one file of up to 256 lines, loaded through the
// general resource pack and written back when another file is named or at
// exit.
#include "files/line_file.h"

#include <cstring>

#include "core/num_text.h"
#include "end/end.h"
#include "files/file_pack.h"

LineFile file_line_file;

namespace {

// A float line number is truncated toward zero; tested as unsigned, a
// negative one is out of range too.
uint32_t line_number(float n)
{
    return uint32_t(num_float_to_int(n));
}

void write_back(LineFile& cache)
{
    FileStream out;
    if (!file_open_write_case(out, cache.name))
        return;
    bool ok = true;
    for (int32_t i = 0; ok && i <= cache.last_line; ++i) {
        char const* line = cache.lines[i];
        ok = file_stream_write(out, line, std::strlen(line)) && file_stream_write(out, "\r\n", 2);
    }
    if (ok)
        file_stream_finish_write(out);
    else
        file_stream_abort(out);
}

} // namespace

float file_linefile_select(LineFile& cache, char const* name)
{
    // The same name keeps the cached lines, including unsaved changes, without reading the file
    // again.
    if (name && std::strcmp(name, cache.name) == 0)
        return 0.0f;
    // Memory names are read-only, so their changes are never written back.
    if (cache.name[0] && cache.dirty && !file_is_mem_name(cache.name))
        write_back(cache);
    // Every line is zeroed so that lines the file does not reach read as empty and give "NO_DATA".
    std::memset(cache.lines, 0, sizeof cache.lines);
    cache.dirty = 0;
    cache.last_line = 0;
    cache.name[0] = 0;
    if (!name)
        return 0.0f;
    // A name that does not fit is never found (and never cached).
    size_t length = std::strlen(name);
    if (length > size_t(file_max_name))
        return app_set_end_code(3);
    std::memcpy(cache.name, name, length + 1);

    char resolved[file_path_room];
    std::memcpy(resolved, name, length + 1);
    // Only the read uses the resolved path; the cache keeps the caller's name for matching and
    // write-back.
    if (file_general_pack && !file_general_pack->resolve(resolved, resolved, true))
        return app_set_end_code(3);
    FileStream in;
    if (!file_stream_open_read(in, resolved))
        return app_set_end_code(3);
    // last_line ends as the index of the last line read, so an empty file leaves it 0; read_line
    // cuts longer lines to linefile_line_room-1 bytes.
    for (int32_t i = 0; i < linefile_max_lines; ++i) {
        if (!file_stream_read_line(in, cache.lines[i], linefile_line_room))
            break;
        cache.last_line = i;
    }
    file_stream_close(in);
    return 0.0f;
}

float file_linefile_get(char const* name, uint32_t n, RtString& out)
{
    // The range check comes before the select, so an out-of-range number leaves the cached file as
    // it was.
    if (n >= uint32_t(linefile_max_lines)) {
        out.assign_text("NO_DATA");
        return app_set_end_code(7);
    }
    float code = file_linefile_select(file_line_file, name);
    if (code != 0.0f) {
        out.assign_text("NO_FILE");
        return code;
    }
    out.assign_text(file_line_file.lines[n]);
    // Trailing control bytes are dropped, so a line holding only those reads as "NO_DATA".
    out.trim_control_tail();
    if (out.length == 0)
        out.assign_text("NO_DATA");
    return 0.0f;
}

float file_linefile_get_f(RtString const& name, float n, RtString& out)
{
    return file_linefile_get(name.data, line_number(n), out);
}

void file_linefile_get_int(RtString const& name, float n, int32_t& out)
{
    RtString text;
    file_linefile_get(name.data, line_number(n), text);
    out = num_text_to_int(text.data);
}

void file_linefile_get_float(RtString const& name, float n, float& out)
{
    RtString text;
    file_linefile_get(name.data, line_number(n), text);
    out = num_text_to_float(text.data);
}

float file_linefile_put_text(char const* name, uint32_t n, RtString const& text)
{
    if (n >= uint32_t(linefile_max_lines))
        return app_set_end_code(7);
    file_linefile_select(file_line_file, name);
    char* line = file_line_file.lines[n];
    // The text is clipped to linefile_line_room-1 bytes so the zeroed last byte stays the
    // terminator.
    size_t length = text.length < uint32_t(linefile_line_room - 1) ? text.length : size_t(linefile_line_room - 1);
    std::memset(line, 0, linefile_line_room);
    std::memcpy(line, text.data, length);
    if (int32_t(n) > file_line_file.last_line)
        file_line_file.last_line = int32_t(n);
    file_line_file.dirty = 1;
    return 0.0f;
}

float file_linefile_put_text_f(RtString const& name, float n, RtString const& text)
{
    return file_linefile_put_text(name.data, line_number(n), text);
}

void file_linefile_put_number(RtString const& name, float n, float value)
{
    RtString text = RtString::from_float(value);
    file_linefile_put_text(name.data, line_number(n), text);
}

void file_linefile_flush_at_exit()
{
    // A null name writes back a dirty file and leaves the cache empty.
    file_linefile_select(file_line_file, nullptr);
}
