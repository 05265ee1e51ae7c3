// The play screen covers the whole screen with its stage's field at every
// landscape shape from the 4:3 tablet to the widest phone sold as 21:9, for
// each of the three stages, in play, under the pause page and under the
// game-over screen. The field starts at the screen's left edge, so a field
// narrower than the design width leaves a band of the clear colour at the
// right, where the zombies come from and the lives and the pause button
// stand.
//
// Where the clear colour shows is read from the screen itself: the frame
// drawn over two clear colours differs there (ExpectCovered).
#include <gtest/gtest.h>

#include <string>

#include "game/launch/LaunchTestSupport.h"
#include "play/PlayLayer.h"

namespace {

class FieldArtCover : public launchtest::GameRun {};

TEST_F(FieldArtCover, EveryStageInPlayPausedAndOverCoversEveryShape) {
    for (const launchtest::Device& shape : launchtest::kScreenShapes) {
        SCOPED_TRACE(shape.name);
        Start(shape);
        ASSERT_FALSE(HasFatalFailure());
        LaunchToMenu();
        ASSERT_FALSE(HasFatalFailure());
        manager->SetTutorialDone(true);
        manager->SetTutorialGrenadeDone(true);
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        for (int i = 0; i < 10 && Running() != manager->GetGameScene(); ++i) Refresh();
        ASSERT_EQ(Running(), manager->GetGameScene());
        auto* play = dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
        ASSERT_NE(play, nullptr);

        for (int stage = 0; stage < 3; ++stage) {
            const std::string name = "stage" + std::to_string(stage + 1);
            play->SetStage(stage);
            play->StartNewGame();
            Refresh(2);
            ExpectCovered(name, shape);
            play->ShowPage(PlayLayer::kPausePage);
            ExpectCovered(name + "_paused", shape);
            play->HidePage();
            play->SetPlayState(2);
            ExpectCovered(name + "_game_over", shape);
        }
        EndProgram();
    }
}

} // namespace
