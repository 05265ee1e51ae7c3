// The play screen's HUD, big message, pause page and game-over screen, run
// in the launched game.
#include "ScreenTestSupport.h"

#include "2d/Label.h"
#include "2d/Sprite.h"

using screentest::ScreenTest;

namespace {

class Hud : public ScreenTest {};

// With at most 8 shells and 6 loaded, slots 0 to 5 show full icons, slots 6 and 7 show empty ones,
// and any slot from 8 up shows neither; lives work the same way with 1 of 4.
TEST_F(Hud, ShellAndLifeIconsFollowThePlayersCounts) {
    NewGame();
    player()->SetMaxShells(8);
    player()->SetShells(6);
    player()->SetMaxLives(4);
    player()->SetLives(1);
    player()->SetGrenades(2);
    // One Refresh is needed before the icons and the grenade label reflect the counts set just
    // above.
    Refresh();
    for (int i = 0; i < PlayLayer::kShellIcons; ++i) {
        EXPECT_EQ(play->GetShellIcon(i, false)->isVisible(), i < 6) << "full shell " << i;
        EXPECT_EQ(play->GetShellIcon(i, true)->isVisible(), i >= 6 && i < 8) << "empty shell " << i;
    }
    for (int i = 0; i < PlayLayer::kLifeIcons; ++i) {
        EXPECT_EQ(play->GetLifeIcon(i, false)->isVisible(), i < 1) << "full life " << i;
        EXPECT_EQ(play->GetLifeIcon(i, true)->isVisible(), i >= 1 && i < 4) << "empty life " << i;
    }
    EXPECT_EQ(play->GetGrenadeLabel()->getString(), "x2");
    // Slot 7 is the last empty shell under a maximum of 8, and empty icons are drawn at opacity
    // 178 of 255 rather than fully opaque.
    EXPECT_EQ(play->GetShellIcon(7, true)->getOpacity(), 178);
    // Life icon 0 is the rightmost.
    EXPECT_GT(play->GetLifeIcon(0, false)->getPositionX(), play->GetLifeIcon(1, false)->getPositionX());
}

// The best label keeps the stored best of 500 while the score is below it: 480 still shows
// BEST:500, and after 40 more the score of 520 passes it and the label follows.
TEST_F(Hud, TheBestLabelFollowsTheScoreOnceItPassesTheBest) {
    manager->SetBestScore(500);
    NewGame();
    Refresh();
    EXPECT_EQ(play->GetBestLabel()->getString(), "BEST:500");
    play->AddScore(480);
    Refresh();
    EXPECT_EQ(play->GetScoreLabel()->getString(), "480");
    EXPECT_EQ(play->GetBestLabel()->getString(), "BEST:500");
    play->AddScore(40);
    Refresh();
    EXPECT_EQ(play->GetScoreLabel()->getString(), "520");
    EXPECT_EQ(play->GetBestLabel()->getString(), "BEST:520");
}

// The numbers are written only when they change, yet a label whose text was
// set by someone else shows the number again at the next refresh.
TEST_F(Hud, NumberLabelsShowTheirNumberEvenAfterAnotherText) {
    manager->SetBestScore(900);
    NewGame();
    play->AddScore(70);
    player()->SetGrenades(3);
    Refresh();
    struct Case {
        kite::Label* label;
        const char* shown;
    };
    // Each label's number is read back, then its text is overwritten by hand, so the next Refresh
    // must rewrite it even though the number itself has not changed.
    const Case cases[] = {
        {play->GetScoreLabel(), "70"}, {play->GetBestLabel(), "BEST:900"}, {play->GetGrenadeLabel(), "x3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.label->getString(), c.shown);
        c.label->setString("other");
    }
    Refresh();
    for (const Case& c : cases) EXPECT_EQ(c.label->getString(), c.shown) << "after another text";
    // 70 + 1000 = 1070 passes the stored best of 900, so the best label follows the score; zero
    // grenades still shows as x0 rather than hiding the label.
    play->AddScore(1000);
    player()->SetGrenades(0);
    Refresh();
    EXPECT_EQ(play->GetScoreLabel()->getString(), "1070");
    EXPECT_EQ(play->GetBestLabel()->getString(), "BEST:1070");
    EXPECT_EQ(play->GetGrenadeLabel()->getString(), "x0");
}

TEST_F(Hud, TheBigMessageZoomsStandsAndGoes) {
    NewGame();
    QuietField();
    play->ShowBigMessage("TEST");
    kite::Label* label = play->GetBigMessageLabel();
    EXPECT_TRUE(label->isVisible());
    // A new message starts at scale 0 and grows; 18 frames at 1/60 s each is 0.3 s, by which point
    // it has reached its full scale of 1.5.
    EXPECT_FLOAT_EQ(label->getScale(), 0.0f);
    Refresh(18);  // 0.3 s
    EXPECT_NEAR(label->getScale(), 1.5f, 1e-4f);
    EXPECT_EQ(label->getString(), "TEST");

    // Paused, it stands still.
    play->SetPaused(true);
    play->ShowPage(PlayLayer::kPausePage);
    const float rotation = label->getRotation();
    const uint8_t opacity = label->getOpacity();
    // 200 frames while paused change none of scale, rotation or opacity, so paused time does not
    // count toward the message's life.
    Refresh(200);
    EXPECT_TRUE(label->isVisible());
    EXPECT_NEAR(label->getScale(), 1.5f, 1e-4f);
    EXPECT_EQ(label->getRotation(), rotation);
    EXPECT_EQ(label->getOpacity(), opacity);
    play->HidePage();
    play->SetPaused(false);

    // Only unpaused frames count: 18 + 120 = 138 frames, or 2.3 s, after which the label is hidden
    // and the state reads 3.
    Refresh(120);  // 2.3 s in all
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(play->GetBigMessageState(), 3);
}

// After 30 frames an earlier message may still be running; a new one restarts from scale 0 and
// state 0 with the new text.
TEST_F(Hud, ANewMessageReplacesTheOneShowing) {
    NewGame();
    Refresh(30);
    play->ShowBigMessage("OTHER");
    EXPECT_FLOAT_EQ(play->GetBigMessageLabel()->getScale(), 0.0f);
    EXPECT_EQ(play->GetBigMessageLabel()->getString(), "OTHER");
    EXPECT_EQ(play->GetBigMessageState(), 0);
}

TEST_F(Hud, PausePageOpensOnceAndRemembersThePreviousPage) {
    NewGame();
    play->ShowPage(PlayLayer::kPausePage);
    // Opening the pause page a second time leaves it open once and records the pause page itself
    // as the previous page.
    play->ShowPage(PlayLayer::kPausePage);
    EXPECT_EQ(play->GetOpenPage(), PlayLayer::kPausePage);
    EXPECT_EQ(play->GetPreviousPage(), PlayLayer::kPausePage);
    EXPECT_TRUE(play->GetDimBackground()->isVisible());
    EXPECT_TRUE(play->GetPauseTitle()->isVisible());
    EXPECT_TRUE(play->IsGamePaused());
    // The title pulses between 0.6 and 1.
    Refresh(10);
    // 10 frames into the pulse the opacity is below the full 255 but not under 0.6 × 255 = 153.
    EXPECT_LT(play->GetPauseTitle()->getOpacity(), 255);
    EXPECT_GE(play->GetPauseTitle()->getOpacity(), 153);
    // HidePage on its own clears the dim background, the title and the paused flag.
    play->HidePage();
    EXPECT_FALSE(play->GetDimBackground()->isVisible());
    EXPECT_FALSE(play->GetPauseTitle()->isVisible());
    EXPECT_FALSE(play->IsGamePaused());
}

TEST_F(Hud, GameOverWithoutAReadyAdOffersNoLifeAndListsTheGame) {
    NewGame();
    QuietField();
    play->AddScore(345);
    play->StartWave(4);
    while (!player()->IsDead()) player()->TakeDamage();
    Refresh(60);
    EXPECT_EQ(play->GetPlayState(), PlayLayer::kPlayStatePlaying) << "the screen waits 3 s after the death";
    Refresh(150);
    ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
    // With no ad ready, the earn-life button stays hidden while sharing is offered.
    EXPECT_FALSE(play->GetEarnLifeButton()->isVisible());
    EXPECT_TRUE(play->GetShareButton()->isVisible());
    EXPECT_TRUE(play->GetDimBackground()->isVisible());
    for (int i = 0; i < PlayLayer::kStatisticRows; ++i) {
        EXPECT_TRUE(play->GetStatisticValue(i)->isVisible());
        // Both statistic columns sit at 60% of the design width.
        EXPECT_FLOAT_EQ(play->GetStatisticValue(i)->getPositionX(), 0.6f * W);
        EXPECT_FLOAT_EQ(play->GetStatisticName(i)->getPositionX(), 0.6f * W);
    }
    // GE allows for points added after the 345, so the first value is compared against the score
    // the screen reports, prefixed with two spaces.
    EXPECT_GE(play->GetScore(), 345);
    EXPECT_EQ(play->GetStatisticValue(0)->getString(), "  " + std::to_string(play->GetScore()));
    // Dying in wave 4 counts 3 waves survived.
    EXPECT_EQ(play->GetStatisticValue(1)->getString(), "  3");
    EXPECT_EQ(play->GetStatisticName(1)->getString(), "waves survived  :");
}

} // namespace
