// The title screen as the phone and the 4:3 tablet show it, read from the
// drawn frames: the game's name and the line under it are whole on the
// screen (the same size on both devices, clear of the edges), and the
// tilted, shaking PLAY button and the options gear never cover them.
//
// The name is found by its red letters, the line by its white ones, in a
// frame drawn without the menu; where the buttons draw is what changes when
// the menu is shown, over the extremes of the PLAY button's tilt and shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "MenuTestSupport.h"
#include "shell/MainMenuLayer.h"
#include "shell/MyMenuItem.h"
#include "support/ImageFiles.h"

namespace {

// One frame's pixels, rows top to bottom, and a mask over them.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
using Mask = std::vector<bool>;

bool Near(const uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

Mask ColourMask(const Frame& f, int r, int g, int b, int tolerance) {
    Mask mask(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) mask[static_cast<size_t>(y) * f.width + x] = Near(f.at(x, y), r, g, b, tolerance);
    }
    return mask;
}

// Only the pixels in dense patches: strokes of letters, not the odd speck of
// the same colour in the figures below.
Mask Strokes(const Mask& mask, int width, int height, int radius, double share) {
    std::vector<int> sums(static_cast<size_t>(width + 1) * (height + 1), 0);
    auto sum = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (width + 1) + x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            sum(x + 1, y + 1) = mask[static_cast<size_t>(y) * width + x] + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
        }
    }
    Mask out(mask.size());
    const int least = static_cast<int>(share * (2 * radius + 1) * (2 * radius + 1));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<size_t>(y) * width + x]) continue;
            const int x0 = std::max(0, x - radius), x1 = std::min(width, x + radius + 1);
            const int y0 = std::max(0, y - radius), y1 = std::min(height, y + radius + 1);
            out[static_cast<size_t>(y) * width + x] = sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) >= least;
        }
    }
    return out;
}

struct Box {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int count = 0;
    bool empty() const { return count == 0; }
};

Box BoxOf(const Mask& mask, int width, int height) {
    Box box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<size_t>(y) * width + x]) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

int Overlap(const Mask& a, const Mask& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] && b[i];
    return n;
}

std::string Describe(const Box& b) {
    return std::to_string(b.left) + ".." + std::to_string(b.right) + " x " + std::to_string(b.top) + ".." +
           std::to_string(b.bottom) + " (" + std::to_string(b.count) + " pixels)";
}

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

    Frame Draw() {
        Frame f;
        f.width = app->surface().pixelWidth();
        f.height = app->surface().pixelHeight();
        f.rgba = NextFrame();
        return f;
    }

    void Keep(const Frame& f, const std::string& name) {
        if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
            kitetest::writeFile(std::string(folder) + "/" + name + ".png",
                                kitetest::encodeRgbaPng(f.width, f.height, f.rgba));
        }
    }

    TitleView Look(int width, int height, bool tablet, const std::string& device) {
        TitleView view;
        Start(width, height, tablet);
        LaunchToMenu();
        MainMenuLayer* title = Title();
        EXPECT_NE(title, nullptr);
        if (title == nullptr) return view;
        EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);
        view.scale = manager->GetScale();
        // The wobble stands still; the test sets the button's tilt and shake.
        title->unscheduleUpdate();

        title->GetMenu()->setVisible(false);
        view.art = Draw();
        Keep(view.art, "title_art_" + device);
        const int w = view.art.width, h = view.art.height;
        // The name's red, the line's white (the picture's colours after its
        // 16-bit encoding and the layer's scaling).
        view.name = Strokes(ColourMask(view.art, 198, 40, 40, 14), w, h, 3, 0.6);
        view.line = ColourMask(view.art, 255, 255, 255, 20);
        view.nameBox = BoxOf(view.name, w, h);
        view.lineBox = BoxOf(view.line, w, h);

        title->GetMenu()->setVisible(true);
        MyMenuItem* play = title->GetPlayItem();
        const kite::Vec2 base = play->getPosition();
        view.buttons.assign(static_cast<size_t>(w) * h, false);
        for (float tilt : {17.0f, 23.0f}) {
            for (const kite::Vec2 shake : {kite::Vec2(-4, -4), kite::Vec2(4, 4), kite::Vec2(-4, 4), kite::Vec2(4, -4)}) {
                play->setRotation(tilt);
                play->setPosition(base + shake);
                const Frame shown = Draw();
                if (tilt == 23.0f && shake.x > 0 && shake.y > 0) Keep(shown, "title_" + device);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* a = view.art.at(x, y);
                        const uint8_t* b = shown.at(x, y);
                        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) {
                            view.buttons[static_cast<size_t>(y) * w + x] = true;
                        }
                    }
                }
            }
        }
        return view;
    }

    void ExpectClear(const TitleView& v, const std::string& device) {
        SCOPED_TRACE(device);
        const int w = v.art.width, h = v.art.height;
        ASSERT_GT(v.nameBox.count, 2000) << "no name on the title: " << Describe(v.nameBox);
        ASSERT_GT(v.lineBox.count, 500) << "no line under the name: " << Describe(v.lineBox);
        ASSERT_GT(BoxOf(v.buttons, w, h).count, 5000) << "the buttons drew nothing";
        // Whole on the screen: clear of every edge.
        const int margin = 8;
        for (const Box& b : {v.nameBox, v.lineBox}) {
            EXPECT_GE(b.left, margin) << Describe(b);
            EXPECT_LE(b.right, w - 1 - margin) << Describe(b);
            EXPECT_GE(b.top, margin) << Describe(b);
            EXPECT_LE(b.bottom, h - 1 - margin) << Describe(b);
        }
        // The line under the name, apart from it.
        EXPECT_GT(v.lineBox.top, v.nameBox.bottom) << Describe(v.nameBox) << " / " << Describe(v.lineBox);
        // Neither under a button.
        EXPECT_EQ(Overlap(v.name, v.buttons), 0) << "PLAY or the gear covers the name";
        EXPECT_EQ(Overlap(v.line, v.buttons), 0) << "PLAY or the gear covers the line";
    }
};

TEST_F(TitleArt, NameLineAndPlayStayApartAndOnScreenOnThePhoneAndTheTablet) {
    const TitleView phone = Look(1136, 640, false, "phone");
    ASSERT_FALSE(HasFatalFailure());
    ExpectClear(phone, "phone");
    EndProgram();
    const TitleView tablet = Look(1024, 768, true, "tablet");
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

} // namespace
