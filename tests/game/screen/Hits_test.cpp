// Collisions: what a pellet's path strikes, the shot's bookkeeping, items,
// critical kills and the zombies that reach the player.
#include "ScreenTestSupport.h"

#include <functional>

using screentest::ScreenTest;

namespace {

// Each test starts in a new game with QuietField applied, so the checks see the field as
// QuietField leaves it plus what the test places; a fatal failure in the base setup skips both
// steps.
class Hits : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        NewGame();
        QuietField();
    }
    // A horizontal path at height y from x0 to x1.
    Bullet* Across(float y, float x0 = 150.0f, float x1 = 0.0f, int shot = 0) {
        // An x1 of 0 stands for 95% of the screen's width (950 when W is 1000), so a path can
        // never be asked to end at x 0; paths run from x0 rightwards.
        if (x1 == 0.0f) x1 = 0.95f * W;
        return Pellet(kite::Vec2(x0, y), kite::Vec2(x1, y), shot);
    }
    // Counts a zombie as struck when it lost any hit points or is dying, so a damaging hit and a
    // killing hit both pass.
    static bool Hurt(Zombie* z) { return z->GetHitPoints() < z->GetMaxHitPoints() || z->IsDying(); }
};

TEST_F(Hits, WhatAPelletStrikes) {
    // struckZombie is an index into the vector that build fills, in push order; -1 expects every
    // zombie there unhurt.
    struct Case {
        const char* name;
        // Builds the scene; returns the pellet's height.
        std::function<float(Hits&, std::vector<Zombie*>&, ZombieHead*&, Item*&)> build;
        int struckZombie;  // index into the zombies, -1 none
        bool headStruck;
        bool itemPicked;
    };
    const std::vector<Case> cases = {
        {"the first zombie met, two standing well apart",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*&, Item*&) {
             // The path starts at x 150 and runs right, so the walker at 0.45W (index 1) is met
             // before the one at 0.7W (index 0).
             z.push_back(t.Walker(5, 0.7f * t.W));
             z.push_back(t.Walker(5, 0.45f * t.W));
             return z[0]->GetPositionY();
         },
         1, false, false},
        {"the lower lane within a tenth of a zombie's width",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*&, Item*&) {
             z.push_back(t.Walker(5, 0.5f * t.W));
             // Lanes 5 and 3 stand 2 units apart and the pellet flies midway between their
             // heights; index 1, the lane-3 walker, is the one expected struck.
             z.push_back(t.Walker(3, 0.5f * t.W + 2.0f));
             return 0.5f * (z[0]->GetPositionY() + z[1]->GetPositionY());
         },
         1, false, false},
        {"a head over a zombie of its lane",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*& h, Item*&) {
             z.push_back(t.Walker(5, 0.5f * t.W));
             // The head shares lane 5 and the walker's position; the expectations say the head
             // takes the pellet and the walker stays unhurt.
             h = t.play->SpawnZombieHead(kite::Vec2(0, 1), 0, 5, 0.5f * t.W, z[0]->GetPositionY(), 0);
             return z[0]->GetPositionY();
         },
         -1, true, false},
        {"a zombie of a nearer lane before a head",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*& h, Item*&) {
             z.push_back(t.Walker(2, 0.5f * t.W));
             // Here the walker is in lane 2 and the head in lane 6; the walker (index 0) takes the
             // pellet and the head keeps its points.
             h = t.play->SpawnZombieHead(kite::Vec2(0, 1), 0, 6, 0.5f * t.W, z[0]->GetPositionY(), 0);
             return z[0]->GetPositionY();
         },
         0, false, false},
        {"an item behind a zombie stays",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*&, Item*& i) {
             z.push_back(t.Walker(5, 0.4f * t.W));
             i = t.play->SpawnItem(Item::kBonusPoints10);
             i->SetPosition(0.7f * t.W, z[0]->GetPositionY());
             return z[0]->GetPositionY();
         },
         0, false, false},
        {"an item alone is picked",
         [](Hits& t, std::vector<Zombie*>&, ZombieHead*&, Item*& i) {
             i = t.play->SpawnItem(Item::kBonusPoints10);
             i->SetPosition(0.7f * t.W, 300.0f);
             return 300.0f;
         },
         -1, false, true},
        {"a walker behind the pellet's tip is not struck",
         [](Hits& t, std::vector<Zombie*>& z, ZombieHead*&, Item*&) {
             // The walker stands at 0.97W, past the path's default end at 0.95W.
             z.push_back(t.Walker(5, 0.97f * t.W));
             return z[0]->GetPositionY();
         },
         -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QuietField runs again before each case, and the shots are cleared after it, so no case
        // starts with another's open shot.
        QuietField();
        std::vector<Zombie*> zombies;
        ZombieHead* head = nullptr;
        Item* item = nullptr;
        const float y = c.build(*this, zombies, head, item);
        // The head's points are read before the collision check so a strike shows as a drop; 0
        // when the case has no head.
        const float headPoints = head != nullptr ? head->GetHitPoints() : 0.0f;
        Bullet* pellet = Across(y);
        play->CheckCollision();
        for (size_t i = 0; i < zombies.size(); ++i) {
            EXPECT_EQ(Hurt(zombies[i]), static_cast<int>(i) == c.struckZombie) << "zombie " << i;
        }
        if (head != nullptr) {
            EXPECT_EQ(head->GetHitPoints() < headPoints, c.headStruck);
        }
        if (item != nullptr) {
            EXPECT_EQ(item->IsPicked(), c.itemPicked);
        }
        // A pellet is expected spent exactly when it struck a zombie or a head or picked an item;
        // otherwise it flies on and its shot stays open.
        const bool struck = c.struckZombie >= 0 || c.headStruck || c.itemPicked;
        EXPECT_EQ(pellet->IsKilled(), struck);
        EXPECT_EQ(play->GetShots().GetOpenCount(), struck ? 0 : 1) << "a spent pellet closes its shot";
        play->GetShots().Clear();
    }
}

