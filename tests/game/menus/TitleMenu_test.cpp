// The title menu on a launched game, by taps through the device's input
// queue: its pages and buttons, the options page swallowing stray taps, the
// sound and music toggles, both Game Center layouts, the continue page, the
// back key, the tap that closed the cross-promotion, and the wobble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "platform/device/UrlOpener.h"
#include "services/GameCenterHelper.h"
#include "shell/MainMenuLayer.h"
#include "shell/MyMenuItem.h"
#include "shell/TextButton.h"

namespace {

// Title-menu tests on a launched game, with helpers to reach the title and to tap its text
// buttons.
class TitleMenu : public launchtest::Menus {
protected:
    // The title is the menu's layer 0; the cast yields null if that layer is some other type.
    MainMenuLayer* Title() const { return dynamic_cast<MainMenuLayer*>(Menu()->GetMenuLayer(0)); }

    // Stops the helper, through its assertions, unless the title exists and the menu's main layer
    // tag is 0.
    void LaunchToTitle() {
        LaunchToMenus();
        ASSERT_NE(Title(), nullptr);
        ASSERT_EQ(Menu()->GetMainLayerTag(), 0);
    }

    // Taps the button's base position through the input queue; a null button fails the assertion
    // and taps nothing.
    void TapButton(TextButton* button) {
        ASSERT_NE(button, nullptr);
        TapAt(button->GetBasePosition());
    }
    // A button counts as shown only when it exists, has a label and that label is visible.
    static bool Shown(TextButton* button) {
        return button != nullptr && button->GetLabel() != nullptr && button->GetLabel()->isVisible();
    }
};

TEST_F(TitleMenu, OptionsPageOpensSwallowsStrayTapsAndGoesBack) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_TRUE(title->GetMenu()->isVisible());
    EXPECT_FALSE(title->GetVeil()->isVisible());

    TapItem(title->GetOptionsItem());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    EXPECT_TRUE(title->GetVeil()->isVisible());
    EXPECT_FALSE(title->GetMenu()->isVisible());
    EXPECT_TRUE(Shown(title->GetSoundsButton()));
    EXPECT_TRUE(Shown(title->GetBackButton()));
    // One tap sound, for opening the options page.
    EXPECT_EQ(Taps(), 1);

    // Between the buttons: nothing happens, yet nothing below hears it.
    const kite::Vec2 gap = title->GetCreditsButton()->GetBasePosition() - kite::Vec2(0, 45.5f);
    TapAt(gap);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    EXPECT_EQ(Taps(), 1);
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);

    TapButton(title->GetCreditsButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageCredits);
    EXPECT_TRUE(title->GetCreditsLabel(0)->isVisible());
    EXPECT_EQ(Text(title->GetCreditsLabel(1)), "QUILLBECK");
    EXPECT_FALSE(Shown(title->GetSoundsButton()));
    TapButton(title->GetBackButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    TapButton(title->GetBackButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_FALSE(title->GetVeil()->isVisible());
    EXPECT_TRUE(title->GetMenu()->isVisible());
    // Four taps: credits, back, back, and the gear that opened the page.
    EXPECT_EQ(Taps(), 4);
}

TEST_F(TitleMenu, TogglesFollowTheSettingsAndSwitchingSoundsOffIsSilent) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    TapItem(title->GetOptionsItem());
    TextButton* sounds = title->GetSoundsButton();
    TextButton* music = title->GetMusicButton();
    EXPECT_EQ(Text(sounds->GetLabel()), "SOUNDS ON");
    EXPECT_EQ(Text(music->GetLabel()), "MUSIC ON");
    manager->audio.calls.clear();

    TapButton(sounds);
    EXPECT_FALSE(manager->IsSoundsOn());
    EXPECT_EQ(Text(sounds->GetLabel()), "SOUNDS OFF");
    EXPECT_EQ(Taps(), 0) << "the tap is asked for after the switch";
    // Switching sounds back on plays the one tap, since sounds are on again when it is asked for.
    TapButton(sounds);
    EXPECT_TRUE(manager->IsSoundsOn());
    EXPECT_EQ(Text(sounds->GetLabel()), "SOUNDS ON");
    EXPECT_EQ(Taps(), 1);

    TapButton(music);
    EXPECT_FALSE(manager->IsMusicOn());
    EXPECT_EQ(Text(music->GetLabel()), "MUSIC OFF");

    // A new show reads the settings again.
    manager->SetMusicOn(true);
    manager->SetSoundsOn(false);
    Menu()->SetLayer(0);
    EXPECT_EQ(Text(sounds->GetLabel()), "SOUNDS OFF");
    EXPECT_EQ(Text(music->GetLabel()), "MUSIC ON");
}

