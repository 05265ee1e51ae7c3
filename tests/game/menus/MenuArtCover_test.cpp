// The screens before play cover the whole screen with their art at every
// landscape shape from the 4:3 tablet to the widest phone sold as 21:9: the
// loading picture, the title, the cross-promotion screen over it, and the
// stage menu with each of its three pictures. Each picture is placed by its
// centre, so a picture narrower than the design width leaves a band of the
// clear colour at both sides.
//
// Where the clear colour shows is read from the screen itself: the frame
// drawn over two clear colours differs there (ExpectCovered).
//
// The title's moon stands clear of every button and label of the title and
// of the pages drawn over it, and of the game's name and its line. The
// picture is centred on every shape while the options gear moves with the
// screen's right edge, so the moon is found in the drawn frame of each
// shape and the pieces are read there: the buttons' boxes from the game's
// own nodes, the name and the line by their colours, and the pages by what
// they write over the veil.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "services/GameCenterHelper.h"
#include "shell/AppConfig.h"
#include "shell/MainMenuLayer.h"
#include "shell/MyMenuItem.h"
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

// ---------------------------------------------------------------------------
// The title's moon

using kitetest::Box;

// The frame pixels a node's box covers (rows from the top). The layers'
// world space is the frame's pixels from the bottom left.
Box PixelBox(kite::Node* node, int frameHeight) {
    const kite::Rect box = node->getBoundingBox();
    kite::Node* parent = node->getParent();
    const kite::Vec2 a = parent->convertToWorldSpace(box.origin);
    const kite::Vec2 b = parent->convertToWorldSpace(box.origin + kite::Vec2(box.size.width, box.size.height));
    return Box::spanning(static_cast<int>(std::floor(std::min(a.x, b.x))),
                         frameHeight - static_cast<int>(std::ceil(std::max(a.y, b.y))),
                         static_cast<int>(std::ceil(std::max(a.x, b.x))) - 1,
                         frameHeight - 1 - static_cast<int>(std::floor(std::min(a.y, b.y))));
}

Box Union(const Box& a, const Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Box::spanning(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom));
}

class TitleMoon : public MenuArtCover {
protected:
    MainMenuLayer* Title() const { return dynamic_cast<MainMenuLayer*>(Menu()->GetMenuLayer(0)); }
    int Units(float designUnits) const { return static_cast<int>(designUnits * manager->GetScale() + 0.5f); }

    // The moon in a frame of the title's picture alone: the disc of its
    // fill's colour (f4e9c8 under the picture's dusk, 35 % of 100818; the
    // craters are near it), found by its core, where that colour fills
    // squares a 24th of the design height across, and taken out to its rim.
    Box MoonIn(const kitetest::Frame& frame) const {
        const kitetest::Mask fill = kitetest::colourMask(frame, {164, 154, 138}, 20);
        const int radius = std::max(2, Units(manager->GetDesignHeight() / 48.0f));
        const Box core = kitetest::boxOf(kitetest::strokes(fill, radius, 1.0));
        if (core.empty()) return core;
        return kitetest::boxOf(kitetest::within(fill, core.grown(2 * radius)));
    }

    // The boxes of the title's own pieces, by name: the PLAY button over
    // the extremes of its tilt and shake, the gear over a quarter turn at
    // its full size (the title's update, which moves both, is stopped),
    // and the name and the line drawn in the picture `art`.
    std::map<std::string, Box> Pieces(MainMenuLayer* title, const kitetest::Frame& art) {
        std::map<std::string, Box> boxes;
        const int h = art.height;
        boxes["the name"] = kitetest::boxOf(kitetest::strokes(kitetest::colourMask(art, {198, 40, 40}, 14), 3, 0.6));
        boxes["the line"] = kitetest::boxOf(kitetest::within(kitetest::colourMask(art, kitetest::kWhite, 20),
                                                             Box::spanning(0, 0, art.width - 1, h / 2)));
        MyMenuItem* play = title->GetPlayItem();
        const kite::Vec2 base = play->getPosition();
        for (float tilt : {17.0f, 23.0f}) {
            for (const kite::Vec2 shake : {kite::Vec2(-4, -4), kite::Vec2(4, 4), kite::Vec2(-4, 4), kite::Vec2(4, -4)}) {
                play->setRotation(tilt);
                play->setPosition(base + shake);
                boxes["PLAY"] = Union(boxes["PLAY"], PixelBox(play, h));
            }
        }
        play->setPosition(base);
        MyMenuItem* gear = title->GetOptionsItem();
        gear->setScale(1.0f);
        for (float angle = 0; angle <= 90; angle += 5) {
            gear->setRotation(angle);
            boxes["options gear"] = Union(boxes["options gear"], PixelBox(gear, h));
        }
        return boxes;
    }

