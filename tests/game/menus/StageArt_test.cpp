// The stage-and-music menu as the phone and the 4:3 tablet show it, read
// from the drawn frames: the padlock of a locked card stays clear of the
// unlock conditions written over it, a card's name clear of its field's
// moon, and a locked track's number sits in the middle of its gold spot,
// inside its ring, the spot on the screen and clear of the row's texts.
//
// The menu's texts are found by what changes when they are shown; the
// padlock, the moon, the name and the spot's inner field by their colours
// (the pictures' after their 16-bit encoding).
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "MenuTestSupport.h"

namespace {

using kitetest::Box;
using kitetest::describe;
using kitetest::Frame;
using kitetest::Mask;

class StageArt : public launchtest::Menus {
protected:
    // The stage menu on a fresh device, only stage 1 open.
    SelectStageMenuLayer* ShowOn(const launchtest::Device& d) {
        Start(d);
        LaunchToMenu();
        Menu()->SetLayer(1);
        Refresh(2);
        SelectStageMenuLayer* stages = Stages();
        EXPECT_NE(stages, nullptr);
        if (stages != nullptr) stages->unscheduleUpdate(); // the music button stands still
        return stages;
    }

    // What the nodes draw: the frame with them shown against the frame
    // without them.
    Mask Drawn(std::initializer_list<kite::Node*> nodes) {
        for (kite::Node* n : nodes) n->setVisible(true);
        const Frame with = Picture();
        for (kite::Node* n : nodes) n->setVisible(false);
        const Frame without = Picture();
        for (kite::Node* n : nodes) n->setVisible(true);
        return kitetest::changedPixels(with, without);
    }

    int Units(float designUnits) const { return static_cast<int>(designUnits * manager->GetScale() + 0.5f); }
};

TEST_F(StageArt, PadlocksKeepOffTheConditionsAndTheNamesOffTheMoon) {
    for (const launchtest::Device& d : launchtest::kPictureDevices) {
        SCOPED_TRACE(d.name);
        SelectStageMenuLayer* stages = ShowOn(d);
        ASSERT_NE(stages, nullptr);
        const float l = manager->GetLeftMargin();
        // The cards lie in the regions the menu's touches test.
        const Box cards[3] = {DesignBox(l + 25, 315, l + 500, 670), DesignBox(l + 530, 400, l + 990, 740),
                              DesignBox(l + 555, 20, l + 1005, 365)};
        const Mask conditions[2] = {
            Drawn({stages->GetStageLabel(0), stages->GetStageLabel(1), stages->GetStageLabel(2)}),
            Drawn({stages->GetStageLabel(3), stages->GetStageLabel(4), stages->GetStageLabel(5)})};
        for (int i = 0; i < 6; ++i) stages->GetStageLabel(i)->setVisible(false);
        const Frame picture = Picture();
        KeepPicture(picture, std::string("stage_cards_") + d.name);

        const Mask gold = kitetest::strokes(kitetest::colourMask(picture, {247, 194, 49}, 24), 2, 0.6);
        for (int stage = 2; stage <= 3; ++stage) {
            const Box lock = kitetest::boxOf(kitetest::within(gold, cards[stage - 1]));
            const Box text = kitetest::boxOf(conditions[stage - 2]);
            ASSERT_GT(lock.count, 300) << "no padlock on stage " << stage << "'s card";
            ASSERT_GT(text.count, 300) << "no condition on stage " << stage << "'s card";
            EXPECT_FALSE(lock.grown(Units(4)).intersects(text))
                << "stage " << stage << ": padlock " << describe(lock) << ", condition " << describe(text);
        }

        const Box card = cards[0];
        const Box name = kitetest::boxOf(kitetest::within(kitetest::colourMask(picture, kitetest::kWhite, 12), card));
        const Box moon =
            kitetest::boxOf(kitetest::within(kitetest::strokes(kitetest::colourMask(picture, {244, 233, 200}, 16), 2, 0.6), card));
        ASSERT_GT(name.count, 300) << "no name on stage 1's card";
        ASSERT_GT(moon.count, 300) << "no moon on stage 1's card";
        EXPECT_FALSE(name.grown(Units(4)).intersects(moon)) << "name " << describe(name) << ", moon " << describe(moon);
        EndProgram();
    }
}

TEST_F(StageArt, TrackNumbersSitInTheMiddleOfTheirSpotsOnScreen) {
    for (const launchtest::Device& d : launchtest::kPictureDevices) {
        SCOPED_TRACE(d.name);
        SelectStageMenuLayer* stages = ShowOn(d);
        ASSERT_NE(stages, nullptr);
        stages->SetMusicPageVisible(true);
        stages->OnBack(); // tracks 6 to 10, all locked
        Refresh();
        ASSERT_EQ(stages->GetMusicPageIndex(), 1);
        KeepPicture(Picture(), std::string("stage_music_") + d.name);
        const Box screen = Box::spanning(0, 0, app->surface().pixelWidth() - 1, app->surface().pixelHeight() - 1);

        // One digit and two, the latter in the bottom row.
        for (int row : {1, 4}) {
            SCOPED_TRACE("track " + std::to_string(6 + row));
            const SelectStageMenuLayer::MusicRow& r = stages->GetMusicRow(row);
            ASSERT_TRUE(r.numberSpot->isVisible());
            const Box number = kitetest::boxOf(Drawn({r.numberLabel}));
            r.numberLabel->setVisible(false);
            const Frame bare = Picture();
            const Mask spotPixels = Drawn({r.numberSpot});
            r.numberLabel->setVisible(true);
            const Box spot = kitetest::boxOf(spotPixels);
            // The spot's light inner field, inside its ring.
            const Box field =
                kitetest::boxOf(kitetest::both(spotPixels, kitetest::colourMask(bare, {246, 212, 110}, 16)));
            ASSERT_GT(number.count, 100) << "no number";
            ASSERT_GT(field.count, 300) << "no inner field in the spot " << describe(spot);

            EXPECT_TRUE(field.grown(-Units(3)).holds(number))
                << "the number " << describe(number) << " reaches the ring of the field " << describe(field);
            EXPECT_NEAR(number.centreX(), field.centreX(), Units(2)) << describe(number) << " in " << describe(field);
            EXPECT_NEAR(number.centreY(), field.centreY(), Units(2)) << describe(number) << " in " << describe(field);
            EXPECT_TRUE(screen.grown(-Units(6)).holds(spot)) << "the spot " << describe(spot) << " at the screen's edge";
            for (kite::Label* text : {r.conditionLabel, r.toGoLabel}) {
                const Box words = kitetest::boxOf(Drawn({text}));
                EXPECT_FALSE(spot.grown(Units(2)).intersects(words))
                    << "the spot " << describe(spot) << " runs into \"" << text->getString() << "\" " << describe(words);
            }
        }
        EndProgram();
    }
}

} // namespace