TEST_F(Hits, ALifeItemAtFullLivesPaysFifteenAndStillHeals) {
    player()->SetMaxLives(3);
    player()->SetLives(3);
    Item* item = play->SpawnItem(Item::kLife);
    item->SetPosition(0.6f * W, 300.0f);
    const int score = play->GetScore();
    Across(300.0f);
    play->CheckCollision();
    EXPECT_TRUE(item->IsPicked());
    // At full lives the pickup pays 15 points, one pickup sound plays, and the most lives held
    // does not drop below 3.
    EXPECT_EQ(play->GetScore(), score + 15);
    EXPECT_EQ(CountSound("item_pickup"), 1);
    EXPECT_GE(player()->GetMaxLives(), 3);
}

TEST_F(Hits, AKillNearThePlayerIsCritical) {
    // 60 scaled units ahead of the player is near enough for a critical kill; with one hit point
    // the first pellet kills.
    Zombie* near = Walker(5, player()->GetPositionX() + 60.0f * s);
    near->SetHitPoints(1.0f);
    const int total = manager->GetTotalCriticalKills();
    Across(near->GetPositionY(), player()->GetPositionX());
    play->CheckCollision();
    ASSERT_TRUE(near->IsDying());
    EXPECT_EQ(play->CountMessage("CRITICAL KILL +10"), 1);
    EXPECT_EQ(play->GetCounter(PlayLayer::kCriticalKills), 1);
    EXPECT_EQ(manager->GetTotalCriticalKills(), total + 1);

    // Further away it is an ordinary kill; a dying zombie is passed through.
    Zombie* far = Walker(5, 0.6f * W);
    far->SetHitPoints(1.0f);
    Across(far->GetPositionY(), player()->GetPositionX());
    play->CheckCollision();
    EXPECT_TRUE(far->IsDying());
    EXPECT_EQ(play->CountMessage("CRITICAL KILL +10"), 1);
    EXPECT_EQ(play->GetCounter(PlayLayer::kCriticalKills), 1);
}

