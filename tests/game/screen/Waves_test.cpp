// Waves: the plans drawn from the wave number, the spawner under its cap,
// the wave's end and its save, and the milestone bonuses.
#include "ScreenTestSupport.h"

#include "2d/Label.h"

using screentest::ScreenTest;

namespace {

class Waves : public ScreenTest {};

// Forty seeds drive rand() through different draws; every draw for wave 1 must land in these
// ranges, and the fixed fields must match every time.
TEST_F(Waves, PlansFollowTheWaveNumber) {
    NewGame();
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        play->StartWave(1);
        const WavePlan& p = play->GetWavePlan();
        EXPECT_EQ(p.maxAlive, 10);
        EXPECT_GE(p.walkers.left, 9);
        EXPECT_LE(p.walkers.left, 11);
        EXPECT_GE(p.thrown.left, 7);
        EXPECT_LE(p.thrown.left, 9);
        EXPECT_EQ(p.bombies.left, 0);
        EXPECT_EQ(p.risers.left, 0);
        EXPECT_EQ(p.fastLooksLeft + p.slowLooksLeft, 0);
        EXPECT_GE(p.skipsLeft, 3);
        EXPECT_LE(p.skipsLeft, 5);
        EXPECT_EQ(p.walkerBurst.chance, 32);
        EXPECT_GE(p.walkerBurst.left, 2);
        EXPECT_LE(p.walkerBurst.left, 4);
        EXPECT_EQ(p.walkerBurst.sizeMin, 1);
        EXPECT_EQ(p.walkerBurst.sizeMax, 2);
        EXPECT_EQ(p.walkers.timer, 0.0f);
        EXPECT_EQ(p.speedLevelMin, 0);
        EXPECT_EQ(p.speedLevelMax, 0);
    }
    // Each row is a wave and what its plan holds: bombies join at 3, fast looks at 4, risers at 5
    // and slow looks at 6; the alive cap goes 10, 10, 11, 11, 11, 12, then 20 at both 30 and 75,
    // where the speed range has risen to 1–3 and then 3–5.
    const struct {
        int wave, maxAlive, speedMin, speedMax;
        bool bombies, fastLooks, risers, slowLooks;
    } rows[] = {
        {2, 10, 0, 0, false, false, false, false}, {3, 11, 0, 0, true, false, false, false},
        {4, 11, 0, 0, true, true, false, false},   {5, 11, 0, 0, true, true, true, false},
        {6, 12, 0, 0, true, true, true, true},     {30, 20, 1, 3, true, true, true, true},
        {75, 20, 3, 5, true, true, true, true},
    };
    for (const auto& row : rows) {
        play->StartWave(row.wave);
        const WavePlan& p = play->GetWavePlan();
        EXPECT_EQ(p.maxAlive, row.maxAlive) << "wave " << row.wave;
        EXPECT_EQ(p.speedLevelMin, row.speedMin) << "wave " << row.wave;
        EXPECT_EQ(p.speedLevelMax, row.speedMax) << "wave " << row.wave;
        EXPECT_EQ(p.bombies.left > 0, row.bombies) << "wave " << row.wave;
        EXPECT_EQ(p.fastLooksLeft > 0, row.fastLooks) << "wave " << row.wave;
        EXPECT_EQ(p.risers.left > 0, row.risers) << "wave " << row.wave;
        EXPECT_EQ(p.slowLooksLeft > 0, row.slowLooks) << "wave " << row.wave;
    }
}

// NewGame's single refresh runs the spawner's first tick, and wave 1's walker timer starts at 0,
// so one walker attempt has already been made.
TEST_F(Waves, TheFirstWalkerComesOnTheFirstTick) {
    NewGame();
    EXPECT_EQ(play->GetWave(), 1);
    // A walker, maybe with a faller beside it.
    EXPECT_GE(play->CountLiveZombies(), 1);
    EXPECT_EQ(play->GetWavePlan().walkerAttempts, 1);
}

