// The screens before play cover the whole screen with their art at every
// landscape shape from the 4:3 tablet to the widest phone sold as 21:9: the
// loading picture, the title, the cross-promotion screen over it, and the
// stage menu with each of its three pictures. Each picture is placed by its
// centre, so a picture narrower than the design width leaves a band of the
// clear colour at both sides.
//
// Where the clear colour shows is read from the screen itself: the frame
// drawn over two clear colours differs there (ExpectCovered).
#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "shell/AppConfig.h"
#include "shell/QBKAdLayer.h"

namespace {

class MenuArtCover : public launchtest::Menus {};

TEST_F(MenuArtCover, LoadingTitleCrossPromotionAndStageMenuCoverEveryShape) {
    for (const launchtest::Device& shape : launchtest::kScreenShapes) {
        SCOPED_TRACE(shape.name);
        Start(shape);
        ASSERT_FALSE(HasFatalFailure());
        // With the cross-promotion screen, which the menu scene's first
        // entry shows over the title.
        AppConfig::GetInstance()->SetCrossPromotionEnabled(true);
        // The loading scene's picture, before its first update loads the
        // game (the world stands still while it is read).
        Launch();
        ExpectCovered("loading", shape);
        NextFrame();
        NextFrame();
        ASSERT_EQ(Running(), manager->GetMenuScene());
        auto* promotion = dynamic_cast<QBKAdLayer*>(manager->GetCrossPromotionLayer());
        ASSERT_NE(promotion, nullptr);
        ASSERT_TRUE(promotion->isVisible());
        ASSERT_EQ(promotion->getParent(), manager->GetMenuScene());
        ExpectCovered("cross_promotion", shape);
        manager->OnCrossPromotionClosed();
        ExpectCovered("title", shape);

        // The stage menu's three pictures: one stage open, two, all three.
        for (int open = 1; open <= 3; ++open) {
            if (open > 1) manager->UnlockStage(open);
            ShowStages();
            ASSERT_NE(Stages(), nullptr);
            ASSERT_EQ(Stages()->GetBackground()->getTag(), open) << "the picture of " << open << " open stages";
            ExpectCovered("stage_menu_" + std::to_string(open), shape);
        }
        EndProgram();
    }
}

} // namespace
