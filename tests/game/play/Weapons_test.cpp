// Pellets, grenades and explosions: pellet speeds, a missing pellet closing
// its own shot at the first frame past the edge, a grenade's arc, bounce,
// rest and fuse with its sounds and blast, a tapped grenade, and the
// explosion's animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "2d/Sprite.h"
#include "PlayTestSupport.h"
#include "play/Bullet.h"
#include "play/Explosion.h"
#include "play/Grenade.h"

namespace {

// Adds nothing to the shared play fixture; each test uses its field, step(), steps() and s.
class Weapons : public playtest::PlayTest {};

TEST_F(Weapons, PelletSpeedsVaryByAFifthAroundTheirBase) {
    // Each of 40 seeds fires five pellets at 0, −3, −6, −9 and −12 degrees, then recycles them, so
    // every seed starts from empty pools.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        for (int i = 0; i < 5; ++i) {
            Bullet* pellet = field->SpawnBullet(100, 300);
            pellet->SetDirection(-3.0f * i);
            const float speed = std::hypot(pellet->GetVelocityX(), pellet->GetVelocityY());
            // Speeds must fall in 2500·s ± 125·s. The lower bound is inclusive, with slack for
            // float rounding, and the upper bound is exclusive.
            EXPECT_GE(speed, 2375.0f * s * 0.99999f);
            EXPECT_LT(speed, 2625.0f * s);
            // The trail points along the flight.
            EXPECT_FLOAT_EQ(pellet->GetTrail()->getRotation(), 3.0f * i);
        }
        field->RecycleAllObjects();
    }
}

TEST_F(Weapons, AMissingPelletClosesItsShotTheFirstFramePastTheEdge) {
    ShotLedger& shots = field->GetShots();
    // An older shot keeps one counted pellet that never resolves. It must stay open however the
    // newer shot ends.
    const int older = shots.Open();
    shots.AddPellet(older);
    const int shot = shots.Open();
    Bullet* pellet = field->SpawnBullet(100, 300);
    pellet->SetShotId(shot);
    shots.AddPellet(shot);
    pellet->SetDirection(0);
    // The pellet may travel until its trail, at its scaled width, is past the right edge: the
    // limit is designWidth plus that width.
    const float trail = pellet->GetTrail()->getContentSize().width * pellet->GetTrail()->getScaleX();
    const float limit = designWidth + trail;

    bool closed = false;
    for (int frame = 0; frame < 120 && !closed; ++frame) {
        const float before = pellet->GetPositionX();
        step();
        closed = pellet->IsInactive();
        if (closed) {
            // Recycled at the first step that took it past the limit.
            EXPECT_LE(before, limit);
            // The pellet is recycled on the step that would take it from at or before the limit to
            // beyond it, not one step later.
            EXPECT_GT(before + pellet->GetVelocityX() / 60.0f, limit);
        } else {
            // No multi-kill may be reported while the pellet is still flying.
            EXPECT_TRUE(field->multiKills.empty());
        }
    }
    ASSERT_TRUE(closed);
    ASSERT_EQ(field->multiKills.size(), 1u);
    // Closing the shot reports exactly one entry, holding the shot's zero kills.
    EXPECT_EQ(field->multiKills[0], 0);
    // Its own shot closed; the older shot still waits for its pellet.
    EXPECT_EQ(shots.GetOpenCount(), 1);
    EXPECT_EQ(shots.GetPelletsInFlight(older), 1);
}

TEST_F(Weapons, APelletLeavingOnTheLeftDoesNotCloseItsShot) {
    ShotLedger& shots = field->GetShots();
    const int shot = shots.Open();
    shots.AddPellet(shot);
    Bullet* pellet = field->SpawnBullet(20, 300);
    pellet->SetShotId(shot);
    pellet->SetDirection(180);
    // Flying left from x = 20, ten steps are enough to take it off screen.
    steps(10);
    EXPECT_TRUE(pellet->IsInactive());
    EXPECT_TRUE(field->multiKills.empty());
    // A pellet leaving on the left never resolves, so its shot keeps its one pellet in flight and
    // reports nothing.
    EXPECT_EQ(shots.GetPelletsInFlight(shot), 1);
}

