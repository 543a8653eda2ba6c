// The 3D commands end to end: the probe program starts like the real one,
// loads the committed world, draws it with a built pyramid through the
// camera and answers collision queries; its second frame (the fourth presented, after start-up's two) is compared bit
// for bit with golden/program.png (looked at once; SORVEL_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "tests/support/golden_picture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Scene3dProgram, LoadsAWorldDrawsItWithACameraAndAnswersCollisionQueries)
{
    TempDir temp;
    std::string const& dir = temp.path();
    mkdir((dir + "/game").c_str(), 0700);
    mkdir((dir + "/sd").c_str(), 0700);
    int const status = run_program(SORVEL_PROBE_PATH, SORVEL_RUN_PREFIX,
                                   { "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SORVEL_CLOCK=virtual",
                                     "SORVEL_FRAME_LIMIT=10", "SORVEL_SD_DIR=" + dir + "/sd",
                                     "SORVEL_PROGRAM_PATH=" + dir + "/game/probe", "SORVEL_FRAME_DUMP=4",
                                     "SORVEL_FRAME_DUMP_FORMAT=rgb565", "SORVEL_FRAME_DUMP_DIR=" + dir,
                                     "PROBE_SCENE_DIR=" SORVEL_SCENE3D_FIXTURES "/probe", "PATH=/usr/bin:/bin" },
                                   dir);
    EXPECT_EQ(status, 0);
    std::ifstream in(dir + "/stdout");
    std::stringstream out;
    out << in.rdbuf();
    std::string const text = out.str();
    // Worked out from the geometry: the pyramid's apex at height 1.5, the
    // block's top at 2, the floor at 0 (12 triangles with the block's 10).
    for (char const* line : { "pyramid ray 8.5\n", "pyramid sphere 1\n", "pyramid ray at the origin 0\n",
                              "world triangles 12\n", "block ray 8\n", "upward ray 1\n", "sphere on top 1\n",
                              "sphere aside 0\n", "box at the side 1\n", "box above 0\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;
    golden_picture::expect_rgb565_dump_matches(dir + "/frame-00004.rgb565", 320, 240,
                                               SORVEL_SCENE3D_GOLDEN_DIR "/program.png");
}

} // namespace