TEST_F(Hits, TheReachLineCostsOneLifeOnce) {
    player()->SetLives(3);
    // A tenth of the player's width ahead is inside the reach line; the second check costs nothing
    // because the walker is already dying.
    Zombie* z = Walker(5, player()->GetPositionX() + 0.1f * player()->GetScaledWidth());
    play->CheckCollision();
    EXPECT_EQ(player()->GetLives(), 2);
    EXPECT_TRUE(z->IsDying());
    play->CheckCollision();
    EXPECT_EQ(player()->GetLives(), 2);
}

TEST_F(Hits, TwoShotsInFlightEachPayTheirOwnDoubleKill) {
    std::vector<Zombie*> zombies;
    for (int i = 0; i < 4; ++i) {
        // Lanes 1, 3, 5 and 7 at 0.4W, 0.52W, 0.64W and 0.76W, each one hit from dying.
        zombies.push_back(Walker(1 + 2 * i, (0.4f + 0.12f * i) * W));
        zombies.back()->SetHitPoints(1.0f);
    }
    const int first = play->GetShots().Open();
    const int second = play->GetShots().Open();
    std::vector<Bullet*> misses;
    // Each shot: two pellets that kill, three that fly on.
    for (int shot : {first, second}) {
        // Misses fly at H - 4, over every lane, ending at 0.5W, and keep both shots open.
        for (int i = 0; i < 3; ++i) misses.push_back(Across(H - 4.0f, 150.0f, 0.5f * W, shot));
    }
    // Each killing pellet ends 5 units past its zombie, so it reaches only that one: the first
    // shot kills zombies 0 and 2, the second 1 and 3.
    Across(zombies[0]->GetPositionY(), 150.0f, zombies[0]->GetPositionX() + 5.0f, first);
    Across(zombies[1]->GetPositionY(), 150.0f, zombies[1]->GetPositionX() + 5.0f, second);
    Across(zombies[2]->GetPositionY(), 150.0f, zombies[2]->GetPositionX() + 5.0f, first);
    Across(zombies[3]->GetPositionY(), 150.0f, zombies[3]->GetPositionX() + 5.0f, second);
    play->CheckCollision();
    for (Zombie* z : zombies) EXPECT_TRUE(z->IsDying());
    EXPECT_EQ(play->CountMessage("DOUBLE KILL +50"), 0) << "no shot is over yet";
    // Resolving the six misses ends both shots, and each pays its own double kill.
    for (Bullet* b : misses) play->ResolvePellet(b);
    EXPECT_EQ(play->CountMessage("DOUBLE KILL +50"), 2);
    EXPECT_EQ(manager->GetTotalMultiKills(), 2);
    EXPECT_EQ(play->GetShots().GetOpenCount(), 0);
}

TEST_F(Hits, AShotThatStrikesAHeadAndAnItemStillCloses) {
    ZombieHead* head = play->SpawnZombieHead(kite::Vec2(0, 1), 0, 5, 0.5f * W, 400.0f, 0);
    Item* item = play->SpawnItem(Item::kBonusPoints25);
    item->SetPosition(0.6f * W, 250.0f);
    const int shot = play->GetShots().Open();
    std::vector<Bullet*> misses;
    for (int i = 0; i < 3; ++i) misses.push_back(Across(H - 4.0f, 150.0f, 0.4f * W, shot));
    // Of the shot's five pellets, these two strike the head at 400 and the item at 250; the three
    // misses stay in flight until resolved.
    Across(400.0f, 150.0f, 0.7f * W, shot);
    Across(250.0f, 150.0f, 0.7f * W, shot);
    play->CheckCollision();
    EXPECT_LT(head->GetHitPoints(), head->GetMaxHitPoints());
    EXPECT_TRUE(item->IsPicked());
    EXPECT_EQ(play->GetShots().GetPelletsInFlight(shot), 3);
    for (Bullet* b : misses) play->ResolvePellet(b);
    EXPECT_EQ(play->GetShots().GetOpenCount(), 0);
}

} // namespace
