// The console's fixed paths open without blocking and only as what they are
// expected to be: a FIFO without a writer, which holds an ordinary open for
// ever, opens as nothing; a device path also takes the regular file that
// stands for the device off the console.
#include "sys/fixed_path.h"

#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FixedPath, OnlyWhatThePathStandsForOpensAndNothingBlocks)
{
    TempDir temp;
    std::string const file = temp.file("file");
    std::string const fifo = temp.file("fifo");
    write_file(file, "text");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    using K = FixedPathKind;
    struct Case {
        std::string path;
        K kind;
        int flags;
        bool opens;
    } const cases[] = {
        { file, K::regular_file, O_RDONLY, true },
        { file, K::character_device, O_RDONLY, true },
        { file, K::block_device, O_RDONLY, true },
        { "/dev/null", K::character_device, O_RDWR, true },
        { "/dev/null", K::regular_file, O_RDONLY, false },
        { "/dev/null", K::block_device, O_RDONLY, false },
        { temp.path(), K::regular_file, O_RDONLY, false },
        { temp.path(), K::character_device, O_RDONLY, false },
        { temp.file("missing"), K::regular_file, O_RDONLY, false },
    };
    Deadline deadline(10);
    for (Case const& c : cases) {
        int const fd = sys_open_fixed_file(c.path.c_str(), c.kind, c.flags);
        EXPECT_EQ(fd >= 0, c.opens) << c.path << " as kind " << static_cast<int>(c.kind);
        if (fd >= 0)
            close(fd);
    }
    // Neither the open for reading nor the one for both holds on a FIFO.
    for (K kind : { K::regular_file, K::character_device, K::block_device }) {
        for (int flags : { O_RDONLY, O_RDWR, O_RDONLY | O_NONBLOCK }) {
            errno = 0;
            EXPECT_EQ(sys_open_fixed_file(fifo.c_str(), kind, flags), -1) << static_cast<int>(kind) << " " << flags;
            EXPECT_EQ(errno, ENODEV);
        }
    }
}

TEST(FixedPath, ReadsBlockUnlessAskedNotTo)
{
    TempDir temp;
    std::string const file = temp.file("file");
    write_file(file, "text");
    for (int flags : { O_RDONLY, O_RDONLY | O_NONBLOCK }) {
        int const fd = sys_open_fixed_file(file.c_str(), FixedPathKind::character_device, flags);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, flags & O_NONBLOCK);
        close(fd);
    }
}

} // namespace
