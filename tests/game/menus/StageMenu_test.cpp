// The stage-and-music menu on a launched game, by taps through the device's
// input queue: the picture and counts of locked stages, "disabled", the
// regions' open edges, back, the two music pages with their conditions and
// counts, and a new game entering the game scene with a game track.
#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "shell/MyMenuItem.h"

using launchtest::Menus;

namespace {

TEST_F(Menus, OnlyStageOneOpenShowsItsPictureTheCountsAndRefusesTheOthers) {
    LaunchToMenus();
    manager->SetStatistic(GameProgress::kTotalThrowingKills, 100);
    ShowStages();
    SelectStageMenuLayer* stages = Stages();
    EXPECT_EQ(stages->GetBackground()->getTag(), 1);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(stages->GetStageLabel(i)->isVisible()) << i;
    EXPECT_EQ(Text(stages->GetStageLabel(2)), "150 TO GO!");
    EXPECT_EQ(Text(stages->GetStageLabel(5)), "400 TO GO!");

    const float l = manager->GetLeftMargin();
    manager->audio.calls.clear();
    // The taps are in design units shifted by the left margin; these two points lie inside the
    // regions of stage 2 (530–990 by 400–740) and stage 3 (555–1005 by 20–365), both locked here.
    TapDesign(l + 760, 570);  // stage 2
    TapDesign(l + 780, 200);  // stage 3
    // Each locked stage answers with one "disabled" effect and nothing else: the scene stays the
    // menu scene and the menu stays on layer 1, the stage menu.
    EXPECT_EQ(Count("playEffect disabled"), 2);
    EXPECT_EQ(Running(), manager->GetMenuScene());
    EXPECT_EQ(Menu()->GetMainLayerTag(), 1);
}

// With 300 throwing kills, stage 2's line would read 250 - 300 = -50, which shows as 0, and stage
// 3's reads 500 - 300 = 200; the same thresholds give 150 and 400 for the 100 kills of the test
// above.
TEST_F(Menus, CountsNeverGoBelowZeroAndOpenStagesHideTheirLines) {
    LaunchToMenus();
    manager->SetStatistic(GameProgress::kTotalThrowingKills, 300);
    ShowStages();
    EXPECT_EQ(Text(Stages()->GetStageLabel(2)), "0 TO GO!");
    EXPECT_EQ(Text(Stages()->GetStageLabel(5)), "200 TO GO!");

    // Opening stage 2 hides its three lines (labels 0 to 2) while stage 3's group, from label 3
    // on, stays; the background's tag follows the highest open stage, 2 and then 3.
    manager->UnlockStage(2);
    // ShowStages again so the labels and background are rebuilt from the changed progress.
    ShowStages();
    EXPECT_EQ(Stages()->GetBackground()->getTag(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Stages()->GetStageLabel(i)->isVisible());
    EXPECT_TRUE(Stages()->GetStageLabel(5)->isVisible());
    manager->UnlockStage(3);
    ShowStages();
    EXPECT_EQ(Stages()->GetBackground()->getTag(), 3);
}

// Each region is tested as an open interval: its middle is inside, a point exactly on any of its
// four edges is outside, and a point 0.01 pixel in from a corner is inside again.
TEST_F(Menus, StageRegionsAreOpenIntervals) {
    LaunchToMenus();
    SelectStageMenuLayer* stages = Stages();
    const float s = manager->GetScale(), l = manager->GetLeftMargin();
    struct Case {
        const char* name;
        // A pointer to member function lets one loop drive all four region tests with the same
        // probes.
        bool (SelectStageMenuLayer::*test)(const kite::Vec2&);
        float x0, x1, y0, y1;
    };
    const Case cases[] = {
        {"back", &SelectStageMenuLayer::IsBackTouched, l + 80, l + 220, 15, 105},
        {"stage 1", &SelectStageMenuLayer::IsStage1Touched, l + 25, l + 500, 315, 670},
        {"stage 2", &SelectStageMenuLayer::IsStage2Touched, l + 530, l + 990, 400, 740},
        {"stage 3", &SelectStageMenuLayer::IsStage3Touched, l + 555, l + 1005, 20, 365},
    };
    for (const Case& c : cases) {
        // Design coordinates times the scale give pixels; for back, the middle is s * (l + 150)
        // across and s * 60 up.
        const float mx = s * (c.x0 + c.x1) / 2, my = s * (c.y0 + c.y1) / 2;
        EXPECT_TRUE((stages->*c.test)(kite::Vec2(mx, my))) << c.name;
        EXPECT_FALSE((stages->*c.test)(kite::Vec2(s * c.x0, my))) << c.name << " left edge";
        EXPECT_FALSE((stages->*c.test)(kite::Vec2(s * c.x1, my))) << c.name << " right edge";
        EXPECT_FALSE((stages->*c.test)(kite::Vec2(mx, s * c.y0))) << c.name << " bottom edge";
        EXPECT_FALSE((stages->*c.test)(kite::Vec2(mx, s * c.y1))) << c.name << " top edge";
        EXPECT_TRUE((stages->*c.test)(kite::Vec2(s * c.x0 + 0.01f, s * c.y1 - 0.01f))) << c.name << " inside";
    }
}

TEST_F(Menus, BackRegionAndBackKeyReturnToTheTitle) {
    LaunchToMenus();
    ShowStages();
    const float l = manager->GetLeftMargin();
    // l + 150, 60 is the middle of the back region; the tap returns to the title with one tap
    // sound.
    TapDesign(l + 150, 60);
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);
    EXPECT_EQ(Taps(), 1);
    ShowStages();
    Stages()->OnBack();
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);
}

