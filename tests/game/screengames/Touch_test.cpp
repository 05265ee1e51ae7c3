// Taps on the play screen, injected through the device's input queue:
// aiming and firing, reloading, grenades, the countdown, the hints.
#include "game/screen/ScreenTestSupport.h"

#include "2d/Sprite.h"
#include "play/Grenade.h"

using screentest::ScreenTest;

namespace {

// Fixture for tap tests: counts pooled objects, reads the gun's total angle, and gives the gun
// point.
class Touch : public ScreenTest {
public:
    int Active(int kind) const {
        int n = 0;
        // Counts the active objects of a pool by walking its linked list from the front until a
        // null next.
        for (auto* node = play->GetActiveObjects(kind).front; node != nullptr; node = node->next) ++n;
        return n;
    }
    // The gun's direction is the upper-arm angle plus the forearm angle.
    float Aim() const { return player()->GetUpperArmAngle() + player()->GetForearmAngle(); }
    // The gun point in design units.
    kite::Vec2 Gun() const { return player()->GetPosition() - kite::Vec2(0.0f, 25.0f * s); }
};

TEST_F(Touch, ATapLeftOfTheGunAimsByTheFormulaAndFires) {
    NewGame();
    // Left of the gun the tap's x is raised to the gun's: straight up or
    // down, which the player limits to 50 and -20 degrees.
    const struct {
        // Each row holds a label, whether the tap lands left of the gun, a tap height, and the
        // expected aim in degrees.
        const char* name;
        bool left;
        // A negative y stands for the gun's own height, which gives a level shot.
        float y;
        float aim;
    } rows[] = {{"level, to the right", false, -1.0f, 0.0f},
                {"above, left of the gun", true, 0.6f * H, 50.0f},
                {"below, left of the gun", true, 2.0f, -20.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuietField();
        player()->SetShells(3);
        Refresh(2);
        const kite::Vec2 gun = Gun();
        // Left taps land at x = 2, right taps at 0.8 of the width.
        TapDesign(row.left ? 2.0f : 0.8f * W, row.y < 0.0f ? gun.y : row.y, 1);
        EXPECT_NEAR(Aim(), row.aim, 0.2f) << "taps land on whole device points";
        // One shot puts five objects in the bullet pool.
        EXPECT_EQ(Active(PlayLayer::kPoolBullet), 5);
        // Three shells were set, so one shot leaves two.
        EXPECT_EQ(player()->GetShells(), 2);
        // Ninety frames pass before the next row sets up and fires again.
        Refresh(90);
    }
}

TEST_F(Touch, ATapOnThePlayerReloads) {
    NewGame();
    QuietField();
    // With a shell still loaded, the tap on the player starts a reload instead of firing.
    player()->SetShells(1);
    Refresh(2);
    const kite::Vec2 at = player()->GetPosition();
    TapDesign(at.x, at.y, 1);
    EXPECT_EQ(player()->GetState(), Player::kStateReloading);
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0);
}

TEST_F(Touch, AnEmptyGrenadeButtonSaysDisabled) {
    NewGame();
    QuietField();
    player()->SetGrenades(0);
    Refresh(2);
    const kite::Vec2 icon = play->GetGrenadeIcon()->getPosition();
    TapDesign(icon.x, icon.y, 1);
    // With no grenades, tapping the icon only plays the disabled sound and fires nothing.
    EXPECT_EQ(CountSound("disabled"), 1);
    EXPECT_EQ(player()->GetState(), Player::kStateIdle);
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0);

    player()->SetGrenades(1);
    TapDesign(icon.x, icon.y, 1);
    EXPECT_EQ(player()->GetState(), Player::kStateThrowing);
    // The throw makes no second disabled sound.
    EXPECT_EQ(CountSound("disabled"), 1);
}

