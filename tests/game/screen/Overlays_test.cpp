// The play screen's overlays (hints, pause page) are on screen in the first
// game of a run: the scene change shows the play layer before the game
// scene first enters, and the interface layer that carries the overlays must
// be shown all the same.
#include "ScreenTestSupport.h"

#include "2d/Label.h"
#include "2d/Sprite.h"

using screentest::ScreenTest;

namespace {

// The node and every node above it visible: it is drawn.
bool OnScreen(kite::Node* node) {
    if (node == nullptr) return false;
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

class Overlays : public ScreenTest {};

TEST_F(Overlays, TheFirstGamesHintAndPausePageAreOnScreen) {
    NewGame(0, false);
    Refresh(2);
    ASSERT_TRUE(play->IsMovementHintShowing());
    ASSERT_NE(play->GetInterfaceLayer(), nullptr);
    EXPECT_TRUE(OnScreen(play->GetInterfaceLayer()));
    bool hintShown = false;
    for (int i = 0; i < PlayLayer::kHintSprites; ++i) hintShown = hintShown || OnScreen(play->GetHintSprite(i));
    EXPECT_TRUE(hintShown) << "no hint sprite is drawn";

    manager->SetTutorialDone(true);
    manager->SetTutorialGrenadeDone(true);
    play->StartNewGame();
    Refresh(2);
    play->SetPaused(true);
    play->ShowPage(PlayLayer::kPausePage);
    Refresh();
    EXPECT_TRUE(OnScreen(play->GetPauseTitle()));
    EXPECT_TRUE(OnScreen(play->GetDimBackground()));
}

} // namespace