// Wave 30's cap is 20 alive, so 20 still walkers spread over 11 lanes fill the field; setting
// every timer to -1 makes each channel due on the next tick.
TEST_F(Waves, AFullFieldTakesOnlyItems) {
    NewGame();
    QuietField();
    play->StartWave(30);
    for (int i = 0; i < 20; ++i) Walker(i % 11, 0.9f * W);
    ASSERT_EQ(play->CountLiveZombies(), 20);
    WavePlan& p = play->GetWavePlan();
    p.walkers.timer = p.thrown.timer = p.bombies.timer = p.risers.timer = -1.0f;
    p.walkerBurst.pending = 2;
    p.walkerBurst.timer = -1.0f;
    p.supplyItems.timer = p.pointItems.timer = p.grenadeItems.timer = -1.0f;
    const int walkers = p.walkers.left;
    const int thrown = p.thrown.left;
    const int items = p.supplyItems.left + p.pointItems.left + p.grenadeItems.left;
    // One tick at the full cap: no zombie channel spends a walker or a thrown zombie, and the
    // pending burst of 2 waits, but each of the three item channels places one item.
    play->SpawnerTick(1.0f / 60.0f);
    EXPECT_EQ(play->CountLiveZombies(), 20);
    EXPECT_EQ(p.walkers.left, walkers);
    EXPECT_EQ(p.thrown.left, thrown);
    EXPECT_EQ(p.walkerBurst.pending, 2) << "a burst waits for room";
    EXPECT_EQ(p.supplyItems.left + p.pointItems.left + p.grenadeItems.left, items - 3);
    int active = 0;
    // The active item pool is a linked list, walked here from its front.
    for (auto* n = play->GetActiveObjects(PlayLayer::kPoolItem).front; n != nullptr; n = n->next) ++active;
    EXPECT_EQ(active, 3);
}

TEST_F(Waves, TheLastWalkerGoneStartsTheNextWaveAndSavesIt) {
    NewGame();
    QuietField();
    const int score = play->GetScore();
    // With the field quiet, having no walkers left ends wave 1 on the next frame.
    play->GetWavePlan().walkers.left = 0;
    Refresh();
    EXPECT_EQ(play->GetWave(), 2);
    // The new wave is worth 100 points, and both wave and score are on disk without an explicit
    // flush; one wave counts as survived.
    EXPECT_EQ(play->GetScore(), score + 100);
    EXPECT_EQ(play->GetBigMessageText(), "WAVE 2");
    EXPECT_EQ(play->messages.back(), "WAVE 2");
    const kite::ValueMap disk = StoreOnDisk();
    EXPECT_EQ(IntOf(disk, "SavegameWave"), 2);
    EXPECT_EQ(IntOf(disk, "SavegameScore"), score + 100);
    EXPECT_EQ(manager->GetBestWavesSurvived(), 1);
}

TEST_F(Waves, ADeadPlayerFreezesTheWave) {
    NewGame();
    QuietField();
    while (!player()->IsDead()) player()->TakeDamage();
    play->GetWavePlan().walkers.left = 0;
    Refresh(300);
    EXPECT_EQ(play->GetWave(), 1);
    EXPECT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
}

TEST_F(Waves, MilestoneWavesPayWhenTheirMessageFinishes) {
    NewGame();
    QuietField();
    play->StartWave(11);
    const int score = play->GetScore();
    // 140 frames, about 2.33 s, outlasts the 2.3 s a big message runs, so wave 11's message has
    // finished and paid its 100 once.
    Refresh(140);
    EXPECT_EQ(play->CountMessage("KILLING FRENZY +100"), 1);
    EXPECT_EQ(play->GetScore(), score + 100);

    // Replaced before it finished, the wave's message pays nothing.
    play->StartWave(11);
    Refresh(30);
    // Replaced after 30 frames, the second wave 11 message never finishes, so the count stays at 1
    // and no second 100 arrives.
    play->ShowBigMessage("SOMETHING ELSE");
    Refresh(200);
    EXPECT_EQ(play->CountMessage("KILLING FRENZY +100"), 1);
    EXPECT_EQ(play->GetScore(), score + 100);

    // Other waves pay nothing.
    play->StartWave(12);
    Refresh(200);
    EXPECT_EQ(play->GetScore(), score + 100);
}

TEST_F(Waves, TheCleanStageBonusComesOncePerEmptyStretch) {
    NewGame();
    QuietField();
    play->StartWave(2);
    // 700 frames is about 11.7 s.
    Refresh(700);  // more than 10 s of running time
    // The field is emptied again while walkers remain but are due only in 100 s, so the stage is
    // empty mid-wave and the next frame pays the bonus with its sound.
    QuietField();
    WavePlan& p = play->GetWavePlan();
    p.walkers.left = 5;
    p.walkerAttempts = 1;
    p.walkers.timer = 100.0f;
    p.thrown.left = p.bombies.left = p.risers.left = 0;
    const int score = play->GetScore();
    Refresh();
    EXPECT_EQ(play->CountMessage("CLEAN STAGE BONUS +100"), 1);
    EXPECT_EQ(play->GetScore(), score + 100);
    EXPECT_EQ(CountSound("clean_stage"), 1);
    // 30 more frames of the same empty stretch add no second bonus.
    Refresh(30);
    EXPECT_EQ(play->CountMessage("CLEAN STAGE BONUS +100"), 1) << "once per stretch";
}

} // namespace