TEST_F(Touch, AGrenadeTappedInItsFirstFlightPaysFiftyAndTwentyFivePerKill) {
    NewGame();
    QuietField();
    Grenade* grenade = play->SpawnGrenade(3);
    Refresh(8);
    // Checks that the grenade is still in its first flight after eight frames, before it has
    // bounced.
    ASSERT_EQ(grenade->GetBounceCount(), 0);
    Zombie* z = Walker(3, grenade->GetPositionX() + 20.0f * s);
    z->SetHitPoints(1.0f);
    // Placed 20 units to the right at the grenade's height with one hit point, so the blast kills
    // it.
    z->SetPositionY(grenade->GetPositionY());
    const int score = play->GetScore();
    const int kills = play->GetCounter(PlayLayer::kKills);
    const kite::Vec2 at = grenade->GetPosition();
    TapDesign(at.x, at.y, 1);
    Refresh(3);
    EXPECT_TRUE(z->IsDying());
    const int killed = play->GetCounter(PlayLayer::kKills) - kills;
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(play->GetScore() - score, 50 + 25 + 10) << "the tap, the blast's kill, the kill itself";
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0) << "the tap fired nothing";
}

TEST_F(Touch, DuringTheCountdownTapsTurnTheGunButNeverFire) {
    NewGame();
    QuietField();
    while (!player()->IsDead()) player()->TakeDamage();
    Refresh(200);
    ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
    // The earned life starts the countdown that this test taps through.
    play->ContinueWithEarnedLife();
    ASSERT_TRUE(play->IsCountdownActive());
    const kite::Vec2 gun = Gun();
    TapDesign(0.7f * W, gun.y + 100.0f, 1);
    // A tap above and to the right of the gun turns it upward by more than a degree.
    EXPECT_GT(Aim(), 1.0f);
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0);
}

TEST_F(Touch, TheFirstGameShowsBothHintsUntilATapAfterThreeFrames) {
    // In the first game the hints are up, the game is paused and the player waits in kStateNone.
    NewGame(0, false);
    EXPECT_TRUE(play->IsMovementHintShowing());
    EXPECT_TRUE(play->IsGamePaused());
    for (int i = 0; i < PlayLayer::kHintSprites; ++i) EXPECT_TRUE(play->GetHintSprite(i)->isVisible());
    EXPECT_TRUE(play->GetDimBackground()->isVisible());
    EXPECT_EQ(player()->GetState(), Player::kStateNone) << "the player waits for the hint";
    const int zombies = play->CountLiveZombies();

    // Too early: the guard is still up.
    TapDesign(0.5f * W, 0.5f * H, 1);
    EXPECT_TRUE(play->IsMovementHintShowing());
    Refresh(3);
    // Three paused frames leave the zombie count unchanged.
    EXPECT_EQ(play->CountLiveZombies(), zombies) << "the world stands still";
    // After three frames the same tap closes the hints, unpauses the game and marks both tutorials
    // done.
    TapDesign(0.5f * W, 0.5f * H, 1);
    EXPECT_FALSE(play->IsMovementHintShowing());
    EXPECT_FALSE(play->IsGamePaused());
    EXPECT_TRUE(manager->GetTutorialDone());
    EXPECT_TRUE(manager->GetTutorialGrenadeDone());
    for (int i = 0; i < PlayLayer::kHintSprites; ++i) EXPECT_FALSE(play->GetHintSprite(i)->isVisible());
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0) << "the closing tap fires nothing";
    Refresh();
    // One more frame takes the player from kStateNone to idle.
    EXPECT_EQ(player()->GetState(), Player::kStateIdle);

    // The next game shows none.
    play->StartNewGame();
    EXPECT_FALSE(play->IsMovementHintShowing());
    EXPECT_FALSE(play->IsGrenadeHintShowing());
}

TEST_F(Touch, ThePauseButtonOpensThePauseMenuAndTheBackgroundDoesToo) {
    NewGame();
    QuietField();
    const kite::Vec2 at = play->GetPauseButton()->getPosition();
    TapDesign(at.x, at.y, 1);
    EXPECT_EQ(play->GetOpenPage(), PlayLayer::kPausePage);
    EXPECT_EQ(Active(PlayLayer::kPoolBullet), 0);
    // Closing the page and unpausing first means the page seen after Background is opened by the
    // background alone.
    play->HidePage();
    play->SetPaused(false);

    Background();
    EXPECT_EQ(play->GetOpenPage(), PlayLayer::kPausePage);
    // Brings the program back to the foreground after the pause page check.
    Foreground();
}

} // namespace
