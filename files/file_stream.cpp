// The file request layer: case-folded lookups and opens, FileStream over a
// file or a memory block, the bounded line reader, and whole-file writes that
// go through a temporary file beside the target.
#include "files/file_stream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ascii_case.h"
#include "files/file_mem.h"

struct FileStreamPendingWrite {
    std::string target;
    std::string temp;
    // Removed after the commit: the exact name the caller gave, when the data
    // went to an entry of that name in another case.
    std::string remove_after;
    bool failed = false;
};

namespace {

bool name_fits(char const* name)
{
    return name && strnlen(name, file_max_name + 1) <= size_t(file_max_name);
}

// The first entry of name's directory equal to its last component in ASCII
// case, written to out as directory + "/" + entry (the entry alone without a
// directory). An entry spelled exactly like the component is passed over when
// skip_exact is set. Only the last component folds; '\' is an ordinary
// character here.
bool lookup_nocase(char const* name, char* out, bool skip_exact = false)
{
    if (!name_fits(name))
        return false;
    char const* slash = std::strrchr(name, '/');
    char const* component = slash ? slash + 1 : name;
    if (!*component)
        return false;
    std::string dir = slash ? std::string(name, size_t(slash - name)) : std::string(".");
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (!ascii_equal_nocase(e->d_name, component))
            continue;
        if (skip_exact && std::strcmp(e->d_name, component) == 0)
            continue;
        // The entry has the component's length, so the result is as long as
        // the name and fits.
        if (slash)
            std::snprintf(out, file_path_room, "%s/%s", dir.c_str(), e->d_name);
        else
            std::snprintf(out, file_path_room, "%s", e->d_name);
        found = true;
        break;
    }
    closedir(d);
    return found;
}

bool mode_writes(char const* mode)
{
    return std::strchr(mode, 'w') || std::strchr(mode, 'a');
}

void print_open_failed(char const* name, char const* mode)
{
    std::printf("request: fopen(\"%s\", \"%s\") failed\n", name, mode);
}

void print_case_open_failed(char const* name, char const* mode, char const* tried)
{
    std::printf("request: fopen_case(\"%s\", \"%s\") opens \"%s\": %s\n", name, mode, tried, "failed");
}

void print_cant_write(char const* name)
{
    std::printf("can't write to file: %s\n", name);
}

