// The response reader, the string variant's body rule and the request text.
#include "net/http_response.h"

#include <cstring>

// The line-feed count is kept in the struct between calls, so a blank line split over two pieces
// is still found: a piece ending "\r\n" leaves the count at 1, and a next piece starting "\r\n"
// brings it to 2 at index 1, which is returned.
int32_t HttpHeaderEnd::scan(uint8_t const* bytes, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n') {
            if (++line_feeds == 2)
                return i;
        } else if (bytes[i] != '\r') {
            line_feeds = 0;
        }
    }
    return -1;
}

bool http_read_response(HttpReceive receive, void* context, HttpBodySink& sink)
{
    uint8_t piece[http_piece_size];
    HttpHeaderEnd header;
    bool in_body = false;
    int64_t header_bytes = 0;
    for (;;) {
        // Checked before each receive, so a sink that is full ends the fetch as a success without
        // waiting for the server to close.
        if (in_body && !sink.wants_more())
            return true;
        int32_t n = receive(context, piece, http_piece_size);
        // A close before the header's end is a failure; after it, the close is the normal end of
        // the body.
        if (n == 0)
            return in_body;
        // A count above the buffer's size is treated as a failed piece rather than trusted.
        if (n < 0 || n > http_piece_size)
            return false;
        if (in_body) {
            if (!sink.take(piece, n))
                return false;
            continue;
        }
        int32_t end = header.scan(piece, n);
        if (end < 0) {
            // Only pieces that hold no header end are counted, so the piece that ends the header
            // is never added to this total.
            header_bytes += n;
            if (header_bytes > http_max_header)
                return false;
            continue;
        }
        in_body = true;
        // Bytes after the header's last byte in the same piece are the body's start: with the end
        // at index 99 of a 120-byte piece, the 20 bytes from index 100 go to the sink.
        if (end + 1 < n && !sink.take(piece + end + 1, n - end - 1))
            return false;
    }
}

// Negative lengths count as 0, and the room is 64-bit so a max_length of INT32_MAX plus 1 does not
// overflow.
HttpStringBody::HttpStringBody(int32_t max_length)
    : m_room(int64_t(max_length < 0 ? 0 : max_length) + 1)
{
}

bool HttpStringBody::take(uint8_t const* bytes, int32_t n)
{
    // Skipping a piece still returns true, so a body longer than max_length is not a failure; with
    // max_length 10 the room is 11, a 10-byte piece is kept (room 1), and a following 1-byte piece
    // is skipped.
    if (m_room <= n)
        return true;
    m_room -= n;
    if (!m_cut) {
        // strnlen stops at the first zero byte inside the piece, so only the bytes before it are
        // kept, and m_cut marks that one was met.
        size_t kept = strnlen(reinterpret_cast<char const*>(bytes), size_t(n));
        m_text.append(reinterpret_cast<char const*>(bytes), kept);
        m_cut = kept < size_t(n);
    }
    return true;
}

bool HttpStringBody::wants_more() const
{
    // A piece needs more room than its length, so room 1 takes nothing more.
    return !m_cut && m_room > 1;
}

bool http_build_request(char const* host, char const* path, std::string& request)
{
    static char const* const head = "GET ";
    static char const* const host_field = " HTTP/1.0\r\nHost:";
    static char const* const tail = "\r\nAccept: */*\r\nUser-Agent: Brindle\r\n\r\n";
    size_t const host_length = std::strlen(host);
    size_t const path_length = std::strlen(path);
    size_t const fixed = std::strlen(head) + std::strlen(host_field) + std::strlen(tail);
    // The request and its NUL fit 1024 bytes: host and path 965 at most.
    if (host_length + path_length + fixed + 1 > 1024)
        return false;
    // Checked after the length test, so an overlong host or path is refused without scanning them.
    if (std::strpbrk(host, "\r\n") || std::strpbrk(path, "\r\n"))
        return false;
    // The path follows "GET " and the host follows the Host field.
    request.assign(head).append(path).append(host_field).append(host).append(tail);
    return true;
}