TEST_F(TitleMenu, MoreGamesOpensTheMakersPageAndGameCenterButtonsNeedGameCenter) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    EXPECT_EQ(title->GetHighScoresButton(), nullptr);
    EXPECT_EQ(title->GetAchievementsButton(), nullptr);
    // Without Game Center the column starts at 270 + (H - 270) / 2.
    const float h = manager->GetDesignHeight();
    // For example, with a design height of 640 the sounds button sits at 455 and credits 270 below
    // it at 185.
    EXPECT_FLOAT_EQ(title->GetSoundsButton()->GetBasePosition().y, 270 + (h - 270) / 2);
    EXPECT_FLOAT_EQ(title->GetCreditsButton()->GetBasePosition().y, 270 + (h - 270) / 2 - 270);

    TapItem(title->GetOptionsItem());
    TapButton(title->GetMoreGamesButton());
    // The more-games button asks the URL opener exactly once and leaves the options page open.
    ASSERT_EQ(kite::device::UrlOpener::instance().requestedUrls().size(), 1u);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
}

TEST_F(TitleMenu, WithGameCenterTheColumnMakesRoomForItsTwoButtons) {
    Start();
    // Availability is set before LaunchToMenu so the layer builds the two Game Center buttons.
    GameCenterHelper::Shared().setAvailable(true);
    LaunchToMenu();
    MainMenuLayer* title = Title();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->GetHighScoresButton(), nullptr);
    ASSERT_NE(title->GetAchievementsButton(), nullptr);
    const float h = manager->GetDesignHeight();
    // The column starts higher and steps 90 between buttons and 270 before credits; with a design
    // height of 640 that is 545, 455, 365 and 95.
    const float y0 = 450 + (h - 450) / 2;
    EXPECT_FLOAT_EQ(title->GetHighScoresButton()->GetBasePosition().y, y0);
    EXPECT_FLOAT_EQ(title->GetAchievementsButton()->GetBasePosition().y, y0 - 90);
    EXPECT_FLOAT_EQ(title->GetSoundsButton()->GetBasePosition().y, y0 - 180);
    EXPECT_FLOAT_EQ(title->GetCreditsButton()->GetBasePosition().y, y0 - 180 - 270);

    TapItem(title->GetOptionsItem());
    TapButton(title->GetHighScoresButton());
    TapButton(title->GetAchievementsButton());
    // Each button asks for one view, in the order they were tapped.
    EXPECT_EQ(GameCenterHelper::Shared().shownViews(),
              (std::vector<std::string>{"leaderboard (default)", "achievements"}));

    // Gone since set-up: the buttons stay but ask nothing.
    GameCenterHelper::Shared().setAvailable(false);
    TapButton(title->GetHighScoresButton());
    // The count stays at the two views from before: no view is asked for while Game Center is
    // unavailable.
    EXPECT_EQ(GameCenterHelper::Shared().shownViews().size(), 2u);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
}

TEST_F(TitleMenu, PlayGoesStraightToTheStageMenuWithoutAGameToContinue) {
    LaunchToTitle();
    // A saved wave of 1 leaves nothing to continue, so PLAY opens the stage menu in the same
    // scene.
    manager->SetSavegameWave(1);
    TapItem(Title()->GetPlayItem());
    EXPECT_EQ(Menu()->GetMainLayerTag(), 1);
    EXPECT_TRUE(Stages()->isVisible());
    EXPECT_FALSE(Title()->isVisible());
    EXPECT_EQ(Running(), manager->GetMenuScene());
}