int32_t measure(FILE* f)
{
    long here = std::ftell(f);
    if (std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(f);
    std::fseek(f, here < 0 ? 0 : here, SEEK_SET);
    if (end < 0)
        return 0;
    return end > INT32_MAX ? INT32_MAX : int32_t(end);
}

mode_t creation_mode()
{
    static mode_t mode = [] {
        mode_t mask = umask(0);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// The entry a whole-file write replaces: an existing entry in another case
// wins over the exact name (which is then removed after the commit), as when
// the exact name is removed before the case-folded open.
std::string write_target(char const* name, std::string* remove_after)
{
    char folded[file_path_room];
    if (lookup_nocase(name, folded, true)) {
        struct stat st;
        if (stat(name, &st) == 0)
            *remove_after = name;
        return folded;
    }
    return name;
}

// Whole-file writes go through a temporary file beside the target whose name
// is fixed by the target's name, so a save killed halfway leaves a file that
// the next save of that target takes over instead of one more file. The
// writer holds a lock on it until it has been renamed over the target or
// removed; a second writer of the same target (another channel, another
// process) takes the next name. Only the lock holder renames or removes it.
// FIXME: files left under the random temporary names of earlier versions
// are never looked for or removed; a save killed under such a version keeps
// its file beside the target for good.
constexpr int temp_names_per_target = 16;

std::string temp_name(std::string const& dir, std::string const& component, int index)
{
    // FNV-1a: a short name for any component, the same on every run.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : component)
        hash = (hash ^ c) * 1099511628211ull;
    char name[48];
    std::snprintf(name, sizeof name, ".sorvel-write-%016llx", static_cast<unsigned long long>(hash));
    std::string path = dir + name;
    if (index > 0)
        path += "." + std::to_string(index);
    return path;
}

// Opens and locks the temporary file at path: -1 when another writer holds
// it or it is not a plain file of its own (a link, a directory, a file with
// a second name), which is then left alone.
int lock_temp(std::string const& path, mode_t mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat held, named;
    // The name must still be the file locked: a writer that held it may have
    // renamed it over its target just before the lock came free.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_nlink != 1
        || lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        close(fd);
        return -1;
    }
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    fchmod(fd, mode);
    return fd;
}

// FIXME: an empty target is not refused here: its temporary file is made
// in the working directory and only the rename onto the empty name fails.
// Every caller refuses an empty name first (HTTP does); this writer should.
FILE* open_temp_beside(std::string const& target, mode_t mode, std::string* temp)
{
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string component = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int index = 0; index < temp_names_per_target; ++index) {
        *temp = temp_name(dir, component, index);
        int fd = lock_temp(*temp, mode);
        if (fd < 0)
            continue;
        if (FILE* f = fdopen(fd, "wb"))
            return f;
        unlink(temp->c_str());
        close(fd);
        return nullptr;
    }
    return nullptr;
}

// Closes the file of a stream opened for writing; true when the data reached
// the target (or there was nothing pending).
bool close_file(FileStream& s, bool commit)
{
    if (!s.file)
        return true;
    bool ok = true;
    if (s.pending) {
        FileStreamPendingWrite& w = *s.pending;
        // Renamed or removed while its lock is still held (closing drops it).
        ok = commit && !w.failed && std::fflush(s.file) == 0 && !std::ferror(s.file);
        if (ok && std::rename(w.temp.c_str(), w.target.c_str()) != 0)
            ok = false;
        if (!ok)
            std::remove(w.temp.c_str());
        if (ok && !w.remove_after.empty())
            unlink(w.remove_after.c_str());
        ok = std::fclose(s.file) == 0 && ok;
        if (!ok && commit && !w.failed)
            print_cant_write(w.target.c_str());
        delete s.pending;
        s.pending = nullptr;
    } else {
        std::fclose(s.file);
    }
    s.file = nullptr;
    return ok;
}

void forget(FileStream& s)
{
    if (s.mem_handle)
        file_mem_release(s.mem_handle);
    s.file = nullptr;
    s.mem = nullptr;
    s.mem_handle = 0;
    s.size = 0;
    s.pos = 0;
}

int read_line_block(FileStream& s, char* buf, int32_t max)
{
    if (s.pos < 0 || s.pos >= s.size)
        return 0;
    uint8_t const* begin = s.mem + s.pos;
    size_t left = size_t(s.size - s.pos);
    uint8_t const* lf = static_cast<uint8_t const*>(std::memchr(begin, '\n', left));
    size_t line = lf ? size_t(lf - begin) : left;
    size_t keep = line < size_t(max - 1) ? line : size_t(max - 1);
    std::memcpy(buf, begin, keep);
    if (lf && keep == line && keep > 0 && buf[keep - 1] == '\r')
        --keep;
    buf[keep] = 0;
    s.pos += int32_t(lf ? line + 1 : line);
    return 1;
}

int read_line_file(FileStream& s, char* buf, int32_t max)
{
    long start = std::ftell(s.file);
    if (start < 0)
        return 0;
    size_t room = size_t(max - 1);
    size_t kept = 0;
    size_t consumed = 0;
    bool found_lf = false;
    bool any = false;
    char scratch[64];
    // Chunks go straight into buf while it has room; the rest of an
    // over-long line is read into scratch and dropped.
    for (;;) {
        char* chunk = kept < room ? buf + kept : scratch;
        size_t want = kept < room ? room - kept : sizeof scratch;
        if (want > sizeof scratch)
            want = sizeof scratch;
        size_t got = std::fread(chunk, 1, want, s.file);
        if (got > 0)
            any = true;
        char const* lf = static_cast<char const*>(std::memchr(chunk, '\n', got));
        size_t used = lf ? size_t(lf - chunk) : got;
        if (chunk != scratch)
            kept += used;
        consumed += used;
        if (lf) {
            found_lf = true;
            consumed += 1;
            break;
        }
        if (got < want)
            break;
    }
    if (!any)
        return 0;
    bool truncated = consumed - (found_lf ? 1 : 0) > kept;
    if (found_lf && !truncated && kept > 0 && buf[kept - 1] == '\r')
        --kept;
    buf[kept] = 0;
    long next = start + long(consumed);
    // FIXME: every line ends with a seek back to just past its line feed,
    // since the read went on in whole chunks: one more system call and a
    // dropped stdio buffer per line. Still linear, only slower than it could
    // be.
    std::fseek(s.file, next, SEEK_SET);
    s.pos = next > INT32_MAX ? INT32_MAX : int32_t(next);
    return 1;
}

} // namespace

FileStream::~FileStream()
{
    file_stream_close(*this);
}

bool file_is_mem_name(char const* name)
{
    return name && std::strncmp(name, "mem://", 6) == 0;
}

int file_find_nocase(char const* name, char* out)
{
    if (!name_fits(name))
        return 0;
    if (FILE* f = std::fopen(name, "rb")) {
        std::fclose(f);
        std::memmove(out, name, std::strlen(name) + 1);
        return 1;
    }
    return lookup_nocase(name, out) ? 1 : 0;
}

