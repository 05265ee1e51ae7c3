// The first game's hints as the phone and the 4:3 tablet show them, read
// from the drawn frames: every hint keeps a margin from the screen's edges,
// no two run into each other, and the shells' hint keeps its arrow off its
// own words.
//
// Each hint is found by what changes when it alone is shown; the arrow by
// its gold, the words by their white.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "game/launch/LaunchTestSupport.h"
#include "play/PlayLayer.h"

namespace {

using kitetest::Box;
using kitetest::describe;
using kitetest::Frame;
using kitetest::Mask;

class HintArt : public launchtest::GameRun {
protected:
    // The first game of a run on a fresh device, its hints showing.
    PlayLayer* FirstGame(const launchtest::Device& device) {
        Start(device);
        LaunchToMenu();
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        for (int i = 0; i < 10 && Running() != manager->GetGameScene(); ++i) Refresh();
        auto* play = dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
        EXPECT_NE(play, nullptr);
        if (play == nullptr) return nullptr;
        play->SetStage(0);
        play->StartNewGame();
        Refresh(2);
        EXPECT_TRUE(play->IsMovementHintShowing());
        return play;
    }

    // What each hint draws on its own.
    std::vector<Mask> EachHint(PlayLayer* play) {
        for (int i = 0; i < PlayLayer::kHintSprites; ++i) play->GetHintSprite(i)->setVisible(false);
        const Frame none = Picture();
        std::vector<Mask> hints;
        for (int i = 0; i < PlayLayer::kHintSprites; ++i) {
            play->GetHintSprite(i)->setVisible(true);
            hints.push_back(kitetest::changedPixels(Picture(), none));
            play->GetHintSprite(i)->setVisible(false);
        }
        for (int i = 0; i < PlayLayer::kHintSprites; ++i) play->GetHintSprite(i)->setVisible(true);
        return hints;
    }
};

TEST_F(HintArt, HintsStayOnScreenApartAndTheShellsArrowOffItsWords) {
    for (const launchtest::Device& d : launchtest::kPictureDevices) {
        SCOPED_TRACE(d.name);
        PlayLayer* play = FirstGame(d);
        ASSERT_NE(play, nullptr);
        KeepPicture(Picture(), std::string("hints_") + d.name);
        const int margin = static_cast<int>(6 * manager->GetScale() + 0.5f);
        const Box screen = Box::spanning(0, 0, d.width - 1, d.height - 1);

        const std::vector<Mask> hints = EachHint(play);
        std::vector<Box> boxes;
        for (int i = 0; i < PlayLayer::kHintSprites; ++i) {
            boxes.push_back(kitetest::boxOf(hints[i]));
            ASSERT_GT(boxes[i].count, 500) << "hint " << i << " drew nothing";
            EXPECT_TRUE(screen.grown(-margin).holds(boxes[i]))
                << "hint " << i << " " << describe(boxes[i]) << " within " << margin << " pixels of the screen's edge";
        }
        for (int i = 0; i < PlayLayer::kHintSprites; ++i) {
            for (int j = i + 1; j < PlayLayer::kHintSprites; ++j) {
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << "hints " << i << " and " << j << ": " << describe(boxes[i]) << ", " << describe(boxes[j]);
            }
        }

        const Frame shown = Picture();
        const Mask shells = hints[0];
        const Box arrow = kitetest::boxOf(
            kitetest::strokes(kitetest::both(shells, kitetest::colourMask(shown, {242, 194, 48}, 30)), 2, 0.6));
        const Box words = kitetest::boxOf(
            kitetest::strokes(kitetest::both(shells, kitetest::colourMask(shown, kitetest::kWhite, 30)), 2, 0.6));
        ASSERT_GT(arrow.count, 100) << "no arrow in the shells' hint";
        ASSERT_GT(words.count, 300) << "no words in the shells' hint";
        EXPECT_FALSE(arrow.grown(2).intersects(words)) << "arrow " << describe(arrow) << ", words " << describe(words);
        EndProgram();
    }
}

} // namespace