TEST_F(Menus, MusicPagesShowConditionsCountsAndThenClose) {
    LaunchToMenus();
    // Track 2 needs 50 headshots and 25 legshots, so 30 and 40 leave 20 and 0 to go, the legshot
    // count not going below zero.
    manager->SetStatistic(GameProgress::kTotalHeadshotKills, 30);
    manager->SetStatistic(GameProgress::kTotalLegshotKills, 40);
    ShowStages();
    SelectStageMenuLayer* stages = Stages();
    TapItem(stages->GetMusicItem());
    ASSERT_TRUE(stages->IsMusicPageOpen());
    EXPECT_EQ(stages->GetMusicPageIndex(), 0);
    EXPECT_TRUE(stages->GetVeil()->isVisible());

    // Track 1 is open from the start; track 2 is locked.
    const SelectStageMenuLayer::MusicRow& first = stages->GetMusicRow(0);
    EXPECT_TRUE(first.trackLabel->isVisible());
    EXPECT_EQ(Text(first.trackLabel), "MUSIC No.1");
    EXPECT_FALSE(first.lockedIcon->isVisible());
    const SelectStageMenuLayer::MusicRow& second = stages->GetMusicRow(1);
    EXPECT_FALSE(second.trackLabel->isVisible());
    EXPECT_TRUE(second.conditionLabel->isVisible());
    // A locked row hides its track name and shows its number, condition and count instead.
    EXPECT_EQ(Text(second.numberLabel), "2");
    EXPECT_EQ(Text(second.conditionLabel), "MAKE 50 HEADSHOT AND 25 LEGSHOT KILLS TO UNLOCK.");
    EXPECT_EQ(Text(second.toGoLabel), "20 AND 0 TO GO!");
    EXPECT_EQ(Text(stages->GetMusicRow(4).conditionLabel), "MAKE 200 HEADSHOT AND 100 LEGSHOT KILLS TO UNLOCK.");

    // The item does nothing more while the page is open; a tap anywhere
    // turns to tracks 6 to 10, all waiting for track 5.
    stages->OnMenuItemPressed(stages->GetMusicItem());
    EXPECT_EQ(stages->GetMusicPageIndex(), 0);
    // 10, 10 is not shifted by the margin; any tap on the open page turns it.
    TapDesign(10, 10);
    EXPECT_EQ(stages->GetMusicPageIndex(), 1);
    for (int i = 0; i < SelectStageMenuLayer::kMusicRows; ++i) {
        EXPECT_EQ(Text(stages->GetMusicRow(i).toGoLabel), "UNLOCK MUSIC 1-5 FIRST!") << i;
    }
    EXPECT_EQ(Text(stages->GetMusicRow(0).conditionLabel), "KILL 100 BOMBIE AND 75 FALLING ZOMBIES TO UNLOCK.");
    EXPECT_EQ(Text(stages->GetMusicRow(4).conditionLabel), "KILL 500 BOMBIE AND 375 FALLING ZOMBIES TO UNLOCK.");

    // A tap on a stage closes the page instead of starting a game.
    TapDesign(manager->GetLeftMargin() + 200, 500);
    EXPECT_FALSE(stages->IsMusicPageOpen());
    EXPECT_FALSE(stages->GetVeil()->isVisible());
    EXPECT_FALSE(stages->GetMusicRow(1).conditionLabel->isVisible());
    EXPECT_EQ(Running(), manager->GetMenuScene());

    // With track 5 open the second page counts down instead.
    manager->UnlockMusicTrack(5);
    manager->SetStatistic(GameProgress::kUnlockMusicBombieKills, 120);
    stages->SetMusicPageVisible(true);
    // Back on page 0 turns to page 1 rather than closing; only the second back, on page 1, closes
    // the page.
    stages->OnBack();
    EXPECT_EQ(stages->GetMusicPageIndex(), 1);
    EXPECT_EQ(Text(stages->GetMusicRow(0).toGoLabel), "0 AND 75 TO GO!");
    stages->OnBack();
    EXPECT_FALSE(stages->IsMusicPageOpen());
    EXPECT_EQ(Menu()->GetMainLayerTag(), 1) << "the back key closed the page, not the menu";
}

TEST_F(Menus, ANewGameEntersTheGameSceneWithAGameTrack) {
    LaunchToMenus();
    manager->UnlockStage(3);
    ShowStages();
    // Both journals are emptied so the checks below see only what the tap on stage 3 starts.
    manager->music.clear();
    manager->audio.calls.clear();
    const float l = manager->GetLeftMargin();
    TapDesign(l + 780, 200);  // stage 3
    // The stage index is zero-based: the third card gives 2.
    EXPECT_EQ(Play()->GetStage(), 2);
    EXPECT_EQ(Running(), manager->GetGameScene());
    EXPECT_TRUE(Play()->isVisible());
    EXPECT_FALSE(Stages()->isVisible());
    EXPECT_EQ(manager->music, shelltest::Journal{"PlayGameMusic"});
    EXPECT_EQ(Count("playBackgroundMusic music_game"), 1);
    EXPECT_EQ(Taps(), 1);
}

} // namespace
