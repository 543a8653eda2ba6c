// Resource requests through a FilePack: the disk first, then the pack
// appended to the base file. Extracts go to a memory block named by a memory
// name or to a temporary file; each request drops the pack's previous one.
#include "files/file_pack.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "files/file_mem.h"
#include "files/pack_codec.h"
#include "files/pack_directory.h"

FilePack* file_music_pack = nullptr;
FilePack* file_general_pack = nullptr;

namespace {

std::string& temp_dir_text()
{
    // Heap-allocated and never deleted, so the text stays valid for exit handlers whatever the
    // order of static destruction.
    static std::string* dir = new std::string;
    return *dir;
}

std::string& private_temp_dir()
{
    // Set only for a directory made by mkdtemp. Otherwise it stays empty, and
    // remove_private_temp_dir does nothing.
    static std::string* dir = new std::string;
    return *dir;
}

// The private directory holds nothing but our extracts.
void remove_private_temp_dir()
{
    std::string const& dir = private_temp_dir();
    if (dir.empty())
        return;
    if (DIR* d = opendir(dir.c_str())) {
        // Every entry except "." and ".." is unlinked, then the directory is removed. rmdir fails
        // if anything is left in it.
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((dir + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

std::string with_slash(char const* dir)
{
    std::string s = dir;
    // For example, "tmp" becomes "tmp/" and "" becomes "/".
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// A pack entry's temporary file: the temp directory, "sbx", two letters
// from the entry's offset and length, and the entry's name. Only a plain
// file name can become part of a path.
bool temp_extract_name(PackEntryInfo const& entry, char* out)
{
    char const* name = entry.name;
    // Refuses names whose stored length disagrees with strlen, and names containing a separator or
    // "..".
    if (int32_t(std::strlen(name)) != entry.name_length || std::strchr(name, '/') || std::strchr(name, '\\')
        || std::strstr(name, ".."))
        return false;
    // Worked example: offset 27 has low byte 27, and 27 % 26 = 1 gives 'B'. packed_length 300 has
    // low byte 44, and 44 % 26 = 18 gives 'S'.
    char first = char('A' + (uint8_t(entry.offset) % 26));
    char second = char('A' + (uint8_t(entry.packed_length) % 26));
    int n = std::snprintf(out, file_path_room, "%ssbx%c%c%s", file_pack_temp_dir(), first, second, name);
    // A path that snprintf had to cut fails the request.
    return n > 0 && n < file_path_room;
}

void empty(char* text)
{
    text[0] = 0;
}

} // namespace

void file_pack_set_temp_dir(char const* dir)
{
    // Clearing the text makes the next file_pack_temp_dir call choose the default again.
    temp_dir_text() = dir && *dir ? with_slash(dir) : std::string();
}

char const* file_pack_temp_dir()
{
    std::string& dir = temp_dir_text();
    if (!dir.empty())
        return dir.c_str();
    if (char const* env = std::getenv("SORVEL_TEMP_DIR"); env && *env) {
        dir = with_slash(env);
        return dir.c_str();
    }
    char const* base = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in place, under TMPDIR or else /tmp.
    std::string pattern = with_slash(base && *base ? base : "/tmp") + "sorvel-XXXXXX";
    if (mkdtemp(&pattern[0])) {
        private_temp_dir() = pattern;
        std::atexit(remove_private_temp_dir);
        dir = with_slash(pattern.c_str());
    } else {
        // When no directory can be made, extracts go to the working directory.
        dir = "./";
    }
    return dir.c_str();
}

FilePack::~FilePack()
{
    reset();
}

void FilePack::drop_extract()
{
    // Withdrawing only unpublishes the block. Streams already reading it keep their reference, and
    // the pack just forgets it.
    if (buffer_handle)
        file_mem_withdraw(buffer_handle);
    buffer_handle = 0;
    buffer = nullptr;
    if (temp_path[0]) {
        std::remove(temp_path);
        empty(temp_path);
    }
}

void FilePack::reset()
{
    // A reset is the only thing here that sets enabled back to 1 once a failure has cleared it.
    enabled = 1;
    drop_extract();
    while (entries) {
        FilePackEntry* next = entries->next;
        delete entries;
        entries = next;
    }
    empty(base_path);
    empty(temp_path);
}

int FilePack::resolve(char const* name_in, char* out, bool to_memory)
{
    // A memory name passes through untouched and the current extract is kept, since the name may
    // be that extract's own.
    if (name_in && file_is_mem_name(name_in)) {
        if (out != name_in)
            std::snprintf(out, file_path_room, "%s", name_in);
        return 1;
    }
    // From here on, the previous request's memory name stops resolving and its temporary file is
    // removed.
    drop_extract();
    if (!name_in || !*name_in) {
        empty(out);
        return 0;
    }
    // out may be the caller's copy of the name itself.
    std::string const name = name_in;

    // A file on disk wins over the pack, with only its last component folded.
    if (FILE* f = file_fopen_case(name.c_str(), "rb")) {
        std::fclose(f);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return 1;
    }
    if (name.size() > size_t(file_max_name)) {
        empty(out);
        return 0;
    }
    // A disabled pack returns 0 and leaves out unchanged.
    if (!enabled)
        return 0;
    if (!base_path[0]) {
        enabled = 0;
        return 0;
    }

    // The base: a memory block, or the file (last component in any case).
    PackSource source;
    FileStream base_block;
    FILE* base_file = nullptr;
    if (file_is_mem_name(base_path)) {
        // The reference taken here on a memory-name base is held by base_block until close_base.
        if (!file_stream_open_read(base_block, base_path)) {
            enabled = 0;
            return 0;
        }
        source.mem = base_block.mem;
        source.size = base_block.size;
    } else {
        char found[file_path_room];
        if (!file_find_nocase(base_path, found)) {
            std::printf("request: fopen(\"%s\", \"%s\") failed\n", base_path, "rb");
            enabled = 0;
            return 0;
        }
        base_file = std::fopen(found, "rb");
        if (!base_file) {
            std::printf("request: fopen_case(\"%s\", \"%s\") opens \"%s\": %s\n", base_path, "rb", found, "failed");
            enabled = 0;
            return 0;
        }
        // ftell failing gives a source size of 0.
        std::fseek(base_file, 0, SEEK_END);
        long end = std::ftell(base_file);
        source.file = base_file;
        source.size = end < 0 ? 0 : end;
    }
    // Releases whichever base was opened. It runs before unpacking, so the base is not held during
    // the unpack.
    auto close_base = [&] {
        if (base_file)
            std::fclose(base_file);
        base_file = nullptr;
        file_stream_close(base_block);
    };

    PackEntryInfo entry;
    PackLookup found = pack_find_entry(source, pack_base_name(name.c_str()), &entry);
    // A base without a trailer disables the pack. A missing entry fails only this request.
    if (found == PackLookup::no_trailer) {
        enabled = 0;
        close_base();
        return 0;
    }
    uint8_t* packed = nullptr;
    if (found == PackLookup::found) {
        // nothrow makes an oversized packed_length fail this request with out emptied, rather than
        // throw.
        packed = new (std::nothrow) uint8_t[size_t(entry.packed_length) + 1];
        if (packed && !source.read(entry.data_start, packed, size_t(entry.packed_length))) {
            delete[] packed;
            packed = nullptr;
        }
    }
    close_base();
    if (!packed) {
        empty(out);
        return 0;
    }

    // A huge codec record: one per request, and only when an entry is found.
    auto codec = std::make_unique<PackCodec>();
    codec->mode = 1;
    file_pack_free_output(*codec);
    int32_t n = file_unpack_buffer(*codec, packed, entry.packed_length);
    delete[] packed;
    // The output is taken from the codec and its fields are cleared, so the bytes belong to this
    // function from here on.
    uint8_t* bytes = codec->output;
    codec->output = nullptr;
    codec->length = 0;

    if (to_memory) {
        // An entry that does not unpack is an extract of length 0.
        if (!bytes)
            bytes = new uint8_t[1];
        buffer = bytes;
        buffer_handle = file_mem_publish(bytes, n);
        file_mem_make_name(out, n, buffer_handle);
        return 1;
    }

    char temp_name[file_path_room];
    // An entry name that cannot be a plain file name fails the request and frees the bytes.
    if (!temp_extract_name(entry, temp_name)) {
        delete[] bytes;
        return 0;
    }
    FileStream extract;
    // Through the pending-write path, the temporary extract is renamed into place only after a
    // full write.
    if (!file_open_write_case(extract, temp_name)) {
        delete[] bytes;
        return 0;
    }
    bool written = file_stream_write(extract, bytes, size_t(n));
    delete[] bytes;
    if (!written) {
        file_stream_abort(extract);
        std::printf("can't write to file: %s\n", temp_name);
        return 0;
    }
    if (!file_stream_finish_write(extract))
        return 0;
    // The next request or reset removes this file through temp_path.
    std::memcpy(temp_path, temp_name, sizeof temp_name);
    std::memcpy(out, temp_name, sizeof temp_name);
    return 1;
}

void file_set_pack_paths(char const* general_base, char const* music_base)
{
    if (file_general_pack) {
        file_general_pack->reset();
        // A null base becomes empty, which disables the pack at its next request that reaches the
        // pack.
        std::snprintf(file_general_pack->base_path, file_path_room, "%s", general_base ? general_base : "");
    }
    if (file_music_pack) {
        file_music_pack->reset();
        std::snprintf(file_music_pack->base_path, file_path_room, "%s", music_base ? music_base : "");
    }
}

void file_set_pack_paths(RtString const& general_base, RtString const& music_base)
{
    file_set_pack_paths(general_base.data, music_base.data);
}
