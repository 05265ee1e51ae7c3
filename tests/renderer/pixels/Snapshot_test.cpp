// The snapshot program: run as people run it, it writes a PNG of a frame of
// its scene of layers; the file decodes to the requested size and shows each
// layer's colour where the program puts it (see tools/snapshot/main.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
            std::remove((dir + "/frame.png").c_str());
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

    std::string dir;
};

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

TEST_F(SnapshotProgram, AnUnwritableOutputFails) {
    EXPECT_EQ(run("--size=64x64 --output=" + dir + "/missing/dir/frame.png"), 1);
}

} // namespace
