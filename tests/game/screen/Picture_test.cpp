// A running wave with its HUD, drawn off-screen. With KITE_TEST_SNAPSHOTS
// naming a folder, the frame is also written there as play_screen.png for
// people to look at.
#include "ScreenTestSupport.h"

#include <array>
#include <cstdlib>

#include "2d/Sprite.h"
#include "support/ImageFiles.h"

using screentest::ScreenTest;

namespace {

class Picture : public ScreenTest {};

// The pixel at a design point, as RGBA, from a frame of rows top to bottom.
std::array<int, 4> PixelAt(const std::vector<uint8_t>& rgba, int width, int height, float scale, float x, float y) {
    const int px = static_cast<int>(x * scale);
    const int py = height - 1 - static_cast<int>(y * scale);
    const size_t i = (static_cast<size_t>(py) * width + px) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST_F(Picture, ARunningWaveWithItsHud) {
    NewGame(1);
    play->AddScore(1230);
    // Six seconds of wave 3 with a shot now and then.
    play->StartWave(3);
    for (int i = 0; i < 6; ++i) {
        Refresh(50);
        TapDesign(0.7f * W, 0.3f * H + 20.0f * i, 10);
    }
    ASSERT_GE(play->CountLiveZombies(), 1);
    const std::vector<uint8_t> rgba = NextFrame();
    ASSERT_FALSE(rgba.empty());
    const int width = app->surface().pixelWidth();
    const int height = app->surface().pixelHeight();
    if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
        kitetest::writeFile(std::string(folder) + "/play_screen.png", kitetest::encodeRgbaPng(width, height, rgba));
    }

    // The HUD draws over the stage: the pause button and the score icon
    // differ from the stage picture just below the HUD row.
    const float scale = manager->GetScale();
    auto differs = [](const std::array<int, 4>& a, const std::array<int, 4>& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
    };
    const kite::Vec2 pause = play->GetPauseButton()->getPosition();
    const kite::Vec2 score = play->GetScoreIcon()->getPosition();
    const auto stage = PixelAt(rgba, width, height, scale, 0.5f * W, 0.55f * H);
    EXPECT_TRUE(differs(PixelAt(rgba, width, height, scale, pause.x, pause.y), stage));
    EXPECT_TRUE(differs(PixelAt(rgba, width, height, scale, score.x, score.y), stage));
}

} // namespace
