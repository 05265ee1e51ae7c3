// The player: aiming, the shot and its pellets, reloading, grenades,
// pickups, losing lives and dying, and pausing in the middle of a shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "game/figures/FiguresTestSupport.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"
#include "play/Bullet.h"
#include "play/Grenade.h"
#include "play/ShotgunFX.h"
#include "play/ShotgunShell.h"
#include "play/FigureAnimation.h"
#include "shell/MySprite.h"

namespace {

using figurestest::CountOf;

// Adds nothing to FigureTest; the tests use its layer (field), the steppers step, steps and
// StepUntil, the sound queue drained by TakeSounds and the scale factor s.
class PlayerTest : public figurestest::FigureTest {};

TEST_F(PlayerTest, AimIsClampedAndSplitBetweenTheArmSegments) {
    Player* p = SpawnPlayer();
    struct Case {
        float aim, upper, fore;
    };
    // The aim is clamped to the range -20 to 50 and split evenly between the segments: 80 clamps
    // to 50 and gives 25 and 25, -45 clamps to -20 and gives -10 each, and 30 lies inside the
    // range and gives 15 each.
    const Case cases[] = {{80, 25, 25}, {-45, -10, -10}, {30, 15, 15}, {50, 25, 25}, {-20, -10, -10}};
    for (const Case& c : cases) {
        p->SetAim(c.aim);
        EXPECT_FLOAT_EQ(p->GetUpperArmAngle(), c.upper) << c.aim;
        EXPECT_FLOAT_EQ(p->GetForearmAngle(), c.fore) << c.aim;
    }
}

TEST_F(PlayerTest, ASpawnedPlayerStandsIdleWithItsLayersOnTheLayer) {
    Player* p = SpawnPlayer();
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
    EXPECT_EQ(p->GetLives(), 3);
    EXPECT_EQ(p->GetShells(), 3);
    EXPECT_EQ(p->GetMaxShells(), 3);
    EXPECT_EQ(p->GetGrenades(), 0);
    EXPECT_EQ(p->GetMaxGrenades(), 3);
    EXPECT_EQ(p->GetLegFrame(), 0);
    // Legs 80, left hand 81, body 82 and right hand 83, so the right hand draws over the body and
    // the body over the left hand.
    EXPECT_EQ(p->GetLegs()->getLocalZOrder(), 80);
    EXPECT_EQ(p->GetLeftHand()->getLocalZOrder(), 81);
    EXPECT_EQ(p->GetBody()->getLocalZOrder(), 82);
    EXPECT_EQ(p->GetRightHand()->getLocalZOrder(), 83);
    EXPECT_EQ(p->GetBody()->getParent(), field);

    // The legs walk through their idle frames; the body bobs with them.
    steps(30);
    EXPECT_GT(p->GetLegFrame(), 0);
    // The bob is the leg frame's bob scaled by s, and the shot angle follows the leg frame too, so
    // the muzzle wobbles in step with the idle legs.
    EXPECT_FLOAT_EQ(p->GetBobOffset().y, Player::LegFrameBob(p->GetLegFrame()) * s);
    EXPECT_FLOAT_EQ(p->GetShotAngle(), Player::LegFrameAimOffset(p->GetLegFrame()));

    // A kept game goes on with one life and the counts it had.
    p->SetShells(2);
    p->SetGrenades(2);
    // Passing true spawns for a kept game: lives must drop to 1, and the shells and grenades set
    // just before must survive.
    SpawnPlayer(true);
    EXPECT_EQ(p->GetLives(), 1);
    EXPECT_EQ(p->GetShells(), 2);
    EXPECT_EQ(p->GetGrenades(), 2);
}

TEST_F(PlayerTest, AShotFiresFivePelletsAndAFlashFromTheMuzzleThenEjectsAShellAndPumps) {
    Player* p = SpawnPlayer();
    TakeSounds();
    // The muzzle lies 82 s to the right of and 16 s below the player's position; every pellet and
    // the flash must start there to within 1e-3.
    const kite::Vec2 muzzle = p->GetPosition() + kite::Vec2(82.0f * s, -16.0f * s);
    p->Fire();

    EXPECT_EQ(p->GetState(), Player::kStateFiring);
    EXPECT_EQ(p->GetShells(), 2);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"shotgun_shot"});
    const auto pellets = field->Active<Bullet>(PlayLayer::kPoolBullet);
    ASSERT_EQ(pellets.size(), 5u);
    for (Bullet* pellet : pellets) {
        EXPECT_NEAR(pellet->GetStartPoint().x, muzzle.x, 1e-3);
        EXPECT_NEAR(pellet->GetStartPoint().y, muzzle.y, 1e-3);
    }
    const auto flashes = field->Active<ShotgunFX>(PlayLayer::kPoolShotgunFX);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_NEAR(flashes[0]->GetPositionX(), muzzle.x, 1e-3);
    EXPECT_NEAR(flashes[0]->GetPositionY(), muzzle.y, 1e-3);
    // All five pellets share one shot id, and the field's shot registry counts them under it until
    // they land or leave.
    EXPECT_EQ(field->GetShots().GetPelletsInFlight(pellets[0]->GetShotId()), 5);

    // The shell leaves at the second body frame, the pump at the third.
    int frames = 0;
    bool shellSeen = false;
    bool pumpSeen = false;
    // Steps one frame at a time while the shot lasts, capped at 60 frames, so a shot that never
    // ends fails the test instead of hanging it.
    while (p->GetState() == Player::kStateFiring && frames < 60) {
        step();
        ++frames;
        const std::vector<std::string> sounds = TakeSounds();
        const bool second = figure_animation::ShowsFrame(p->GetBody(), "player_fire_body_02.psd");
        const bool third = figure_animation::ShowsFrame(p->GetBody(), "player_fire_body_03.psd");
        if (second) {
            EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolShotgunShell), 1);
            shellSeen = true;
        }
        // Until the second body frame has shown, no shell may be out; once it has, the final count
        // after the loop checks that no second shell followed.
        if (!shellSeen) {
            EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolShotgunShell), 0);
        }
        if (third) {
            // The third picture can stay up for several frames, so the pump heard now plus any
            // heard before must add up to exactly one.
            EXPECT_EQ(CountOf(sounds, "shotgun_pump") + (pumpSeen ? 1 : 0), 1);
            pumpSeen = true;
        }
    }
    EXPECT_TRUE(shellSeen);
    EXPECT_TRUE(pumpSeen);
    // Five frames of 0.06 s; the action's first step only starts its clock.
    EXPECT_GE(frames, 18);
    EXPECT_LE(frames, 20);
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolShotgunShell), 1);
}