    // Where a page over the veil writes inside `around`, its lines and
    // buttons shivering over half a second: the pixels there that differ
    // from the veil alone. (A word button's label is as wide as its box,
    // not its text, so the page's writing is read from the frames.) The
    // page must write something somewhere.
    Box PageWritingAround(MainMenuLayer* title, int page, const Box& around) {
        title->HidePage();
        title->GetMenu()->setVisible(false);
        title->GetVeil()->setVisible(true);
        const kitetest::Frame veiled = Picture();
        title->ShowPage(page);
        Box near;
        for (int frame = 0; frame < 3; ++frame) {
            Refresh(10);
            const kitetest::Mask writing = kitetest::changedPixels(Picture(), veiled);
            if (frame == 0) {
                EXPECT_GT(kitetest::boxOf(writing).count, Units(20) * Units(20)) << "page " << page << " wrote nothing";
            }
            near = Union(near, kitetest::boxOf(kitetest::within(writing, around)));
        }
        title->HidePage();
        title->GetMenu()->setVisible(true);
        return near;
    }
};

TEST_F(TitleMoon, TheMoonIsWholeAndClearOfEveryButtonLabelAndTheNameAtEveryShape) {
    for (const launchtest::Device& shape : launchtest::kScreenShapes) {
        SCOPED_TRACE(shape.name);
        Start(shape);
        ASSERT_FALSE(HasFatalFailure());
        // With Game Center, whose two buttons head the options column and
        // start it at its highest.
        GameCenterHelper::Shared().setAvailable(true);
        LaunchToMenu();
        ASSERT_FALSE(HasFatalFailure());
        MainMenuLayer* title = Title();
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
        ASSERT_NE(title->GetHighScoresButton(), nullptr);
        title->unscheduleUpdate();
        const int w = app->surface().pixelWidth(), h = app->surface().pixelHeight();
        // Sky kept between the moon and the pieces and the screen's edges:
        // the 13 units the title's art keeps (kTitleMoon).
        const int clearance = Units(13);

        title->GetMenu()->setVisible(false);
        const kitetest::Frame art = Picture();
        KeepPicture(art, std::string("title_moon_") + shape.name);
        title->GetMenu()->setVisible(true);
        const Box moon = MoonIn(art);
        EXPECT_GT(moon.count, Units(40) * Units(40)) << "the title has a moon";
        EXPECT_TRUE(Box::spanning(0, 0, w - 1, h - 1).grown(-clearance).holds(moon))
            << "the moon " << kitetest::describe(moon) << " is cut by the screen's edge or touches it";
        EXPECT_NEAR(moon.right - moon.left, moon.bottom - moon.top, Units(4))
            << "the moon " << kitetest::describe(moon) << " is not whole";

        for (const auto& [piece, box] : Pieces(title, art)) {
            EXPECT_GT(box.count, 0) << piece << " is not found";
            EXPECT_FALSE(moon.grown(clearance).intersects(box))
                << piece << " " << kitetest::describe(box) << " is on or by the moon " << kitetest::describe(moon);
        }
        const struct {
            int page;
            const char* name;
        } pages[] = {{MainMenuLayer::kPageOptions, "the options page"},
                     {MainMenuLayer::kPageCredits, "the credits"},
                     {MainMenuLayer::kPageContinue, "the continue question"}};
        for (const auto& page : pages) {
            const Box near = PageWritingAround(title, page.page, moon.grown(clearance));
            EXPECT_TRUE(near.empty()) << page.name << " writes on or by the moon " << kitetest::describe(moon)
                                      << " at " << kitetest::describe(near);
        }
        EndProgram();
    }
}

} // namespace