FILE* file_fopen_case(char const* name, char const* mode)
{
    if (!name || !mode)
        return nullptr;
    bool writes = mode_writes(mode);
    if (!name_fits(name)) {
        if (writes)
            std::printf("wrt-request: fopen(\"%s\", \"%s\") failed\n\n", name, mode);
        else
            print_open_failed(name, mode);
        return nullptr;
    }
    if (FILE* f = std::fopen(name, "rb")) {
        if (std::strcmp(mode, "rb") == 0)
            return f;
        std::fclose(f);
        f = std::fopen(name, mode);
        if (!f)
            print_case_open_failed(name, mode, name);
        return f;
    }
    char folded[file_path_room];
    if (lookup_nocase(name, folded)) {
        FILE* f = std::fopen(folded, mode);
        if (!f)
            print_case_open_failed(name, mode, folded);
        return f;
    }
    if (!writes) {
        print_open_failed(name, mode);
        return nullptr;
    }
    FILE* f = std::fopen(name, mode);
    if (!f)
        std::printf("wrt-request: fopen(\"%s\", \"%s\") failed\n\n", name, mode);
    return f;
}

int file_open_write_case(FileStream& stream, char const* name)
{
    file_stream_close(stream);
    if (!name || file_is_mem_name(name))
        return 0;
    if (!name_fits(name)) {
        file_fopen_case(name, "wb");
        print_cant_write(name);
        return 0;
    }
    auto pending = std::make_unique<FileStreamPendingWrite>();
    pending->target = write_target(name, &pending->remove_after);
    // A target we could not open for writing (a directory, a read-only file)
    // takes the plain path below, which fails and says so. A replaced file
    // keeps its permissions; a symbolic link is replaced by the new file, as
    // removing the old name first always did.
    struct stat st;
    bool exists = lstat(pending->target.c_str(), &st) == 0;
    bool link = exists && S_ISLNK(st.st_mode);
    bool replaceable = !exists || link || (S_ISREG(st.st_mode) && access(pending->target.c_str(), W_OK) == 0);
    mode_t mode = exists && !link ? mode_t(st.st_mode & 07777) : creation_mode();
    if (FILE* f = replaceable ? open_temp_beside(pending->target, mode, &pending->temp) : nullptr) {
        stream.file = f;
        stream.pending = pending.release();
        return 1;
    }
    // No room for a file beside the target (a directory we may not add to):
    // write the target in place, as it always was. Only a file is removed
    // first, never an (empty) directory of that name.
    unlink(name);
    FILE* f = file_fopen_case(name, "wb");
    if (!f)
        f = std::fopen(name, "wb");
    if (!f)
        print_cant_write(name);
    stream.file = f;
    return f ? 1 : 0;
}

int file_stream_open_read(FileStream& stream, char const* name)
{
    file_stream_close(stream);
    if (!name)
        return 0;
    if (file_is_mem_name(name)) {
        uint8_t const* data = nullptr;
        int32_t size = 0;
        uint32_t handle = file_mem_acquire(name, &data, &size);
        if (!handle) {
            print_open_failed(name, "rb");
            return 0;
        }
        stream.mem = data;
        stream.mem_handle = handle;
        stream.size = size;
        return 1;
    }
    FILE* f = file_fopen_case(name, "rb");
    if (!f)
        return 0;
    stream.file = f;
    stream.size = measure(f);
    return 1;
}

int file_stream_read_line(FileStream& stream, char* buf, int32_t max)
{
    if (!buf || max < 1)
        return 0;
    if (stream.file)
        return read_line_file(stream, buf, max);
    if (stream.mem)
        return read_line_block(stream, buf, max);
    return 0;
}

int32_t file_stream_read(FileStream& stream, void* out, int32_t n)
{
    if (n < 0)
        return -1;
    if (stream.file) {
        int64_t next = int64_t(stream.pos) + n;
        stream.pos = next > INT32_MAX ? INT32_MAX : int32_t(next);
        return std::fread(out, 1, size_t(n), stream.file) == size_t(n) ? n : -1;
    }
    if (!stream.mem)
        return -1;
    int64_t left = int64_t(stream.size) - stream.pos;
    if (stream.pos < 0 || left < 0)
        return -1;
    int32_t take = left < n ? int32_t(left) : n;
    if (take > 0)
        std::memcpy(out, stream.mem + stream.pos, size_t(take));
    stream.pos += take;
    return take;
}

void file_stream_close(FileStream& stream)
{
    close_file(stream, true);
    forget(stream);
}

int file_stream_finish_write(FileStream& stream)
{
    bool had_file = stream.file != nullptr;
    bool ok = close_file(stream, true);
    forget(stream);
    return had_file && ok ? 1 : 0;
}

void file_stream_abort(FileStream& stream)
{
    close_file(stream, false);
    forget(stream);
}

bool file_stream_write(FileStream& stream, void const* data, size_t n)
{
    if (!stream.file)
        return false;
    if (stream.pending && stream.pending->failed)
        return false;
    if (n == 0)
        return true;
    if (std::fwrite(data, 1, n, stream.file) == n)
        return true;
    if (stream.pending)
        stream.pending->failed = true;
    return false;
}