TEST_F(PlayerTest, PelletsLeaveUpToFiveDegreesBelowTheAimAndRarelyAbove) {
    Player* p = SpawnPlayer();
    p->SetAim(20.0f);
    // Offsets are measured from the shot angle the player reports after aiming, not from the raw
    // 20 passed in.
    const float aim = p->GetShotAngle();
    std::map<int, int> offsets;
    const int shots = 1200;
    for (int shot = 0; shot < shots; ++shot) {
        // Firing through the field directly needs no shells and no finished animation, so 1200
        // shots can run back to back.
        field->FireShotgun();
        for (Bullet* pellet : field->Active<Bullet>(PlayLayer::kPoolBullet)) {
            // The pellet's flight angle in degrees comes from its velocity; the offset must be a
            // whole number of degrees to within 1e-3, because the spread is drawn in whole
            // degrees.
            const float degrees = std::atan2(pellet->GetVelocityY(), pellet->GetVelocityX()) * 180.0f / 3.14159265f;
            const float offset = degrees - aim;
            EXPECT_NEAR(offset, std::round(offset), 1e-3);
            ++offsets[static_cast<int>(std::lround(offset))];
            // Recycling each shot's pellets and flash keeps the next Active list down to the new
            // five and keeps the pools from running dry.
            pellet->Recycle();
        }
        for (ShotgunFX* flash : field->Active<ShotgunFX>(PlayLayer::kPoolShotgunFX)) flash->Recycle();
    }
    int above = 0;
    int total = 0;
    for (const auto& [offset, count] : offsets) {
        EXPECT_GE(offset, -5);
        EXPECT_LE(offset, 5);
        total += count;
        if (offset > 0) above += count;
    }
    EXPECT_EQ(total, 5 * shots);
    // Below: each whole degree from 0 to 5 about equally often.
    for (int offset = -5; offset <= 0; ++offset) {
        // With 1200 shots the total is 6000, so each of the six offsets expects about 1000 and
        // must fall between 800 and 1200.
        EXPECT_GT(offsets[offset], total / 6 * 8 / 10) << offset;
        EXPECT_LT(offsets[offset], total / 6 * 12 / 10) << offset;
    }
    // Above: one pellet in fifty goes up by 0 to 5 degrees (5 of 6 of those
    // truly above), about 1 in 60.
    EXPECT_GT(above, total / 100);
    EXPECT_LT(above, total / 35);
}

