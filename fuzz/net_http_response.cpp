// Fuzzes the HTTP response reader with piece boundaries the fuzzer chooses.
// Input: a control byte (low 7 bits: max_length / 4 for the string variant;
// high bit: the server fails instead of closing), a count byte k, k bytes of
// piece sizes used in turn, then the response. Both variants are checked
// against a model written from the rules, not from the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/http_response.h"

namespace {

struct Source {
    std::vector<std::string> pieces;
    int32_t end;
    size_t next = 0;

    static int32_t receive(void* context, uint8_t* buffer, int32_t size)
    {
        auto* s = static_cast<Source*>(context);
        if (s->next == s->pieces.size())
            return s->end;
        std::string const& p = s->pieces[s->next++];
        if (p.size() > size_t(size))
            __builtin_trap();
        std::memcpy(buffer, p.data(), p.size());
        return int32_t(p.size());
    }
};

struct Collect final : HttpBodySink {
    std::string body;
    bool take(uint8_t const* bytes, int32_t n) override
    {
        if (n <= 0)
            __builtin_trap();
        body.append(reinterpret_cast<char const*>(bytes), size_t(n));
        return true;
    }
};

// The header ends at the first line feed that only carriage returns separate
// from an earlier line feed; npos when there is none.
size_t header_end(std::string const& r)
{
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != '\n')
            continue;
        size_t k = i;
        while (k > 0 && r[k - 1] == '\r')
            --k;
        if (k > 0 && r[k - 1] == '\n')
            return i;
    }
    return std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    int32_t max_length = (data[0] & 0x7F) * 4;
    int32_t end = data[0] & 0x80 ? -1 : 0;
    size_t k = data[1];
    if (size < 2 + k)
        return 0;
    std::vector<size_t> sizes;
    for (size_t i = 0; i < k; ++i)
        sizes.push_back(data[2 + i] == 255 ? 1023 : 1 + size_t(data[2 + i]) * 4);
    if (sizes.empty())
        sizes.push_back(1023);
    std::string response(reinterpret_cast<char const*>(data + 2 + k), size - 2 - k);

    Source source { {}, end };
    for (size_t at = 0, i = 0; at < response.size(); ++i) {
        size_t n = std::min(sizes[i % sizes.size()], response.size() - at);
        source.pieces.push_back(response.substr(at, n));
        at += n;
    }

    // The model: where the header ends, and whether the pieces before the
    // one that ends it were already too long a header.
    size_t stop = header_end(response);
    size_t before = 0;
    size_t ending_piece = 0;
    for (size_t at = 0; ending_piece < source.pieces.size(); ++ending_piece) {
        if (stop != std::string::npos && stop < at + source.pieces[ending_piece].size())
            break;
        at += source.pieces[ending_piece].size();
        before = at;
    }
    bool capped = false;
    for (size_t i = 0, sum = 0; i < source.pieces.size() && (stop == std::string::npos || i < ending_piece); ++i) {
        sum += source.pieces[i].size();
        if (sum > size_t(http_max_header)) {
            capped = true;
            break;
        }
    }
    bool header_over = stop != std::string::npos && !capped;
    std::string body = header_over ? response.substr(stop + 1) : std::string();

    Collect file;
    bool ok = http_read_response(Source::receive, &source, file);
    if (ok != (header_over && end == 0))
        __builtin_trap();
    if (file.body != body)
        __builtin_trap();

    // The string variant: pieces of the body kept while they fit the room.
    std::string expected;
    if (header_over) {
        int64_t room = int64_t(max_length) + 1;
        std::vector<std::string> body_pieces;
        body_pieces.push_back(response.substr(stop + 1, before + source.pieces[ending_piece].size() - stop - 1));
        for (size_t i = ending_piece + 1; i < source.pieces.size(); ++i)
            body_pieces.push_back(source.pieces[i]);
        for (std::string const& p : body_pieces) {
            if (!p.empty() && room > int64_t(p.size())) {
                expected += p;
                room -= int64_t(p.size());
            }
        }
        expected = expected.substr(0, std::strlen(expected.c_str()));
    }
    Source again { source.pieces, end };
    HttpStringBody text(max_length);
    http_read_response(Source::receive, &again, text);
    if (text.text() != expected || text.text().size() > size_t(max_length))
        __builtin_trap();
    return 0;
}
