// Reading an HTTP/1.0 response, apart from the socket it arrives on: the
// pieces come from a receive function, so the same code runs over a
// connection and over pieces a test or a fuzzer chooses. The status line and
// the header fields are never interpreted: everything after the first blank
// line is the body, up to the server's orderly close.
#pragma once

#include <cstdint>
#include <string>

// Piece size of every receive.
constexpr int32_t http_piece_size = 1023;
// A header longer than this is taken for one that never ends.
constexpr int32_t http_max_header = 64 * 1024;

// n > 0: bytes received; 0: the server closed the connection in order;
// < 0: the piece could not be had (reset, time-out, error).
using HttpReceive = int32_t (*)(void* context, uint8_t* buffer, int32_t size);

// Finds the blank line that ends the header, across pieces: a count of line
// feeds that a carriage return leaves alone and any other byte resets; the
// header ends on the byte where it reaches 2 (LF LF, CR LF CR LF, LF CR CR LF).
struct HttpHeaderEnd {
    int line_feeds = 0;

    // The index of the byte that ends the header, or -1 when it goes on.
    int32_t scan(uint8_t const* bytes, int32_t n);
};

class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // The next piece of the body; false ends the fetch as a failure.
    virtual bool take(uint8_t const* bytes, int32_t n) = 0;
    // False once no later byte could change the result.
    virtual bool wants_more() const { return true; }
};

// Receives until the server closes and hands the body to sink. True when the
// header ended and the server then closed in order (or the sink wanted no
// more); false on a failed piece, a header that never ends (too long, or cut
// by the close) and a sink that refused a piece.
bool http_read_response(HttpReceive receive, void* context, HttpBodySink& sink);

// The string variant's body: a piece is kept only while the room left
// (max_length + 1 at the start) is greater than its length, so a piece that
// does not fit is skipped whole and a later, shorter one may still be kept.
// The text ends at its first zero byte.
class HttpStringBody final : public HttpBodySink {
public:
    explicit HttpStringBody(int32_t max_length);
    bool take(uint8_t const* bytes, int32_t n) override;
    bool wants_more() const override;
    // The body up to its first zero byte.
    std::string const& text() const { return m_text; }

private:
    std::string m_text;
    int64_t m_room;
    bool m_cut = false; // a zero byte was kept: nothing later can show
};

// The request for path on host, or false when the two do not fit the
// 1024-byte request or either holds a CR or LF (no header can be smuggled in).
bool http_build_request(char const* host, char const* path, std::string& request);
