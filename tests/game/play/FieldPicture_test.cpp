// A play field with one of every kind, drawn off-screen: each object's
// sprite shows where its object stands. With KITE_TEST_SNAPSHOTS naming a
// folder, the frame is also written there as play_field.png for people to
// look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlayTestSupport.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"
#include "play/Bullet.h"
#include "play/Explosion.h"
#include "play/Grenade.h"
#include "play/Item.h"
#include "play/Molehill.h"
#include "play/ShotgunFX.h"
#include "play/ShotgunShell.h"
#include "support/ImageFiles.h"

namespace {

class FieldPicture : public playtest::PlayTest {
protected:
    // Whether anything but the black background lies within `radius`
    // screen pixels of the design point (x, y).
    bool drawnNear(const std::vector<uint8_t>& rgba, float x, float y, int radius = 6) const {
        const int width = static_cast<int>(app.glview()->getFrameSize().width);
        const int height = static_cast<int>(app.glview()->getFrameSize().height);
        const float scale = manager->GetScale();
        const int cx = static_cast<int>(x * scale);
        const int cy = height - 1 - static_cast<int>(y * scale);
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = cx + dx;
                const int py = cy + dy;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
                if (p[0] > 24 || p[1] > 24 || p[2] > 24) return true;
            }
        }
        return false;
    }
};

TEST_F(FieldPicture, EveryKindDrawsWhereItStands) {
    LoadAllSheets();
    std::srand(7);
    playtest::Probe* player = playtest::Probe::create(40, 80);
    field->SetPlayer(player);
    player->SetPosition(160, 220);

    // Pickups cross from the right: spawned first, they are mid-screen by
    // the time of the picture; the molehill has popped up by then.
    field->m_wave = 5;
    Item* life = field->SpawnItem(Item::kLife);
    steps(6);
    Item* bonus = field->SpawnItem(Item::kBonusPoints50);
    steps(6);
    Item* grenadeItem = field->SpawnItem(Item::kGrenade);
    Molehill* molehill = field->SpawnMolehill(2, 860, 140);
    steps(24);

    // Bursts, drops, a shell and a grenade in flight.
    ZombieExplode* burst = field->SpawnZombieExplode(0, 3, 620, 300, 1);
    PlayerExplode* playerBurst = field->SpawnPlayerExplode(1120, 330, -1);
    field->SpawnZombieCollapse(2, 6, 980, 420, -1);
    for (int i = 0; i < 6; ++i) field->SpawnBloodDrop(520, 360, 40.0f + 20.0f * i, 120);
    field->SpawnBloodStreak2(480, 400, 10, 100);
    field->SpawnShotgunShell();
    field->SpawnGrenade(0);
    steps(8);

    // A shot: pellets, the flash and a streak, a frame old; an explosion.
    Bullet* pellets[3];
    for (int i = 0; i < 3; ++i) {
        pellets[i] = field->SpawnBullet(300.0f + 90.0f * i, 250.0f + 6.0f * i);
        pellets[i]->SetDirection(3.0f - 3.0f * i);
    }
    ShotgunFX* flash = field->SpawnShotgunFX(215, 250, 0);
    BloodStreak* streak = field->SpawnBloodStreak(600, 250, 160, 1.5f);
    Explosion* explosion = field->SpawnExplosion(1230, 100, 0, 0);
    steps(4);

    std::vector<uint8_t> rgba = app.tickAndCapture();
    ASSERT_FALSE(rgba.empty());
    const int width = static_cast<int>(app.glview()->getFrameSize().width);
    const int height = static_cast<int>(app.glview()->getFrameSize().height);
    if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
        kitetest::writeFile(std::string(folder) + "/play_field.png", kitetest::encodeRgbaPng(width, height, rgba));
    }

    struct Expect {
        const char* what;
        GameObject* object;
    };
    const Expect shown[] = {{"pellet", pellets[1]}, {"flash", flash},   {"streak", streak},
                            {"molehill", molehill}, {"life item", life}, {"bonus item", bonus},
                            {"grenade item", grenadeItem}};
    for (const Expect& e : shown) {
        EXPECT_TRUE(drawnNear(rgba, e.object->GetCenter().x, e.object->GetCenter().y)) << e.what;
    }
    // The explosion stands on its point, drawn three times larger upwards.
    EXPECT_TRUE(drawnNear(rgba, explosion->GetPositionX(), explosion->GetPositionY() + 60, 20));
    for (int i = 0; i < burst->GetPartCount(); ++i) {
        BodyExplodePart* part = burst->GetPart(i);
        EXPECT_TRUE(drawnNear(rgba, part->GetPositionX(), part->GetPositionY(), 10)) << "zombie part " << i;
    }
    EXPECT_TRUE(drawnNear(rgba, playerBurst->GetPart(0)->GetPositionX(), playerBurst->GetPart(0)->GetPositionY(), 10));
    // Far from everything, the background stays black.
    EXPECT_FALSE(drawnNear(rgba, 100, 700));
}

} // namespace
