// Shells, the muzzle flash, pickups and molehills.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlayTestSupport.h"
#include "play/Item.h"
#include "play/Molehill.h"
#include "play/ShotgunFX.h"
#include "play/ShotgunShell.h"

namespace {

// Adds nothing to the shared play fixture; each test uses its field, step(), steps() and s.
class SmallKinds : public playtest::PlayTest {};

TEST_F(SmallKinds, AShellAlwaysBouncesFirstAndNeverLandsAThirdTime) {
    playtest::Probe* player = playtest::Probe::create(40, 80);
    field->SetPlayer(player);
    player->SetPosition(150, 300);
    int secondBounces = 0;
    // Sixty seeds give sixty shells; calling srand before each spawn makes every seed's bounces
    // repeat on every run.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::srand(seed);
        ShotgunShell* shell = field->SpawnShotgunShell();
        ASSERT_NE(shell, nullptr);
        // The shell starts 20·s to the left of and 20·s below the player, so a player at (150,
        // 300) gives (150 − 20·s, 300 − 20·s).
        EXPECT_FLOAT_EQ(shell->GetPositionX(), 150 - 20 * s);
        EXPECT_FLOAT_EQ(shell->GetPositionY(), 300 - 20 * s);
        EXPECT_EQ(shell->GetSprite()->getLocalZOrder(), 84);
        EXPECT_LT(shell->GetVelocity().x, 0.0f);
        int landings = 0;
        // 600 steps of 1/60 s is ten seconds, so a shell that never goes inactive fails here
        // instead of looping forever.
        for (int frame = 0; frame < 600 && !shell->IsInactive(); ++frame) {
            const int before = shell->GetBounceCount();
            step();
            // A landing is counted as a step across which the bounce count rose.
            if (shell->GetBounceCount() > before) {
                ++landings;
                // The first landing never ends the shell: it is snapped to kGroundY and its
                // vertical velocity turned upward.
                if (landings == 1) {
                    EXPECT_FALSE(shell->IsInactive()) << "seed " << seed;
                    EXPECT_EQ(shell->GetPositionY(), ShotgunShell::kGroundY);
                    EXPECT_GT(shell->GetVelocity().y, 0.0f);
                }
                // Only second landings that leave the shell still active are counted, across all
                // seeds.
                if (landings == 2 && !shell->IsInactive()) ++secondBounces;
            }
        }
        EXPECT_TRUE(shell->IsInactive());
        // A third landing, if there is one, must end the shell.
        EXPECT_LE(landings, 3) << "seed " << seed;
        EXPECT_LE(shell->GetBounceCount(), 3);
        EXPECT_TRUE(landings < 3 || shell->GetBounceCount() <= 3);
    }
    // One time in two at the second landing, roughly.
    EXPECT_GT(secondBounces, 10);
    // With sixty seeds, a bound of 10 to 50 allows wide chance variation while still catching a
    // shell that always or never bounces twice.
    EXPECT_LT(secondBounces, 50);
}

TEST_F(SmallKinds, TheFlashHoldsThenFadesAtSixPerSecond) {
    ShotgunFX* flash = field->SpawnShotgunFX(300, 200, 10);
    // The flash's rotation is the negated angle: 10 becomes −10.
    EXPECT_EQ(flash->GetRotation(), -10.0f);
    EXPECT_EQ(flash->GetSprite()->getLocalZOrder(), 79);
    EXPECT_EQ(flash->GetSprite()->getAnchorPoint(), kite::Vec2(0.0f, 0.5f));
    int held = 0;
    // The loop counts the steps the flash stays at full opacity, capped at 30 so it cannot spin
    // forever.
    while (flash->GetSprite()->getOpacity() == 255 && held < 30) {
        step();
        ++held;
    }
    EXPECT_NEAR(held, 3, 1);  // 0.05 s
    // This starts at 1 because the step that left 255 already belongs to the fade.
    int fading = 1;
    while (!flash->IsInactive() && fading < 60) {
        step();
        ++fading;
    }
    EXPECT_NEAR(fading, 10, 1);  // 1 / 6 s
}

TEST_F(SmallKinds, LifeAndAmmunitionCrossFasterInLaterWaves) {
    struct Case {
        int kind;
        int wave;
        float speed;
    };
    const Case cases[] = {{Item::kLife, 5, 850},        {Item::kAmmunition, 5, 850}, {Item::kLife, 20, 1000},
                          {Item::kAmmunition, 20, 1000}, {Item::kBonusPoints10, 1, 1000}, {Item::kBonusPoints25, 1, 1100},
                          {Item::kBonusPoints50, 1, 1200}, {Item::kBonusPoints75, 1, 1300}, {Item::kGrenade, 9, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Life and ammunition speeds depend on the wave (850 at wave 5, 1000 at wave 20), so the
        // wave is set before each spawn.
        field->m_wave = c.wave;
        Item* item = field->SpawnItem(c.kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), c.kind);
        EXPECT_FLOAT_EQ(item->GetSpeed(), c.speed * s);
    }
    // SpawnItem returns nullptr for kind 7.
    EXPECT_EQ(field->SpawnItem(7), nullptr);
}

