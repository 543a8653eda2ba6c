// HTTP/1.0 GET: the response reader over pieces chosen by the test, the
// string variant's room rule, the request text, and both commands against a
// tiny server on 127.0.0.1 that checks the request bytes.
#include "tests/net/net_test_support.h"

#include "core/rt_string.h"
#include "net/http.h"
#include "net/http_response.h"
#include "tests/files/files_test_support.h"
#include "tests/support/http_test_server.h"

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

using namespace net_test;
using files_test::end_capture;
using files_test::read_file;
using files_test::start_capture;

namespace {

// Hands out the pieces in order, then `end` (0: an orderly close).
struct Pieces {
    // The pieces, returned by `receive` one per call and never split, so the reader sees exactly
    // the boundaries a case lists.
    std::vector<std::string> pieces;
    // What `receive` returns on every call after the last piece: 0 for an orderly close, -1 where
    // a case stands for a reset.
    int32_t end = 0;
    // The index of the next piece to hand out; tests read it afterwards to learn how many pieces
    // the reader asked for.
    size_t next = 0;

    // The receive callback that `http_read_response` takes: `context` is the `Pieces` object, and
    // it returns the number of bytes copied or `end`.
    static int32_t receive(void* context, uint8_t* buffer, int32_t size)
    {
        auto* self = static_cast<Pieces*>(context);
        if (self->next == self->pieces.size())
            return self->end;
        std::string const& p = self->pieces[self->next++];
        // Each piece must fit the room the reader offers in that call, so a case can't hand over
        // more than the reader asked for.
        EXPECT_LE(p.size(), size_t(size));
        std::memcpy(buffer, p.data(), p.size());
        return int32_t(p.size());
    }
};

// A sink that appends every piece of body it is given and always returns true, so the reader is
// never asked to stop early.
struct Collect final : HttpBodySink {
    std::string body;
    bool take(uint8_t const* bytes, int32_t n) override
    {
        body.append(reinterpret_cast<char const*>(bytes), size_t(n));
        return true;
    }
};

// `ok` is the reader's expected result, and `body` is what the sink should hold even when `ok` is
// false.
struct ReaderCase {
    char const* name;
    std::vector<std::string> pieces;
    int32_t end;
    bool ok;
    std::string body;
};

TEST(HttpResponse, HeaderEndsAtTheFirstBlankLineAcrossPieces)
{
    std::string big_header = "HTTP/1.0 200 OK\r\nX: " + std::string(1000, 'h');
    std::vector<ReaderCase> cases = {
        { "status is not examined", { "HTTP/1.0 404 Not Found\r\nA: b\r\n\r\nletters" }, 0, true, "letters" },
        { "header ends with the piece", { "HTTP/1.0 200 OK\r\n\r\n", "whole", " next" }, 0, true, "whole next" },
        { "line feeds alone", { "HTTP/1.0 200 OK\nA: b\n\nbody\n\nmore" }, 0, true, "body\n\nmore" },
        { "LF CR CR LF", { "H\n\r\r\nbody" }, 0, true, "body" },
        { "split inside CR LF CR LF", { "HTTP/1.0 200 OK\r\n\r", "\nbody" }, 0, true, "body" },
        { "split after the first line", { "HTTP/1.0 200 OK\r\n", "\r\nxyz" }, 0, true, "xyz" },
        { "one byte at a time", { "H", "\r", "\n", "\r", "\n", "b" }, 0, true, "b" },
        { "CR LF x CR LF is no blank line", { "A\r\nx\r\nB\r\n\r\nz" }, 0, true, "z" },
        { "empty body", { "HTTP/1.0 204 No Content\r\n\r\n" }, 0, true, "" },
        { "closed inside the header", { "HTTP/1.0 200 OK\r\nA: b\r\n" }, 0, false, "" },
        { "nothing at all", {}, 0, false, "" },
        { "reset in the body", { "H\r\n\r\nfirst", "second" }, -1, false, "firstsecond" },
        { "reset in the header", { "HTTP/1.0" }, -1, false, "" },
    };
    // For example, "reset in the body" delivers "first" and then "second" before the -1 end, so
    // the result is false while the sink keeps "firstsecond".
    for (ReaderCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces source { c.pieces, c.end };
        Collect sink;
        EXPECT_EQ(http_read_response(Pieces::receive, &source, sink), c.ok);
        EXPECT_EQ(sink.body, c.body);
    }
}

TEST(HttpResponse, AHeaderThatNeverEndsIsRefused)
{
    // About 100,000 bytes of header lines with no blank line among them, followed by a blank line
    // and a body the reader must never reach.
    Pieces source;
    source.pieces.push_back("HTTP/1.0 200 OK\r\n");
    for (int i = 0; i < 100; ++i)
        source.pieces.push_back(std::string(1000, 'x') + "\r\n");
    source.pieces.push_back("\r\nlate body");
    Collect sink;
    EXPECT_FALSE(http_read_response(Pieces::receive, &source, sink));
    EXPECT_EQ(sink.body, "");
    EXPECT_LT(source.next, source.pieces.size()); // gave up before the end
}

// A piece is kept only when it fits whole in what remains of `max_length`, and a piece that
// doesn't fit is dropped entirely. With 100, the first 80 is kept and leaves 20, the next 80 is
// skipped, and the 10 is kept.
TEST(HttpResponse, StringBodySkipsPiecesThatDoNotFit)
{
    struct Case {
        char const* name;
        int32_t max_length;
        std::vector<std::string> pieces;
        std::string text;
    };
    std::string const a80(80, 'a'), b80(80, 'b'), c10(10, 'c');
    std::vector<Case> cases = {
        { "80, 80, 10 into 100: the middle piece is skipped", 100, { a80, b80, c10 }, a80 + c10 },
        { "exactly the room less one", 79, { a80, std::string(79, 'd') }, std::string(79, 'd') },
        { "max_length 0 takes nothing", 0, { "x", "yz" }, "" },
        { "negative max_length takes nothing", -7, { "x" }, "" },
        { "a zero byte ends the text", 100, { std::string("ab\0cd", 5), "ef" }, "ab" },
        { "the largest max_length does not wrap", 0x7FFFFFFF, { a80, b80 }, a80 + b80 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces source { { "HTTP/1.0 200 OK\r\n\r\n" } };
        source.pieces.insert(source.pieces.end(), c.pieces.begin(), c.pieces.end());
        HttpStringBody body(c.max_length);
        // Only the text is checked here; the reader's result is not part of the room rule.
        http_read_response(Pieces::receive, &source, body);
        EXPECT_EQ(body.text(), c.text);
    }
}

TEST(HttpResponse, StringBodyStopsReceivingOnceNothingCanChange)
{
    Pieces source { { "H\r\n\r\nab", "cd", "never asked for" }, -1 };
    HttpStringBody body(2);
    // Room 3: "ab" is kept, then "cd" cannot fit and nothing later can.
    EXPECT_TRUE(http_read_response(Pieces::receive, &source, body));
    EXPECT_EQ(body.text(), "ab");
    // Only the first piece, header plus "ab", was received: once `max_length` bytes are held, the
    // later pieces are never asked for. So the -1 end is never seen and the result is true.
    EXPECT_EQ(source.next, 1u);
}

TEST(HttpRequest, ExactTextAndItsLimits)
{
    std::string r;
    ASSERT_TRUE(http_build_request("example.org", "/a/b?c=d", r));
    EXPECT_EQ(r, "GET /a/b?c=d HTTP/1.0\r\nHost:example.org\r\nAccept: */*\r\nUser-Agent: Brindle\r\n\r\n");
    // Host and path share 965 bytes.
    EXPECT_TRUE(http_build_request("h", ("/" + std::string(963, 'p')).c_str(), r));
    // The fixed text is 58 bytes, so 1 byte of host plus a 964-byte path gives 1023, and one more
    // path byte is refused.
    EXPECT_EQ(r.size(), 1023u);
    EXPECT_FALSE(http_build_request("h", ("/" + std::string(964, 'p')).c_str(), r));
    EXPECT_FALSE(http_build_request(std::string(2000, 'h').c_str(), "/", r));
    // A CR or LF anywhere refuses the request. `bad + 1` drops the leading '/' so the same bytes
    // are tried as a host.
    for (char const* bad : { "/x\r\nEvil: 1", "/x\n", "/x\r" }) {
        EXPECT_FALSE(http_build_request("h", bad, r)) << bad;
        EXPECT_FALSE(http_build_request(bad + 1, "/", r)) << bad;
    }
}

// A complete HTTP/1.0 response: the status line, one header, the blank line, then the body up to
// the connection's end.
std::string response(std::string const& body, char const* status = "200 OK")
{
    return std::string("HTTP/1.0 ") + status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// The exact request text, as `ExactTextAndItsLimits` pins it down, with the loopback address as
// the default host.
std::string expected_request(std::string const& path, std::string const& host = "127.0.0.1")
{
    return "GET " + path + " HTTP/1.0\r\nHost:" + host + "\r\nAccept: */*\r\nUser-Agent: Brindle\r\n\r\n";
}

class HttpGet : public files_test::TempDirTest {
protected:
    LoopbackNames names;
    RtString const local { "127.0.0.1" };

    void TearDown() override
    {
        // Puts the receive timeout back to 0, so that the 300 ms set by one test does not carry
        // into the next.
        net_http_set_receive_timeout(0);
        TempDirTest::TearDown();
    }

    int32_t get_file(HttpTestServer const& server, std::string const& path, std::string const& file)
    {
        return net_http_get_to_file(local, RtString(path.c_str()), server.port(), RtString(file.c_str()));
    }

    // The default `max_length` of 1,048,576 bytes is far more than any body served here.
    std::string get_string(HttpTestServer const& server, std::string const& path, int32_t max_length = 1 << 20)
    {
        // `.data` becomes a `std::string` that stops at the first zero byte, so a body with a zero
        // is cut there.
        return net_http_get_to_string(local, RtString(path.c_str()), server.port(), max_length).data;
    }

    // Temporary files of a write left beside the targets.
    int leftovers() const
    {
        int n = 0;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            n += std::strncmp(e->d_name, ".sorvel-write", 13) == 0;
        closedir(d);
        return n;
    }
};

TEST_F(HttpGet, FileGetsTheBodyWhateverTheStatus)
{
    // A 404 status still has its body written and the call returns 1, replacing "old content".
    HttpTestServer server({ response("letters", "404 Not Found") });
    ASSERT_TRUE(server.ok());
    write_file(at("page.txt"), "old content");
    EXPECT_EQ(get_file(server, "/docs/page.txt", at("page.txt")), 1);
    EXPECT_EQ(server.request(), expected_request("/docs/page.txt"));
    EXPECT_EQ(read_file(at("page.txt")), "letters");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, StringGetsTheBody)
{
    std::string body;
    // 500 numbered lines of a few kilobytes, large enough to arrive in several pieces.
    for (int i = 0; i < 500; ++i)
        body += "line " + std::to_string(i) + "\n";
    HttpTestServer server({ response(body) });
    EXPECT_EQ(get_string(server, "/list"), body);
    EXPECT_EQ(server.request(), expected_request("/list"));
}

TEST_F(HttpGet, HostTextGoesIntoTheRequestAsGiven)
{
    HttpTestServer server({ response("x") });
    RtString host("localhost");
    EXPECT_STREQ(net_http_get_to_string(host, RtString("/"), server.port(), 10).data, "x");
    EXPECT_EQ(server.request(), expected_request("/", "localhost"));
}

TEST_F(HttpGet, OnlyTheLowSixteenBitsOfThePortCount)
{
    HttpTestServer server({ response("low") });
    // Adding 65536 leaves the low 16 bits, which are the server's port, unchanged.
    EXPECT_STREQ(net_http_get_to_string(local, RtString("/"), server.port() + 65536, 10).data, "low");
}

TEST_F(HttpGet, PortZeroIsEighty)
{
    // Asks for port 80 itself; `ok()` is false where listening there is not allowed.
    HttpTestServer server({ response("eighty") }, 80);
    if (!server.ok())
        GTEST_SKIP() << "port 80 is not ours to listen on here";
    EXPECT_STREQ(net_http_get_to_string(local, RtString("/"), 0, 10).data, "eighty");
    // 65536 + 80 has 80 in its low 16 bits, so it reaches the same server.
    EXPECT_STREQ(net_http_get_to_string(local, RtString("/"), 65536 + 80, 10).data, "eighty");
}

TEST_F(HttpGet, RefusedRequestsSendNothing)
{
    HttpTestServer server({ response("never") });
    write_file(at("keep.txt"), "old");
    start_capture();
    EXPECT_EQ(net_http_get_to_file(local, RtString("/"), server.port(), RtString("mem://00000004.00000001")), 0);
    EXPECT_EQ(end_capture(), "");
    std::string const long_path = "/" + std::string(2000, 'p');
    // Each path either contains a line break or makes the request longer than 1023 bytes, so
    // neither command connects.
    for (std::string path : { "/a\r\nX-Evil: 1", "/a\nb", long_path.c_str() }) {
        EXPECT_EQ(get_file(server, path, at("keep.txt")), 0);
        EXPECT_EQ(get_string(server, path), "");
    }
    EXPECT_EQ(net_http_get_to_string(RtString("127.0.0.1\r\nX: y"), RtString("/"), server.port(), 10).data,
              std::string(""));
    // An empty name names no file.
    start_capture();
    EXPECT_EQ(get_file(server, "/", ""), 0);
    EXPECT_EQ(end_capture(), "can't write to file: \n");
    // Gives any connection that was made time to reach the server before `connections()` is
    // checked against zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, FileThatCannotBeWrittenSaysSo)
{
    HttpTestServer server({ response("body") });
    std::string name = at("no/such/dir/file.txt");
    start_capture();
    EXPECT_EQ(get_file(server, "/", name), 0);
    EXPECT_NE(end_capture().find("can't write to file: " + name + "\n"), std::string::npos);
}

TEST_F(HttpGet, UnknownHostOrNoServer)
{
    write_file(at("keep.txt"), "old");
    EXPECT_EQ(net_http_get_to_file(RtString("no.such.host"), RtString("/"), 80, RtString(at("keep.txt").c_str())), 0);
    EXPECT_STREQ(net_http_get_to_string(RtString("no.such.host"), RtString("/"), 80, 10).data, "");
    // A port with no listener, so the connection is refused.
    uint16_t nobody = free_port();
    EXPECT_EQ(net_http_get_to_file(local, RtString("/"), nobody, RtString(at("keep.txt").c_str())), 0);
    EXPECT_STREQ(net_http_get_to_string(local, RtString("/"), nobody, 10).data, "");
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, ResetInTheBodyIsAFailure)
{
    std::string body(200000, 'r');
    // After 200,000 bytes of body the server resets the connection instead of closing it.
    HttpTestServer server({ response(body), HttpTestServer::End::reset });
    write_file(at("keep.txt"), "old");
    EXPECT_EQ(get_file(server, "/", at("keep.txt")), 0);
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
    // The string keeps what came before the reset.
    std::string got = get_string(server, "/", 1 << 20);
    // The reset may come at any point, so only a prefix of the body is checked.
    EXPECT_EQ(got, body.substr(0, got.size()));
}

TEST_F(HttpGet, AServerThatNeverClosesTimesOut)
{
    // With a 300 ms timeout, each command's wait on a held connection ends well within `patience`.
    net_http_set_receive_timeout(300);
    HttpTestServer server({ response("partial"), HttpTestServer::End::hold });
    write_file(at("keep.txt"), "old");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get_file(server, "/", at("keep.txt")), 0);
    // The string variant returns what arrived before the timeout.
    EXPECT_EQ(get_string(server, "/"), "partial");
    EXPECT_LT(std::chrono::steady_clock::now() - start, patience);
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, HeaderThatNeverEndsIsAFailure)
{
    {
        // The scope ends this server before the second one starts. Its single header line, 100,000
        // bytes long, never ends while the server holds the connection.
        HttpTestServer endless({ "HTTP/1.0 200 OK\r\nX: " + std::string(100000, 'x'), HttpTestServer::End::hold });
        write_file(at("keep.txt"), "old");
        EXPECT_EQ(get_file(endless, "/", at("keep.txt")), 0);
        EXPECT_EQ(read_file(at("keep.txt")), "old");
    }
    // This server closes in the middle of the header line.
    HttpTestServer cut({ "HTTP/1.0 200 OK\r\nX: y" });
    EXPECT_EQ(get_file(cut, "/", at("keep.txt")), 0);
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, FailedWriteIsAFailure)
{
    HttpTestServer server({ response(std::string(300000, 'w')) });
    write_file(at("keep.txt"), "old");
    // A 100,000-byte file size limit makes writing the 300,000-byte body fail.
    rlimit old_limit = files_test::limit_file_size(100000);
    int32_t r = get_file(server, "/", at("keep.txt"));
    // The limit is restored right after the call, before `read_file` or any later test needs to
    // write.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file(at("keep.txt")), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpGet, StringBoundsAndZeroBytes)
{
    HttpTestServer server({ response(std::string("abc\0def", 7)) });
    // Seven bytes with a zero at index 3 give "abc", and a `max_length` of 0 or -1 gives nothing.
    EXPECT_EQ(get_string(server, "/", 100), "abc");
    EXPECT_EQ(get_string(server, "/", 0), "");
    EXPECT_EQ(get_string(server, "/", -1), "");
}

} // namespace