TEST_F(PlayerTest, FiringWithNoShellsReloadsAndAFullGunOnlySaysSo) {
    Player* p = SpawnPlayer();
    p->SetShells(0);
    TakeSounds();
    p->Fire();
    // An empty gun turns Fire into a reload, and no pellet leaves.
    EXPECT_EQ(p->GetState(), Player::kStateReloading);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBullet), 0);
    StepUntil([&] { return p->GetState() != Player::kStateReloading; });
    // Twice the reload, once the pump (the generated art shares one picture
    // between the second and third body frames, so two may come together).
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(CountOf(sounds, "shotgun_reload"), 2);
    EXPECT_EQ(CountOf(sounds, "shotgun_pump"), 1);
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
    EXPECT_EQ(p->GetShells(), 3);

    // A reload asked for with all three shells loaded plays only the full sound and leaves the
    // player idle.
    p->Reload();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"shotgun_full"});
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
}

// The frames that cue a shot's and a reload's sounds are looked up once and
// held by the player: whatever it took of them is given back when it goes.
TEST_F(PlayerTest, TheCueFramesAreHeldOnlyWhileThePlayerLives) {
    // No player at all to begin with (the layer makes one of its own).
    field->SetPlayer(nullptr);
    // The frames are fetched before any player exists, so the counts read below are the baseline
    // without one.
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    std::vector<kite::SpriteFrame*> frames;
    for (const char* name : {"player_reload_body_01.psd", "player_reload_body_02.psd", "player_reload_body_03.psd",
                             "player_fire_body_02.psd", "player_fire_body_03.psd"}) {
        frames.push_back(cache->getSpriteFrameByName(name));
        ASSERT_NE(frames.back(), nullptr) << name;
    }
    // Draining the pool first carries out any pending releases, so the baseline does not include
    // references that are about to be dropped.
    kitetest::drainPool();
    std::vector<unsigned int> counts;
    for (kite::SpriteFrame* frame : frames) counts.push_back(frame->getReferenceCount());
    Player* p = SpawnPlayer();
    TakeSounds();
    // One shot and then one reload from an empty gun, so both sets of cue frames are used; the two
    // pumps and two reloads confirm it.
    p->Fire();
    StepUntil([&] { return p->GetState() == Player::kStateIdle; });
    p->SetShells(0);
    p->Fire();
    StepUntil([&] { return p->GetState() == Player::kStateIdle; });
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(CountOf(sounds, "shotgun_reload"), 2);
    EXPECT_EQ(CountOf(sounds, "shotgun_pump"), 2);

    // The player, the field and the fixture all let go of it before the pool is drained, so
    // nothing but the pool is left holding it.
    p->Deactivate();
    field->SetPlayer(nullptr);
    player = nullptr;
    kitetest::drainPool();  // the last reference: the player is gone
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i]->getReferenceCount(), counts[i]) << i;
}

TEST_F(PlayerTest, OnlyAnIdlePlayerFires) {
    Player* p = SpawnPlayer();
    p->SetGrenades(1);
    for (int state : {Player::kStateFiring, Player::kStateReloading, Player::kStateThrowing, Player::kStateDead}) {
        // Each busy state is forced, and the shells are reset to 2 each time, so a shot that
        // slipped through would show as pellets or as a lost shell.
        p->SetState(state, true);
        p->SetShells(2);
        p->Fire();
        EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBullet), 0) << state;
        EXPECT_EQ(p->GetShells(), 2) << state;
    }
}