TEST_F(Weapons, AGrenadeBouncesOnceLiesStillAndExplodesWhenItsFuseEnds) {
    LoadAllSheets();
    playtest::Probe* player = playtest::Probe::create(40, 80);
    field->SetPlayer(player);
    player->SetPosition(150, 200);
    Grenade* grenade = field->SpawnGrenade(0);
    ASSERT_NE(grenade, nullptr);
    // The grenade starts 40·s right of and 5·s above the player, and lands on a ground line at
    // 45·s.
    EXPECT_FLOAT_EQ(grenade->GetPositionX(), 150 + 40 * s);
    EXPECT_FLOAT_EQ(grenade->GetPositionY(), 200 + 5 * s);
    EXPECT_EQ(grenade->GetSprite()->getLocalZOrder(), 73);
    const float ground = 45 * s;
    EXPECT_FLOAT_EQ(grenade->GetGroundY(), ground);

    int frame = 0;
    int firstLanding = -1;
    int secondLanding = -1;
    kite::Vec2 restingAt;
    // The 200-step cap stops the test if the fuse never fires.
    while (!grenade->IsInactive() && frame < 200) {
        const int bounces = grenade->GetBounceCount();
        step();
        ++frame;
        if (grenade->IsInactive()) break;
        // The step where the bounce count goes from 0 to 1 is the first landing: the grenade is on
        // the ground, has played one bounce sound, and is still flying.
        if (bounces == 0 && grenade->GetBounceCount() == 1) {
            firstLanding = frame;
            EXPECT_FLOAT_EQ(grenade->GetPositionY(), ground);
            EXPECT_EQ(manager->Sounds(), std::vector<std::string>{"grenade_bounce.caf"});
            EXPECT_TRUE(grenade->IsFlying());
        }
        // At the second landing, it stops flying and spinning. This position is where it must stay
        // and where it blasts.
        if (bounces == 1 && grenade->GetBounceCount() == 2) {
            secondLanding = frame;
            restingAt = grenade->GetPosition();
            EXPECT_FALSE(grenade->IsFlying());
            EXPECT_EQ(grenade->GetAngularSpeed(), 0.0f);
        }
        // While it lies still, nothing has blasted yet.
        if (secondLanding > 0 && frame > secondLanding) {
            EXPECT_EQ(grenade->GetPosition(), restingAt);
            EXPECT_TRUE(field->blasts.empty());
        }
        if (firstLanding > 0 && secondLanding < 0 && frame > firstLanding) {
            EXPECT_GT(grenade->GetPositionY(), ground);  // up again between the landings
        }
    }
    ASSERT_GT(firstLanding, 0);
    ASSERT_GT(secondLanding, firstLanding);
    // 1.5 s of 1/60 s steps: 90 frames.
    EXPECT_NEAR(frame, 90, 1);
    ASSERT_EQ(field->blasts.size(), 1u);
    const playtest::RecordingPlayLayer::Blast& blast = field->blasts[0];
    // A grenade set off by its fuse blasts for 0 points, unlike a tapped one.
    EXPECT_EQ(blast.points, 0);
    EXPECT_EQ(blast.x, restingAt.x);
    EXPECT_EQ(blast.y, restingAt.y);
    EXPECT_FLOAT_EQ(blast.radius, 200 * s);
    EXPECT_EQ(blast.baseDamage, 50);
    EXPECT_EQ(blast.extraDamage, 300);
    // Two bounce sounds are heard, though only the first landing's sound was checked, then the
    // explosion sound.
    EXPECT_EQ(manager->Sounds(),
              (std::vector<std::string>{"grenade_bounce.caf", "grenade_bounce.caf", "grenade_explode.caf"}));
    // The explosion stands where the grenade lay.
    ASSERT_NE(field->GetActiveObjects(PlayLayer::kPoolExplosion).front, nullptr);
    EXPECT_EQ(field->GetActiveObjects(PlayLayer::kPoolExplosion).front->value->GetPosition(), restingAt);
}

TEST_F(Weapons, ATappedGrenadeBlastsAtOnceAndGoesNextFrame) {
    LoadAllSheets();
    playtest::Probe* player = playtest::Probe::create(40, 80);
    field->SetPlayer(player);
    player->SetPosition(150, 200);
    Grenade* grenade = field->SpawnGrenade(3);
    step();
    // The blast is recorded during the tap itself, before any further step.
    grenade->DetonateByTap();
    ASSERT_EQ(field->blasts.size(), 1u);
    EXPECT_EQ(field->blasts[0].points, 25);
    EXPECT_EQ(manager->Sounds(), std::vector<std::string>{"grenade_explode.caf"});
    // The grenade stays active until the next step, and that step does not blast again.
    EXPECT_FALSE(grenade->IsInactive());
    step();
    EXPECT_TRUE(grenade->IsInactive());
    EXPECT_EQ(field->blasts.size(), 1u);
}

TEST_F(Weapons, TheExplosionPlaysItsTwentyFramesAtScaleThree) {
    LoadAllSheets();
    Explosion* explosion = field->SpawnExplosion(400, 120, 99.0f, 7);
    ASSERT_NE(explosion, nullptr);
    kite::Node* sprite = explosion->GetSprite();
    EXPECT_EQ(sprite->getLocalZOrder(), 79);
    // The scale is a plain 3, not multiplied by s.
    EXPECT_EQ(sprite->getScale(), 3.0f);
    EXPECT_EQ(sprite->getAnchorPoint(), kite::Vec2(0.5f, 0.15f));
    EXPECT_EQ(explosion->GetPosition(), kite::Vec2(400, 120));
    int frames = 0;
    bool sawFirst = false;
    bool sawLast = false;
    // The 100-step cap ends the loop if the explosion never goes inactive.
    while (!explosion->IsInactive() && frames < 100) {
        step();
        ++frames;
        sawFirst = sawFirst || explosion->IsShowingFrame("grenade_explosion01.png");
        sawLast = sawLast || explosion->IsShowingFrame("grenade_explosion20.png");
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawLast);
    // 20 frames of 0.03 s: 0.6 s, 36 steps of 1/60 s (one more to notice).
    EXPECT_GE(frames, 36);
    EXPECT_LE(frames, 38);
    // Spawned again, it plays again from its first frame.
    Explosion* again = field->SpawnExplosion(10, 10, 0, 0);
    EXPECT_EQ(again, explosion);
    step();
    step();
    // Two steps after respawning it still shows its first frame, not its second, so the animation
    // restarted instead of resuming where it ended.
    EXPECT_TRUE(again->IsShowingFrame("grenade_explosion01.png"));
    EXPECT_FALSE(again->IsShowingFrame("grenade_explosion02.png"));
    // An unknown frame name returns false.
    EXPECT_FALSE(again->IsShowingFrame("no_such_frame.png"));
    // Passing the field, which is not a sprite, also returns false.
    EXPECT_FALSE(again->IsShowingFrame("grenade_explosion01.png", field));  // not a sprite
}

} // namespace
