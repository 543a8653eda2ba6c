// A real two-process game: one program hosts, another joins, and they talk
// through the host over loopback.
#include "tests/net/net_test_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string contents(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TwoProcesses, HostAndJoin)
{
    TempDir temp;
    std::string const& dir = temp.path();
    ASSERT_EQ(mkdir((dir + "/host").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/join").c_str(), 0700), 0);
    std::string port = std::to_string(net_test::free_port());
    pid_t host = start_program(SORVEL_PEER_PATH, SORVEL_RUN_PREFIX, {}, dir + "/host", { "host", port });
    ASSERT_GT(host, 0);
    // Ids go out in the order registrations reach the host: the joiner starts
    // once the host's own player holds the first one.
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (contents(dir + "/host/stdout").empty() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid_t join = start_program(SORVEL_PEER_PATH, SORVEL_RUN_PREFIX, {}, dir + "/join", { "join", port });
    ASSERT_GT(join, 0);
    EXPECT_EQ(wait_program(join, 150), 0) << contents(dir + "/join/stdout");
    EXPECT_EQ(wait_program(host, 150), 0) << contents(dir + "/host/stdout");
    EXPECT_EQ(contents(dir + "/host/stdout"), "hosting\nhost done\n");
    EXPECT_EQ(contents(dir + "/join/stdout"), "join done\n");
}

} // namespace
