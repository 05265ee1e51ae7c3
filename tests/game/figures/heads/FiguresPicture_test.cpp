// The figures in their poses, drawn off-screen: the player, a walker, a
// flinching zombie, a thrown one, a faller swinging in, a bombie dropping,
// a riser halfway out of its hole, a corpse and a severed head. The riser
// shows only what is above its lane's ground line, and the player's four
// layers join up. With KITE_TEST_SNAPSHOTS naming a folder, the frame is
// also written there as figures.png for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/figures/FiguresTestSupport.h"
#include "2d/Sprite.h"
#include "shell/MySprite.h"
#include "support/ImageFiles.h"

namespace {

class FiguresPicture : public figurestest::FigureTest {
protected:
    // Whether anything but the black background lies in the design
    // rectangle [x0, x1] x [y0, y1].
    bool drawnIn(const std::vector<uint8_t>& rgba, float x0, float y0, float x1, float y1) const {
        const int width = static_cast<int>(app.glview()->getFrameSize().width);
        const int height = static_cast<int>(app.glview()->getFrameSize().height);
        const float scale = manager->GetScale();
        for (int py = static_cast<int>(y0 * scale); py <= static_cast<int>(y1 * scale); ++py) {
            for (int px = static_cast<int>(x0 * scale); px <= static_cast<int>(x1 * scale); ++px) {
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - py) * width + px) * 4];
                if (p[0] > 24 || p[1] > 24 || p[2] > 24) return true;
            }
        }
        return false;
    }
    bool drawnNear(const std::vector<uint8_t>& rgba, const kite::Vec2& at, float radius) const {
        return drawnIn(rgba, at.x - radius, at.y - radius, at.x + radius, at.y + radius);
    }
};

TEST_F(FiguresPicture, EveryFigureDrawsInItsPose) {
    std::srand(11);
    Player* p = SpawnPlayer();
    p->SetAim(20.0f);
    // The thrown zombie flies in from far off the right edge.
    Zombie* thrown = field->SpawnThrownZombie(2, false);
    StepUntil([&] { return thrown->GetPositionX() < 0.55f * W; });

    Zombie* walker = field->SpawnWalkingZombie(0, 1);
    walker->SetPositionX(0.3f * W);
    Zombie* flinching = field->SpawnWalkingZombie(1, 3);
    flinching->SetPositionX(0.86f * W);
    Zombie* faller = field->SpawnFallingZombie(1, 0, 0.62f * W);
    Zombie* bombie = field->SpawnBombieZombie(2, 8);
    Zombie* corpse = field->SpawnWalkingZombie(2, 0);
    corpse->SetPositionX(0.45f * W);
    corpse->SetState(Zombie::kStateDeath1 + 4, true);
    ZombieHead* head = field->SpawnZombieHead(kite::Vec2(0.0f, 1.0f), 1, 2, 0.72f * W, 420.0f * s, 0.0f);
    steps(12);
    // The riser comes last, to be caught on its short way up.
    const float riserX = 0.66f * W;
    Zombie* riser = field->SpawnRisingZombie(0, 10, false, riserX);
    flinching->TakeDamage(flinching->GetPosition(), 0, 5.0f);
    // Its head comes out of the ground from the third frame on.
    steps(7);
    ASSERT_EQ(riser->GetState(), Zombie::kStateRising);
    ASSERT_GT(riser->GetVelocityY(), 0.0f) << "the riser should still be coming up";
    ASSERT_EQ(flinching->GetState(), Zombie::kStateHit);
    ASSERT_TRUE(faller->IsSwingingIn() || faller->IsFallingDown());
    ASSERT_TRUE(bombie->IsBombieSwingingIn() || bombie->IsBombieFalling());

    std::vector<uint8_t> rgba = app.tickAndCapture();
    ASSERT_FALSE(rgba.empty());
    ASSERT_GT(riser->GetVelocityY(), 0.0f);
    const int width = static_cast<int>(app.glview()->getFrameSize().width);
    const int height = static_cast<int>(app.glview()->getFrameSize().height);
    if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
        kitetest::writeFile(std::string(folder) + "/figures.png", kitetest::encodeRgbaPng(width, height, rgba));
    }

    // The riser: its top shows above the ground line, nothing of it below.
    const float ground = riser->GetLaneY();
    const float half = 0.1f * riser->GetWalkWidth();
    EXPECT_TRUE(drawnIn(rgba, riserX - half, ground + 2.0f * s, riserX + half, ground + 30.0f * s));
    EXPECT_FALSE(drawnIn(rgba, riserX - 3.0f * half, ground - 60.0f * s, riserX + 3.0f * half, ground - 2.0f * s));

    // The player: legs, body and the gun out front.
    // The player: each third of its canvas holds part of the figure, and the
    // gun reaches out to the muzzle.
    const float left = p->GetPositionX() - p->GetScaledWidth() / 2.0f;
    const float right = p->GetPositionX() + p->GetScaledWidth() / 2.0f;
    const float bottom = p->GetPositionY() - p->GetScaledHeight() / 2.0f;
    const float third = p->GetScaledHeight() / 3.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(drawnIn(rgba, left, bottom + i * third, right, bottom + (i + 1) * third)) << "third " << i;
    }
    EXPECT_TRUE(drawnNear(rgba, p->GetMuzzlePoint() - kite::Vec2(20.0f * s, 0.0f), 10.0f));

    EXPECT_TRUE(drawnNear(rgba, walker->GetPosition(), 12.0f));
    EXPECT_TRUE(drawnNear(rgba, flinching->GetPosition(), 12.0f));
    EXPECT_TRUE(drawnNear(rgba, corpse->GetPosition(), 40.0f));
    EXPECT_TRUE(drawnNear(rgba, thrown->GetPosition(), 15.0f));
    EXPECT_TRUE(drawnNear(rgba, head->GetPosition(), 10.0f));
    // Far from everything, the background stays black.
    EXPECT_FALSE(drawnNear(rgba, kite::Vec2(0.45f * W, 0.9f * H), 6.0f));
}

} // namespace
