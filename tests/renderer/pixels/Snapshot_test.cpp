// The snapshot program: run as people run it, it writes a PNG of a frame of
// its scene of layers; the file decodes to the requested size and shows each
// layer's colour where the program puts it (see tools/snapshot/main.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/HelpText.h"
#include "support/Pixels.h"

using kitetest::RGB;
using kitetest::rgbNear;

namespace {

class SnapshotProgram : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef KITE_SNAPSHOT_PROGRAM
        GTEST_SKIP() << "the snapshot program is not built in this configuration";
#endif
        char pattern[] = "/tmp/kite_snapshot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override {
        if (!dir.empty()) {
            for (const char* name : {"frame.png", "snapshot.png", "out.txt", "err.txt"}) {
                std::remove((dir + "/" + name).c_str());
            }
            rmdir(dir.c_str());
        }
    }

    // Runs the program with the arguments; its exit status.
    int run(const std::string& arguments) {
#ifdef KITE_SNAPSHOT_PROGRAM
        const std::string command = std::string("'") + KITE_SNAPSHOT_PROGRAM + "' " + arguments + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
        (void)arguments;
        return -1;
#endif
    }

    // What a run printed, and its exit status.
    struct Printed {
        int code = -1;
        std::string out;
        std::string err;
    };

    // Runs the program with the arguments inside the test's folder (where
    // its default output file would go), keeping what it printed.
    Printed runPrinting(const std::string& arguments) {
        Printed printed;
#ifdef KITE_SNAPSHOT_PROGRAM
        const std::string command = "cd '" + dir + "' && '" + KITE_SNAPSHOT_PROGRAM + "' " + arguments +
                                    " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        printed.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        printed.out = readText(dir + "/out.txt");
        printed.err = readText(dir + "/err.txt");
#else
        (void)arguments;
#endif
        return printed;
    }

    static std::string readText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool wroteAFrame() const {
        struct stat info;
        return stat((dir + "/snapshot.png").c_str(), &info) == 0 || stat((dir + "/frame.png").c_str(), &info) == 0;
    }

    std::string dir;
};

// Every option the program takes, as its list names them.
const std::vector<std::string> kSnapshotOptions = {"--output=FILE", "--size=WxH", "--frames=N", "--help, -h"};

TEST_F(SnapshotProgram, WritesAFrameOfItsLayers) {
    const std::string path = dir + "/frame.png";
    ASSERT_EQ(run("--output=" + path + " --size=400x300"), 0);
    kitetest::PngImage image;
    ASSERT_TRUE(kitetest::readPng(path, &image));
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 300);

    // Background gradient: its start colour at the top, its end colour at the bottom.
    EXPECT_TRUE(rgbNear(image.at(0.97f, 0.995f), {20, 40, 90}, 6)) << "top of the background";
    EXPECT_TRUE(rgbNear(image.at(0.97f, 0.005f), {200, 120, 40}, 6)) << "bottom of the background";
    // The opaque orange layer, and the half-transparent blue one over it.
    EXPECT_TRUE(rgbNear(image.at(0.20f, 0.25f), {255, 140, 0}, 2)) << "orange";
    const RGB blend = {(255 * 127 + 0 * 128) / 255, (140 * 127 + 80 * 128) / 255, (0 * 127 + 255 * 128) / 255};
    EXPECT_TRUE(rgbNear(image.at(0.35f, 0.45f), blend, 3)) << "blue over orange";
    // The green layer at half opacity over the background's upper part.
    const RGB green = image.at(0.12f, 0.80f);
    EXPECT_GT(green.g, 100);
    EXPECT_LT(green.g, 200);
    // The panel is white at its start corner (lower left) and lets the
    // background through at its end corner (upper right).
    EXPECT_TRUE(rgbNear(image.at(0.655f, 0.11f), {255, 255, 255}, 6)) << "panel start";
    const RGB end = image.at(0.895f, 0.895f);
    EXPECT_LT(end.r, 80) << "panel end shows the background";
}

TEST_F(SnapshotProgram, RefusesBadArgumentsWithoutWritingAnything) {
    const std::string path = dir + "/frame.png";
    EXPECT_EQ(run("--size=big --output=" + path), 1);
    EXPECT_EQ(run("--frames=0 --output=" + path), 1);
    EXPECT_EQ(run("--colour=red"), 1);
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

// --help and -h print the usage and every option on a line of its own, on
// standard output, exit 0 and draw nothing, whatever else the line holds.
TEST_F(SnapshotProgram, HelpListsEveryOptionAndDrawsNothing) {
    for (const char* arguments : {"--help", "-h", "--colour=red --help", "--frames=0 -h --output=frame.png"}) {
        SCOPED_TRACE(arguments);
        const Printed run = runPrinting(arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        kitetest::expectEachOptionOnALineOfItsOwn(run.out, kSnapshotOptions);
        EXPECT_FALSE(wroteAFrame());
    }
}

// A command line the program cannot use gets one line on standard error
// that names the argument and points to --help, exit status 1 and no frame.
// Each option the list shows is known: an empty value is refused as a bad
// value, never as an unknown argument.
TEST_F(SnapshotProgram, SaysWhatItCannotUseAndPointsToHelp) {
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"--colour=red", "unknown argument \"--colour=red\" (see --help for the options)"},
        {"--help=yes", "unknown argument \"--help=yes\""},
        {"--size=big", "bad value in \"--size=big\" (see --help"},
        {"--frames=0", "bad value in \"--frames=0\""},
        {"--frames=3 --size=64x64x2", "bad value in \"--size=64x64x2\""},
        {"--output=", "no file named in \"--output=\""},
        {"--size=", "bad value in \"--size=\""},
        {"--frames=", "bad value in \"--frames=\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Printed run = runPrinting(c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(kitetest::linesOf(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(wroteAFrame());
    }
    // The same empty-value check for whatever the list shows.
    for (const std::string& line : kitetest::optionLines(runPrinting("--help").out)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string option = line.substr(2, equals - 1);
        const Printed run = runPrinting(option);
        EXPECT_EQ(run.code, 1) << option;
        EXPECT_EQ(run.err.find("unknown argument"), std::string::npos) << option << ": " << run.err;
    }
}

TEST_F(SnapshotProgram, AnUnwritableOutputFails) {
    EXPECT_EQ(run("--size=64x64 --output=" + dir + "/missing/dir/frame.png"), 1);
}

} // namespace