TEST_F(TitleMenu, ASavedWaveOpensTheContinuePage) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    // A saved wave of 2 is a game to continue, so PLAY opens the continue page instead, still on
    // layer 0.
    manager->SetSavegameWave(2);
    TapItem(title->GetPlayItem());
    ASSERT_EQ(title->GetPage(), MainMenuLayer::kPageContinue);
    EXPECT_TRUE(title->GetContinueLabel()->isVisible());
    EXPECT_TRUE(Shown(title->GetYesButton()));
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);

    // Shown again, the layer is back on its main page with the veil down.
    Menu()->SetLayer(0);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_FALSE(title->GetVeil()->isVisible());
    EXPECT_FALSE(title->GetContinueLabel()->isVisible());
    EXPECT_TRUE(title->GetMenu()->isVisible());

    // "No": the stage menu takes the title's place.
    TapItem(title->GetPlayItem());
    // After "No", the title is left on its main page while the stage menu, tag 1, takes over.
    TapButton(title->GetNoButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_EQ(Menu()->GetMainLayerTag(), 1);

    // "Yes": the saved game goes on in the game scene with a game track.
    Menu()->SetLayer(0);
    TapItem(title->GetPlayItem());
    // The journal is cleared after the PLAY tap so only what "Yes" starts is checked.
    manager->music.clear();
    TapButton(title->GetYesButton());
    EXPECT_EQ(Running(), manager->GetGameScene());
    EXPECT_TRUE(Play()->isVisible());
    EXPECT_EQ(manager->music, shelltest::Journal{"PlayGameMusic"});
}

TEST_F(TitleMenu, BackKeyClosesPagesStepByStep) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    // On the main page back closes nothing and plays no tap.
    title->OnBack();
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_EQ(Taps(), 0) << "nothing to close on the main page";

    // Credits close to options, and options to the main page, one tap sound each.
    title->ShowPage(MainMenuLayer::kPageCredits);
    title->OnBack();
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    title->OnBack();
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_TRUE(title->GetMenu()->isVisible());
    title->ShowPage(MainMenuLayer::kPageContinue);
    // This key code, sent to OnKeyPressed, closes the continue page straight to the main page, the
    // third counted tap.
    title->OnKeyPressed(static_cast<kite::EventKeyboard::KeyCode>(6), nullptr);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_EQ(Taps(), 3);
}

TEST_F(TitleMenu, TheTapThatClosedTheCrossPromotionReachesNoButton) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    // On a menu item.
    manager->IgnoreNextTouch();
    TapItem(title->GetOptionsItem());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
    EXPECT_EQ(Taps(), 0);
    TapItem(title->GetOptionsItem());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);

    // On a text button.
    manager->IgnoreNextTouch();
    // The same holds for a text button: the first tap on back is dropped, the second returns to
    // the main page.
    TapButton(title->GetBackButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    TapButton(title->GetBackButton());
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
}

TEST_F(TitleMenu, ThePlayButtonWobblesAndTheGearTurnsOnTheMainPageOnly) {
    LaunchToTitle();
    MainMenuLayer* title = Title();
    MyMenuItem* play = title->GetPlayItem();
    MyMenuItem* gear = title->GetOptionsItem();
    const kite::Vec2 base = play->getPosition();
    // After 12 refreshes the tilt lies in [17, 23), the shake is within 6 units of the base
    // position, and the gear has turned and shrunk to between 0.9 and 1.
    Refresh(12);
    EXPECT_GE(play->getRotation(), 17.0f);
    EXPECT_LT(play->getRotation(), 23.0f);
    EXPECT_LE(play->getPosition().distance(base), 4.0f * 1.5f);
    EXPECT_GT(gear->getRotation(), 0.0f);
    EXPECT_LE(gear->getScale(), 1.0f);
    EXPECT_GE(gear->getScale(), 0.9f);

    // On the options page the gear stops: six refreshes leave its angle unchanged.
    title->ShowPage(MainMenuLayer::kPageOptions);
    const float angle = gear->getRotation();
    Refresh(6);
    EXPECT_EQ(gear->getRotation(), angle);
}


} // namespace
