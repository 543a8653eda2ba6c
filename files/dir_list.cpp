// Directory listings and the wildcard matcher.
#include "files/dir_list.h"

#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ascii_case.h"

namespace {

// '?' stands for any character except '.', so "a?c" matches "abc" but not "a.c". Any other pattern
// character matches itself in either ASCII case.
bool matches_one(char p, char c)
{
    return p == '?' ? c != '.' : ascii_lower(p) == ascii_lower(c);
}

} // namespace

int32_t txt_wildcard_match(char const* pattern, char const* name)
{
    // Without this, the loop would demand a '.' in the name; with it, "*.*" also matches names
    // such as "README".
    if (std::strcmp(pattern, "*.*") == 0)
        return 1;
    // Backtracking goes to the last star only: after it, the next segment
    // is tried one name position further on each time it fails.
    char const* star = nullptr;
    char const* resume = nullptr;
    char const* p = pattern;
    char const* n = name;
    while (*n) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            star = p;
            resume = n;
        } else if (*p && matches_one(*p, *n)) {
            ++p;
            ++n;
        } else if (star) {
            // This retries the part after the last star with the name one step further on. For
            // "*ab" against "aab", the first try fails at the second 'a', and the retry from "ab"
            // succeeds.
            p = star;
            n = ++resume;
        } else {
            return 0;
        }
    }
    // The name is used up and only stars may remain, so "ab*" matches "ab" while "ab?" does not.
    while (*p == '*')
        ++p;
    return *p ? 0 : 1;
}

float file_list_dir(RtString const& pattern, RtStringArray& out)
{
    DIR* d = opendir(".");
    if (!d) {
        out.dim(0);
        return 0.0f;
    }
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    while (dirent* e = readdir(d)) {
        struct stat st;
        // stat runs relative to the working directory, the one opened above. Directories bypass
        // the pattern; an entry whose stat fails is tested as a file.
        if (stat(e->d_name, &st) == 0 && S_ISDIR(st.st_mode))
            dirs.emplace_back(e->d_name);
        else if (txt_wildcard_match(pattern.data, e->d_name))
            files.emplace_back(e->d_name);
    }
    closedir(d);
    int32_t total = int32_t(dirs.size() + files.size());
    out.dim(total);
    int32_t i = 0;
    for (std::string const& name : dirs)
        out.element(i++).assign_text(name.c_str());
    for (std::string const& name : files)
        out.element(i++).assign_text(name.c_str());
    // 3 files and 2 directories give 3 + 2 * 65536 = 131075.
    return float(files.size()) + 65536.0f * float(dirs.size());
}

int32_t sys_is_directory(char const* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

RtString file_get_current_dir()
{
    char buf[260];
    if (!getcwd(buf, sizeof buf))
        return RtString();
    for (char* c = buf; *c; ++c)
        if (*c == '\\')
            *c = '/';
    size_t n = std::strlen(buf);
    if (n == 0 || buf[n - 1] != '/') {
        // There must be room for '/' and the NUL: n = 258 writes buf[258] and buf[259], while n =
        // 259 gives the empty string.
        if (n + 1 >= sizeof buf)
            return RtString();
        buf[n] = '/';
        buf[n + 1] = 0;
    }
    return RtString(buf);
}
