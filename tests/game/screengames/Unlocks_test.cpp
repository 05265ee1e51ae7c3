// Stage unlocks paid by throwing kills, and head-bowling kills: which kills
// give them, their texts, points, sounds and counters.
#include "game/screen/ScreenTestSupport.h"

#include <algorithm>

#include "play/ZombieRules.h"

using screentest::ScreenTest;

namespace {

class Unlocks : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        NewGame();
        QuietField();
    }
    // The big messages shown since the journal had `from` entries.
    std::vector<std::string> MessagesSince(size_t from) const {
        return std::vector<std::string>(play->messages.begin() + static_cast<long>(from), play->messages.end());
    }
    static bool StageFlagOnDisk(const kite::ValueMap& disk, int stage) {
        auto it = disk.find("StageUnlocked" + std::to_string(stage - 1));
        return it != disk.end() && it->second.asBool();
    }
};

TEST_F(Unlocks, ThrowingKillsUnlockStagesTwoAndThree) {
    struct Row {
        const char* name;
        int throwingKills;  // before the kill
        bool stage2Open, stage3Open;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"the 249th", 248, false, false, {}},
        {"the 250th", 249, false, false, {"STAGE No.2 UNLOCKED!"}},
        {"the 251st, stage 2 open", 250, true, false, {}},
        {"the 500th, stage 2 open", 499, true, false, {"STAGE No.3 UNLOCKED!"}},
        {"the 601st, both locked", 600, false, false, {"STAGE No.2 UNLOCKED!", "STAGE No.3 UNLOCKED!"}},
        {"both open", 700, true, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->ResetCoveredProgress();
        ASSERT_FALSE(manager->IsStageUnlocked(2));
        ASSERT_FALSE(manager->IsStageUnlocked(3));
        manager->SetStatistic(GameProgress::kTotalThrowingKills, row.throwingKills);
        if (row.stage2Open) manager->UnlockStage(2);
        if (row.stage3Open) manager->UnlockStage(3);
        const size_t shown = play->messages.size();
        const int sounds = CountSound("achievement_unlocked");
        const int counted = play->GetCounter(PlayLayer::kThrowingKills);
        const int kills = play->GetCounter(PlayLayer::kKills);
        const int score = play->GetScore();

        // A zombie shot down while it flies through the air.
        Zombie* z = play->SpawnThrownZombie(0, false);
        ASSERT_FALSE(z->IsOnGround());
        z->TakeDamage(z->GetPosition(), 0, 1.0f);
        ASSERT_TRUE(z->IsDying());

        EXPECT_EQ(manager->GetTotalThrowingKills(), row.throwingKills + 1);
        EXPECT_EQ(play->GetCounter(PlayLayer::kThrowingKills), counted + 1);
        EXPECT_EQ(play->GetCounter(PlayLayer::kKills), kills + 1);
        EXPECT_EQ(play->GetScore(), score + 10) << "an unlock pays no points";
        EXPECT_EQ(MessagesSince(shown), row.messages);
        EXPECT_EQ(CountSound("achievement_unlocked") - sounds, static_cast<int>(row.messages.size()));
        const bool open2 = row.stage2Open || row.throwingKills + 1 >= 250;
        const bool open3 = row.stage3Open || row.throwingKills + 1 >= 500;
        EXPECT_EQ(manager->IsStageUnlocked(2), open2);
        EXPECT_EQ(manager->IsStageUnlocked(3), open3);
        if (!row.messages.empty()) {
            EXPECT_EQ(play->GetBigMessageText(), row.messages.back());
            // Written through at once.
            const kite::ValueMap disk = StoreOnDisk();
            EXPECT_EQ(StageFlagOnDisk(disk, 2), open2);
            EXPECT_EQ(StageFlagOnDisk(disk, 3), open3);
        }
        QuietField();
    }
}

