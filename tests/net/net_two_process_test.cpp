// A real two-process game: one program hosts, another joins, and they talk
// through the host over loopback.
#include "tests/net/net_test_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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
    pid_t join = start_program(SORVEL_PEER_PATH, SORVEL_RUN_PREFIX, {}, dir + "/join", { "join", port });
    ASSERT_GT(host, 0);
    ASSERT_GT(join, 0);
    EXPECT_EQ(wait_program(join, 150), 0) << contents(dir + "/join/stdout");
    EXPECT_EQ(wait_program(host, 150), 0) << contents(dir + "/host/stdout");
    EXPECT_EQ(contents(dir + "/host/stdout"), "hosting\nhost done\n");
    EXPECT_EQ(contents(dir + "/join/stdout"), "join done\n");
}

} // namespace