TEST_F(PlayerTest, AGrenadeAskedDuringAReloadFollowsIt) {
    Player* p = SpawnPlayer();
    p->SetShells(1);
    p->SetGrenades(1);
    p->Reload();
    steps(3);
    TakeSounds();
    // Three steps into a one-shell reload, the throw is only queued: the state stays reloading and
    // the grenade is not yet spent.
    p->ThrowGrenade();
    EXPECT_TRUE(p->IsThrowQueued());
    EXPECT_EQ(p->GetState(), Player::kStateReloading);
    EXPECT_EQ(p->GetGrenades(), 1);

    // When the reload ends, the queued throw starts: the shells are full, the grenade is spent and
    // the queue is cleared, but the grenade object only appears later in the throw.
    StepUntil([&] { return p->GetState() == Player::kStateThrowing; });
    EXPECT_EQ(p->GetState(), Player::kStateThrowing);
    EXPECT_EQ(p->GetShells(), 3);
    EXPECT_EQ(p->GetGrenades(), 0);
    EXPECT_FALSE(p->IsThrowQueued());
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolGrenade), 0);

    StepUntil([&] { return p->GetState() == Player::kStateIdle; });
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(CountOf(sounds, "grenade_pin"), 1);
    EXPECT_EQ(CountOf(sounds, "grenade_throw"), 1);
    const auto pin = std::find(sounds.begin(), sounds.end(), "grenade_pin");
    const auto thrown = std::find(sounds.begin(), sounds.end(), "grenade_throw");
    // The iterators point into one vector, so comparing them shows that the pin sound came before
    // the throw sound.
    EXPECT_LT(pin, thrown);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolGrenade), 1);

    // None left: no throw.
    p->ThrowGrenade();
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
}

TEST_F(PlayerTest, PickupsRaiseTheCountsUpToTheirBounds) {
    Player* p = SpawnPlayer();
    // Kind 0 raises lives and max lives together up to 5; once the max is 5, a pickup at 3 lives
    // raises only the lives.
    p->PickUpItem(0);
    EXPECT_EQ(p->GetLives(), 4);
    EXPECT_EQ(p->GetMaxLives(), 4);
    p->PickUpItem(0);
    EXPECT_EQ(p->GetLives(), 5);
    EXPECT_EQ(p->GetMaxLives(), 5);
    p->PickUpItem(0);
    EXPECT_EQ(p->GetLives(), 5);
    EXPECT_EQ(p->GetMaxLives(), 5);
    p->SetLives(3);
    p->PickUpItem(0);
    EXPECT_EQ(p->GetLives(), 4);
    EXPECT_EQ(p->GetMaxLives(), 5);

    p->SetShells(0);
    // Kind 1 raises the max from 3 by one per pickup, so nine pickups hit the cap of 10 after
    // seven; at the cap, one more still fills the shells from 4 to 10.
    for (int i = 0; i < 9; ++i) p->PickUpItem(1);
    EXPECT_EQ(p->GetMaxShells(), 10);
    p->SetShells(4);
    p->PickUpItem(1);
    EXPECT_EQ(p->GetMaxShells(), 10);
    EXPECT_EQ(p->GetShells(), 10);

    // Kind 6 adds grenades up to 3, and kinds 2 to 5 change neither the grenades nor the lives.
    for (int i = 0; i < 5; ++i) p->PickUpItem(6);
    EXPECT_EQ(p->GetGrenades(), 3);
    for (int kind : {2, 3, 4, 5}) p->PickUpItem(kind);
    EXPECT_EQ(p->GetGrenades(), 3);
    EXPECT_EQ(p->GetLives(), 4);
}