TEST_F(Unlocks, HeadBowlingKills) {
    // A head of `lane` at x, launched along `direction` from `height` (times
    // the field scale) above its ground line.
    auto head = [this](int lane, float x, float height, kite::Vec2 direction) {
        const float groundY = zombie_rules::PartsLaneY(lane, s);
        return play->SpawnZombieHead(direction.getNormalized(), 0, lane, x, groundY + height * s, 0.0f);
    };
    auto burstByPellet = [](ZombieHead* h) {
        ASSERT_FALSE(h->IsInactive());
        h->SetHitPoints(5.0f);
        h->Hit(h->GetPosition());
        ASSERT_TRUE(h->HasExploded());
    };
    // What a burst is checked against.
    struct Before {
        size_t messages;
        int total, counted, score;
    };
    auto before = [this] {
        return Before{play->messages.size(), manager->GetTotalHeadBowlingKills(),
                      play->GetCounter(PlayLayer::kHeadBowlingKills), play->GetScore()};
    };
    // The head kill's 20 and the burst's 5, then the bonuses: a real juggle
    // for a head that never touched the ground, the bowling bonus last.
    auto expectBurst = [this](const char* name, const Before& b, bool bowling, bool realJuggle) {
        SCOPED_TRACE(name);
        const std::vector<std::string> shown = MessagesSince(b.messages);
        EXPECT_EQ(manager->GetTotalHeadBowlingKills(), b.total + (bowling ? 1 : 0));
        EXPECT_EQ(play->GetCounter(PlayLayer::kHeadBowlingKills), b.counted + (bowling ? 1 : 0));
        if (!bowling) {
            EXPECT_EQ(std::count(shown.begin(), shown.end(), "HEAD BOWLING KILL +50"), 0);
            return;
        }
        std::vector<std::string> expected;
        int score = b.score + 20 + 5;
        if (realJuggle) {
            expected.push_back("REAL JUGGLE KILL +1000");
            score += 1000;
        }
        expected.push_back("HEAD BOWLING KILL +50");
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(play->GetScore(), score + 50);
        EXPECT_EQ(play->GetBigMessageText(), "HEAD BOWLING KILL +50");
    };

    Before b = before();
    burstByPellet(head(5, 0.5f * W, 120.0f, kite::Vec2(0.2f, 1.0f)));
    expectBurst("burst by a pellet in its first second of flight", b, true, true);

    // The rest thrown together: one still flying after a second, three that
    // land and roll.
    ZombieHead* high = head(5, 0.5f * W, 0.8f * H / s, kite::Vec2(0.1f, 1.0f));
    // (Thrown leftwards from the right, so that the pellets' pushes to the
    // right keep them on the field.)
    ZombieHead* roller = head(3, 0.5f * W, 10.0f, kite::Vec2(-0.2f, 1.0f));
    ZombieHead* quick = head(6, 0.8f * W, 10.0f, kite::Vec2(-0.2f, 1.0f));
    ZombieHead* slow = head(8, 0.8f * W, 10.0f, kite::Vec2(-0.2f, 1.0f));
    Refresh(66);
    ASSERT_TRUE(high->IsInFlight());
    b = before();
    burstByPellet(high);
    expectBurst("burst by a pellet in flight after its first second", b, false, false);

    for (int i = 0; i < 600 && (roller->IsInFlight() || quick->IsInFlight() || slow->IsInFlight()); ++i) Refresh();
    ASSERT_FALSE(roller->IsInFlight() || quick->IsInFlight() || slow->IsInFlight());
    b = before();
    burstByPellet(roller);
    expectBurst("burst by a pellet while it rolls", b, true, false);

    // Both fuses lit at once. One head is hit again every tenth of a
    // second and bursts by its fuse within half a second of a hit; the
    // other is hit three times at the start only and bursts later.
    for (ZombieHead* h : {quick, slow}) {
        ASSERT_FALSE(h->IsInactive());
        h->SetHitPoints(0.6f * h->GetMaxHitPoints());
        h->Hit(h->GetPosition());
        ASSERT_TRUE(h->IsFuseLit());
    }
    slow->Hit(slow->GetPosition());
    slow->Hit(slow->GetPosition());
    b = before();
    for (int i = 1; i < 600 && !slow->HasExploded(); ++i) {
        ASSERT_FALSE(slow->IsInactive()) << "the slow head left the field";
        if (!quick->HasExploded() && i % 6 == 0) {
            ASSERT_FALSE(quick->IsInactive()) << "the quick head left the field";
            quick->Hit(quick->GetPosition());
        }
        const bool quickBefore = quick->HasExploded();
        Refresh();
        ASSERT_FALSE(quick->HasExploded() && slow->HasExploded() && !quickBefore) << "both burst on one frame";
        if (quick->HasExploded() && !quickBefore) {
            EXPECT_GT(quick->GetHitPoints(), 0.0f) << "the fuse burst it, not a hit";
            expectBurst("its fuse bursts it within half a second of a hit", b, true, false);
            b = before();
        }
    }
    ASSERT_TRUE(quick->HasExploded());
    ASSERT_TRUE(slow->HasExploded());
    expectBurst("its fuse bursts it long after its last hit", b, false, false);

    // The game's count is saved with the game at the next wave start.
    play->StartWave(play->GetWave() + 1);
    const kite::ValueMap disk = StoreOnDisk();
    EXPECT_EQ(IntOf(disk, "SavegameHeadBowlingKills"), 3);
    EXPECT_EQ(IntOf(disk, "TotalHeadBowlingKills"), manager->GetTotalHeadBowlingKills());
}

} // namespace