TEST_F(SmallKinds, AnUnshotItemEndsExactlyAfterTheWidthAndTwoOfItsOwn) {
    // The kind's image sets the lengths: the first item of a pool and one
    // that last showed a wider image measure alike.
    Item* wide = field->SpawnItem(Item::kBonusPoints75);
    // Recycling returns the item to its pool, so the next spawn hands back the same object, now
    // showing a narrower image.
    wide->Recycle();
    Item* item = field->SpawnItem(Item::kLife);
    ASSERT_EQ(item, wide);
    const float width = item->GetScaledWidth();
    // The item starts one width right of designWidth and travels designWidth plus two widths. With
    // a width of 50, it goes from designWidth + 50 to x = −50, fully off both edges.
    EXPECT_FLOAT_EQ(item->GetTravelLength(), designWidth + 2 * width);
    EXPECT_FLOAT_EQ(item->GetPositionX(), designWidth + width);
    EXPECT_FLOAT_EQ(item->GetShapeRadius(0), width / 2);
    EXPECT_EQ(item->GetSprite()->getLocalZOrder(), 1);

    float highest = 0;
    int frames = 0;
    while (!item->IsInactive() && frames < 600) {
        const float before = item->GetDistance();
        step();
        ++frames;
        highest = std::max(highest, item->GetPositionY());
        if (item->IsInactive()) {
            EXPECT_LT(before, item->GetTravelLength());
            // On the ending step, the distance was still short of the travel length, and one step
            // at speed/60 reaches it, allowing for float rounding.
            EXPECT_GE(before + item->GetSpeed() / 60.0f, item->GetTravelLength() * 0.99999f);
        }
    }
    EXPECT_TRUE(item->IsInactive());
    EXPECT_NEAR(highest, 380 * s + 150 * s, 1.0f);
}

TEST_F(SmallKinds, APickedItemShrinksAndFadesInHalfASecond) {
    Item* item = field->SpawnItem(Item::kGrenade);
    steps(10);
    item->PickUp();
    // Picking an item up stops its spin.
    EXPECT_EQ(item->GetAngularSpeed(), 0.0f);
    const kite::Vec2 at = item->GetPosition();
    int frames = 0;
    while (!item->IsInactive() && frames < 60) {
        step();
        ++frames;
        // Halfway through the half second (frame 15), the scale has fallen to half of s and the
        // item has not moved.
        if (frames == 15) {
            EXPECT_NEAR(item->GetSprite()->getScale(), 0.5f * s, 0.01f);
            EXPECT_EQ(item->GetPosition(), at);
        }
    }
    EXPECT_NEAR(frames, 30, 1);
}

TEST_F(SmallKinds, AMolehillPopsUpStandsAndFades) {
    Molehill* molehill = field->SpawnMolehill(4, 600, 140);
    EXPECT_EQ(molehill->GetSprite()->getScale(), 0.0f);
    EXPECT_EQ(molehill->GetSprite()->getAnchorPoint(), kite::Vec2(0.5f, 0.55f));
    EXPECT_EQ(molehill->GetSprite()->getLocalZOrder(), PlayLayer::GetLaneZOrder(4) + 5);
    // Growth takes exactly 12 steps: after 11 it is still below 1, and after 12 it is 1 with the
    // sprite at scale s.
    steps(11);
    EXPECT_LT(molehill->GetGrowth(), 1.0f);
    step();  // 12 frames: 0.2 s
    EXPECT_FLOAT_EQ(molehill->GetGrowth(), 1.0f);
    EXPECT_FLOAT_EQ(molehill->GetSprite()->getScale(), s);
    int frames = 12;
    while (!molehill->IsInactive() && frames < 60 * 12) {
        step();
        ++frames;
        // At seven seconds it is still fully opaque, so the fade happens only in the last stretch.
        if (frames == 60 * 7) {
            EXPECT_EQ(molehill->GetSprite()->getOpacity(), 255);
        }
    }
    // The molehill ends at about 8.2 s; 0.05 s allows three steps either way.
    EXPECT_NEAR(frames / 60.0f, 8.2f, 0.05f);
}

} // namespace