TEST_F(PlayerTest, TheLastLifeBurstsThePlayerOnce) {
    Player* p = SpawnPlayer();
    TakeSounds();
    p->TakeDamage();
    EXPECT_EQ(p->GetLives(), 2);
    std::vector<std::string> sounds = TakeSounds();
    ASSERT_EQ(sounds.size(), 1u);
    // The grunt is one of two sounds, so either one passes.
    EXPECT_TRUE(sounds[0] == "player_grunt1" || sounds[0] == "player_grunt2");
    p->TakeDamage();
    TakeSounds();
    p->TakeDamage();
    EXPECT_EQ(p->GetLives(), 0);
    EXPECT_TRUE(p->IsDead());
    // The third hit empties the lives, bursts the player once, hides all four layers, plays one of
    // two explosions and throws 12, 11 and 8 pieces of blood.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolPlayerExplode), 1);
    for (kite::Node* node : {static_cast<kite::Node*>(p->GetLegs()), static_cast<kite::Node*>(p->GetBody()),
                             static_cast<kite::Node*>(p->GetLeftHand()), static_cast<kite::Node*>(p->GetRightHand())}) {
        EXPECT_FALSE(node->isVisible());
    }
    sounds = TakeSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0] == "explode_b1" || sounds[0] == "explode_b2");
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak), 12);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak2), 11);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 8);
    // Blood falls to the ground below the body, not above it.
    for (BloodDrop* drop : field->Active<BloodDrop>(PlayLayer::kPoolBloodDrop)) {
        EXPECT_LT(drop->GetGroundY(), p->GetPositionY());
    }

    // A dead player takes no more damage and its clock runs.
    p->TakeDamage();
    EXPECT_EQ(p->GetLives(), 0);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolPlayerExplode), 1);
    EXPECT_TRUE(TakeSounds().empty());
    steps(30);
    // 30 steps at 1/60 s each make 0.5 s on the death clock.
    EXPECT_NEAR(p->GetDeathTime(), 0.5f, 1e-3);
}

TEST_F(PlayerTest, TheLastShellRemindsEveryThreeSecondsUntilReloadOrDeath) {
    Player* p = SpawnPlayer();
    p->SetShells(1);
    p->Fire();
    StepUntil([&] { return p->GetState() == Player::kStateIdle; });
    // Started at 0.5 s by the frame that ended the shot, which counts too.
    EXPECT_NEAR(p->GetOutOfAmmoTimer(), 0.5f - 1.0f / 60.0f, 1e-5);
    TakeSounds();
    std::vector<int> reminders;
    for (int frame = 1; frame <= 400; ++frame) {
        step();
        if (CountOf(TakeSounds(), "noammo") > 0) reminders.push_back(frame);
    }
    ASSERT_EQ(reminders.size(), 3u);
    // The 0.5 - 1/60 ≈ 0.483 s left comes to about 29 frames; after that, each reminder follows 3
    // s, that is 180 frames, after the last.
    EXPECT_NEAR(reminders[0], 29, 1);
    EXPECT_NEAR(reminders[1] - reminders[0], 180, 1);
    EXPECT_NEAR(reminders[2] - reminders[1], 180, 1);

    // Dead, no more reminders (they would go on over the game-over screen).
    p->SetLives(1);
    p->TakeDamage();
    TakeSounds();
    steps(400);
    EXPECT_EQ(CountOf(TakeSounds(), "noammo"), 0);
}

TEST_F(PlayerTest, APauseInTheMiddleOfAShotKeepsItsShellAndPump) {
    Player* p = SpawnPlayer();
    p->Fire();
    // One step lets the shot begin before the pause; the sounds taken so far are thrown away so
    // that only later ones count.
    step();
    TakeSounds();
    // The pause page: objects stop and the figure's actions wait.
    manager->paused = true;
    p->SetPaused(true);
    // A full second of paused steps must neither end the shot nor reach the pump frame.
    steps(60);
    EXPECT_EQ(p->GetState(), Player::kStateFiring);
    EXPECT_FALSE(figure_animation::ShowsFrame(p->GetBody(), "player_fire_body_03.psd"));
    manager->paused = false;
    p->SetPaused(false);
    // After the resume, the shot finishes as usual: exactly one shell and one pump come out.
    StepUntil([&] { return p->GetState() == Player::kStateIdle; });
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolShotgunShell), 1);
    EXPECT_EQ(CountOf(TakeSounds(), "shotgun_pump"), 1);
}

TEST_F(PlayerTest, AGameOpeningWithAHintWaitsForTheResume) {
    field->tutorialOpening = true;
    Player* p = SpawnPlayer();
    // With a hint opening, the player has no state and its legs run nothing, and a Fire with
    // shells loaded sends out no pellet.
    EXPECT_EQ(p->GetState(), Player::kStateNone);
    EXPECT_EQ(p->GetLegs()->getNumberOfRunningActions(), 0);
    p->SetShells(2);
    p->Fire();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBullet), 0);
    // Unpausing is what starts it: the player goes idle and its legs start their one idle action.
    p->SetPaused(false);
    EXPECT_EQ(p->GetState(), Player::kStateIdle);
    EXPECT_EQ(p->GetLegs()->getNumberOfRunningActions(), 1);
}

} // namespace
