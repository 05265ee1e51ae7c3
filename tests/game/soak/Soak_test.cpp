// The game played by a seeded bot (SoakBot.h) while every frame is checked
// (SoakWatch.h), under the sanitizers like every test here. The default run
// plays three minutes of game time on a half-size phone screen (568 x 320
// pixels: the same game in design units, a quarter of the pixels to fill);
// the half-hour soak on the full 1136 x 640 phone runs only when KITE_SOAK=1
// (KITE_SOAK=1 ctest -L soak). KITE_SOAK_FRAMES sets another length for
// either, for a look at a longer or shorter run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "game/soak/SoakBot.h"

namespace {

class Soak : public soak::SoakRun {};
class SoakLong : public soak::SoakRun {};

long FramesOr(long fallback) {
    const char* text = std::getenv("KITE_SOAK_FRAMES");
    if (text == nullptr || *text == '\0') return fallback;
    const long frames = std::strtol(text, nullptr, 10);
    return frames > 0 ? frames : fallback;
}

bool Has(const std::vector<int>& waves, int wave) { return std::find(waves.begin(), waves.end(), wave) != waves.end(); }

// What every run of some minutes does: all three stages, a saved game
// continued after the program started again, a quit game resumed in place,
// a restart, an earned life, several game overs, and the weapons in use.
void ExpectTheWholeGamePlayed(const soak::SoakReport& r) {
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(r.stagesPlayed.size(), 3u);
    EXPECT_GE(r.newGames[0], 1);
    EXPECT_GE(r.savedGames, 1);
    EXPECT_GE(r.relaunches, 1);
    EXPECT_GE(r.quits, 1);
    EXPECT_EQ(r.resumedInPlace, r.quits) << "every quit game was resumed in place";
    EXPECT_GE(r.restarts, 1);
    EXPECT_GE(r.pauses, 2);
    EXPECT_GE(r.hintsClosed, 1);
    EXPECT_GE(r.earnedLives, 1);
    EXPECT_GE(r.skippedVideos, 1);
    EXPECT_GE(r.gameOvers, 3);
    EXPECT_GT(r.shots, 50);
    EXPECT_GE(r.reloads, 5);
    EXPECT_GE(r.grenadesThrown, 1);
    EXPECT_GE(r.grenadesTapped, 1);
    EXPECT_GE(r.pickupsTaken, 1);
    EXPECT_GE(r.headsAimedAt, 1);
    EXPECT_GT(r.kills, 20);
    EXPECT_GE(r.highestWave, 11);
    EXPECT_GE(r.wavesStarted, 1) << "no wave was fought to its end";
}

TEST_F(Soak, ThreeMinutesOfPlayKeepEveryInvariant) {
    soak::SoakOptions options;
    options.frames = FramesOr(3 * 3600);
    options.seed = 20261213;
    options.carefulFrames = 1200;
    options.pixelWidth = 568;
    options.pixelHeight = 320;
    const soak::SoakReport report = Play(options);
    std::cout << report.Summary();
    ExpectTheWholeGamePlayed(report);
}

TEST_F(SoakLong, HalfAnHourOfPlayKeepsEveryInvariant) {
    const char* on = std::getenv("KITE_SOAK");
    if (on == nullptr || std::string(on) != "1") {
        GTEST_SKIP() << "the half-hour soak runs with KITE_SOAK=1 (KITE_SOAK=1 ctest -L soak)";
    }
    soak::SoakOptions options;
    options.frames = FramesOr(30 * 3600);
    options.seed = 7331;
    options.carefulFrames = 5400;
    const soak::SoakReport report = Play(options);
    std::cout << report.Summary();
    ExpectTheWholeGamePlayed(report);
    for (int wave : {11, 30, 75, 100}) EXPECT_TRUE(Has(report.savedWaves, wave)) << "no game continued at " << wave;
    EXPECT_EQ(report.frames, options.frames);
}

} // namespace
