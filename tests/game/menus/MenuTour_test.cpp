// The menu tour a player makes, off-screen on a phone and on a tablet, by
// taps through the device's input queue: the loading picture first, then the
// title menu, its options page, back, and play to the stage menu. Each
// screen is written as a PNG, read back, and must be neither blank nor like
// the screen before it; the running scene, the shown layer and the page are
// checked at each. KITE_TEST_SNAPSHOTS names a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/launch/LaunchTestSupport.h"
#include "platform/device/PngFile.h"
#include "shell/MainMenuLayer.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"
#include "shell/SelectStageMenuLayer.h"
#include "shell/TextButton.h"
#include "support/Pixels.h"

namespace {

struct Device {
    const char* name;
    int width, height;
    bool tablet;
};

class MenuTour : public launchtest::GameRun, public ::testing::WithParamInterface<Device> {
protected:
    MenuScene* Menu() const { return static_cast<MenuScene*>(manager->GetMenuScene()); }
    MainMenuLayer* Title() const { return dynamic_cast<MainMenuLayer*>(Menu()->GetMenuLayer(0)); }

    // The next frame written as a PNG and read back.
    kitetest::PngImage Shot(const std::string& screen) {
        const std::vector<uint8_t> pixels = NextFrame();
        kitetest::PngImage image;
        const int w = app->surface().pixelWidth(), h = app->surface().pixelHeight();
        EXPECT_EQ(pixels.size(), static_cast<size_t>(w) * h * 4) << screen;
        if (pixels.empty()) return image;
        const char* keep = std::getenv("KITE_TEST_SNAPSHOTS");
        const std::string folderName = keep != nullptr ? std::string(keep) : std::string(folder / "");
        const std::string path = folderName + "/tour_" + GetParam().name + "_" + screen + ".png";
        EXPECT_TRUE(kite::device::writePng(path, pixels, w, h)) << path;
        EXPECT_TRUE(kitetest::readPng(path, &image)) << path;
        return image;
    }

    // Not one flat colour: many distinct colours across a coarse grid.
    static size_t Colours(const kitetest::PngImage& image) {
        std::set<int> seen;
        for (int gy = 0; gy < 32; ++gy) {
            for (int gx = 0; gx < 32; ++gx) {
                const kitetest::RGB c = image.at((gx + 0.5f) / 32, (gy + 0.5f) / 32);
                seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
            }
        }
        return seen.size();
    }

    // The share of a coarse grid's samples whose colour moved by more than
    // a small tolerance.
    static double Changed(const kitetest::PngImage& a, const kitetest::PngImage& b) {
        int changed = 0, total = 0;
        for (int gy = 0; gy < 48; ++gy) {
            for (int gx = 0; gx < 48; ++gx) {
                const float fx = (gx + 0.5f) / 48, fy = (gy + 0.5f) / 48;
                if (!kitetest::rgbNear(a.at(fx, fy), b.at(fx, fy), 24)) ++changed;
                ++total;
            }
        }
        return static_cast<double>(changed) / total;
    }

    void TapNode(kite::Node* node) {
        ASSERT_NE(node, nullptr);
        TapDesign(node->getPosition().x, node->getPosition().y);
    }
};

TEST_P(MenuTour, LoadingTitleOptionsBackAndTheStageMenu) {
    const Device device = GetParam();
    Start(device.width, device.height, device.tablet);
    Launch();

    std::vector<kitetest::PngImage> shots;
    std::vector<std::string> names;
    auto shoot = [&](const std::string& name) {
        shots.push_back(Shot(name));
        names.push_back(name);
        const kitetest::PngImage& image = shots.back();
        ASSERT_EQ(image.width, app->surface().pixelWidth()) << name;
        EXPECT_GT(Colours(image), 8u) << name << " looks blank";
        if (shots.size() > 1) {
            EXPECT_GT(Changed(shots[shots.size() - 2], image), 0.05) << name << " looks like " << names[names.size() - 2];
        }
    };

    shoot("loading");
    EXPECT_EQ(Running(), manager->GetLoadingScene());

    NextFrame();  // the load, then the switch to the menu scene
    ASSERT_EQ(Running(), manager->GetMenuScene());
    MainMenuLayer* title = Title();
    ASSERT_NE(title, nullptr);
    shoot("title");
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);

    TapNode(title->GetOptionsItem());
    shoot("options");
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageOptions);
    EXPECT_EQ(Menu()->GetMainLayerTag(), 0);

    TextButton* back = title->GetBackButton();
    ASSERT_NE(back, nullptr);
    TapDesign(back->GetBasePosition().x, back->GetBasePosition().y);
    shoot("back");
    EXPECT_EQ(title->GetPage(), MainMenuLayer::kPageMain);

    TapNode(title->GetPlayItem());
    shoot("stages");
    EXPECT_EQ(Running(), manager->GetMenuScene());
    EXPECT_EQ(Menu()->GetMainLayerTag(), SelectStageMenuLayer::kTag);
    EXPECT_FALSE(title->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuTour,
                         ::testing::Values(Device{"phone", 1136, 640, false}, Device{"tablet", 2048, 1536, true}),
                         [](const ::testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

} // namespace
