// The title screen as the phone and the 4:3 tablet show it, read from the
// drawn frames: the game's name and the line over it are whole on the
// screen (the same size on both devices, clear of the edges), the tilted,
// shaking PLAY button and the options gear never cover them, and the pages
// drawn over the picture under a veil (options, credits, the continue
// question) keep off the line.
//
// The name is found by its red letters, the line by its white ones above
// the figures (whose eyes are white too), in a frame drawn without the
// menu; where the buttons draw is what changes when the menu is shown, over
// the extremes of the PLAY button's tilt and shake; where a page writes is
// what changes when its lines and buttons are shown over the veil.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "shell/MainMenuLayer.h"
#include "shell/MyMenuItem.h"
#include "shell/TextButton.h"

namespace {

using kitetest::Box;
using kitetest::describe;
using kitetest::Frame;
using kitetest::Mask;

// What one device shows of the title: where the name's and the line's
// letters are, and where the buttons draw.
struct TitleView {
    Frame art;
    Mask name, line, buttons;
    Box nameBox, lineBox;
    float scale = 1.0f; // frame pixels per design unit
};

class TitleArt : public launchtest::Menus {
protected:
    MainMenuLayer* Title() const { return dynamic_cast<MainMenuLayer*>(Menu()->GetMenuLayer(0)); }

    TitleView Look(const launchtest::Device& device) {
        TitleView view;
        Start(device);
        LaunchToMenu();
        MainMenuLayer* title = Title();
        EXPECT_NE(title, nullptr);
        if (title == nullptr) return view;
        EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
        view.scale = manager->GetScale();
        // The wobble stands still; the test sets the button's tilt and shake.
        title->unscheduleUpdate();

        title->GetMenu()->setVisible(false);
        view.art = Picture();
        KeepPicture(view.art, std::string("title_art_") + device.name);
        const int w = view.art.width, h = view.art.height;
        // The name's red, the line's white (the picture's colours after its
        // 16-bit encoding and the layer's scaling); the figures' white eyes
        // are all in the lower half.
        view.name = kitetest::strokes(kitetest::colourMask(view.art, {198, 40, 40}, 14), 3, 0.6);
        view.line = kitetest::within(kitetest::colourMask(view.art, kitetest::kWhite, 20), Box::spanning(0, 0, w - 1, h / 2));
        view.nameBox = kitetest::boxOf(view.name);
        view.lineBox = kitetest::boxOf(view.line);

        title->GetMenu()->setVisible(true);
        MyMenuItem* play = title->GetPlayItem();
        const kite::Vec2 base = play->getPosition();
        view.buttons = Mask(w, h);
        for (float tilt : {17.0f, 23.0f}) {
            for (const kite::Vec2 shake : {kite::Vec2(-4, -4), kite::Vec2(4, 4), kite::Vec2(-4, 4), kite::Vec2(4, -4)}) {
                play->setRotation(tilt);
                play->setPosition(base + shake);
                const Frame shown = Picture();
                if (tilt == 23.0f && shake.x > 0 && shake.y > 0) KeepPicture(shown, std::string("title_") + device.name);
                const Mask changed = kitetest::changedPixels(view.art, shown);
                for (size_t i = 0; i < changed.bits.size(); ++i) view.buttons.bits[i] = view.buttons.bits[i] || changed.bits[i];
            }
        }
        play->setPosition(base);
        return view;
    }

    void ExpectClear(const TitleView& v, const std::string& device) {
        SCOPED_TRACE(device);
        const int w = v.art.width, h = v.art.height;
        ASSERT_GT(v.nameBox.count, 2000) << "no name on the title: " << describe(v.nameBox);
        ASSERT_GT(v.lineBox.count, 500) << "no line by the name: " << describe(v.lineBox);
        ASSERT_GT(kitetest::boxOf(v.buttons).count, 5000) << "the buttons drew nothing";
        // Whole on the screen: clear of every edge.
        const int margin = 8;
        for (const Box& b : {v.nameBox, v.lineBox}) {
            EXPECT_GE(b.left, margin) << describe(b);
            EXPECT_LE(b.right, w - 1 - margin) << describe(b);
            EXPECT_GE(b.top, margin) << describe(b);
            EXPECT_LE(b.bottom, h - 1 - margin) << describe(b);
        }
        // The line over the name, apart from it.
        EXPECT_LT(v.lineBox.bottom, v.nameBox.top) << describe(v.nameBox) << " / " << describe(v.lineBox);
        // Neither under a button.
        EXPECT_EQ(kitetest::overlap(v.name, v.buttons), 0) << "PLAY or the gear covers the name";
        EXPECT_EQ(kitetest::overlap(v.line, v.buttons), 0) << "PLAY or the gear covers the line";
    }

    // Each page over the veil: what its lines and buttons draw stays a
    // margin away from the line's box.
    void ExpectPagesClearOfTheLine(const TitleView& v, const std::string& device) {
        SCOPED_TRACE(device);
        MainMenuLayer* title = Title();
        ASSERT_NE(title, nullptr);
        ASSERT_GT(v.lineBox.count, 500);
        const Box around = v.lineBox.grown(static_cast<int>(6 * v.scale));
        const char* const names[] = {"", "options", "credits", "continue"};
        for (int page : {MainMenuLayer::kPageOptions, MainMenuLayer::kPageCredits, MainMenuLayer::kPageContinue}) {
            title->ShowPage(page);
            const Frame shown = Picture();
            KeepPicture(shown, std::string("title_") + names[page] + "_" + device);
            // The same veil without the page's lines and buttons.
            title->HidePage();
            title->GetMenu()->setVisible(false);
            title->GetVeil()->setVisible(true);
            const Frame veiled = Picture();
            const Mask writing = kitetest::changedPixels(shown, veiled);
            ASSERT_GT(kitetest::boxOf(writing).count, 2000) << names[page] << ": the page drew nothing";
            const Box inside = kitetest::boxOf(kitetest::within(writing, around));
            EXPECT_TRUE(inside.empty()) << names[page] << " writes over the line " << describe(v.lineBox) << " at "
                                        << describe(inside);
        }
        title->HidePage();
    }
};

TEST_F(TitleArt, NameLineAndPlayStayApartAndOnScreenOnThePhoneAndTheTablet) {
    const TitleView phone = Look(launchtest::kPictureDevices[0]);
    ASSERT_FALSE(HasFatalFailure());
    ExpectClear(phone, "phone");
    EndProgram();
    const TitleView tablet = Look(launchtest::kPictureDevices[1]);
    ASSERT_FALSE(HasFatalFailure());
    ExpectClear(tablet, "tablet");

    // Nothing of either is cut away on the narrower screen: both devices
    // show them at the same size in design units.
    auto designWidth = [](const Box& b, float scale) { return (b.right - b.left + 1) / scale; };
    EXPECT_NEAR(designWidth(tablet.nameBox, tablet.scale), designWidth(phone.nameBox, phone.scale),
                0.03f * designWidth(phone.nameBox, phone.scale));
    EXPECT_NEAR(designWidth(tablet.lineBox, tablet.scale), designWidth(phone.lineBox, phone.scale),
                0.03f * designWidth(phone.lineBox, phone.scale));
}

TEST_F(TitleArt, ThePagesUnderTheVeilKeepOffTheLineOnThePhoneAndTheTablet) {
    for (const launchtest::Device& device : launchtest::kPictureDevices) {
        const TitleView view = Look(device);
        ASSERT_FALSE(HasFatalFailure());
        ExpectPagesClearOfTheLine(view, device.name);
        EndProgram();
    }
}

} // namespace
