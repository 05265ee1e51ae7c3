// The shot ledger: a shot closes with its last pellet and its own kills,
// whatever newer shots were fired meanwhile.
#include <gtest/gtest.h>

#include "play/ShotLedger.h"

namespace {

TEST(ShotLedger, EachShotClosesWithItsOwnLastPellet) {
    ShotLedger ledger;
    const int first = ledger.Open();
    for (int i = 0; i < 5; ++i) ledger.AddPellet(first);
    ledger.AddKill(first);
    const int second = ledger.Open();
    EXPECT_NE(second, first);
    EXPECT_NE(first, ShotLedger::kNoShot);
    for (int i = 0; i < 5; ++i) ledger.AddPellet(second);

    int kills = -1;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ledger.ResolvePellet(first, &kills));
    // The newer shot's pellets do not count against the older one.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ledger.ResolvePellet(second, &kills));
    EXPECT_EQ(kills, -1);
    ledger.AddKill(second);
    ledger.AddKill(second);
    EXPECT_TRUE(ledger.ResolvePellet(first, &kills));
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(ledger.ResolvePellet(second, &kills));
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(ledger.GetOpenCount(), 0);
}

TEST(ShotLedger, UnknownAndClosedShotsAreIgnored) {
    ShotLedger ledger;
    int kills = -1;
    EXPECT_FALSE(ledger.ResolvePellet(ShotLedger::kNoShot, &kills));
    const int shot = ledger.Open();
    ledger.AddPellet(shot);
    EXPECT_TRUE(ledger.ResolvePellet(shot, &kills));
    EXPECT_EQ(kills, 0);
    // A pellet of a closed shot (or a kill) changes nothing.
    ledger.AddKill(shot);
    EXPECT_FALSE(ledger.ResolvePellet(shot, &kills));
    EXPECT_EQ(ledger.GetKills(shot), 0);
    // A shot whose pellets were never counted closes at its first pellet.
    const int uncounted = ledger.Open();
    EXPECT_TRUE(ledger.ResolvePellet(uncounted, &kills));
    ledger.Clear();
    EXPECT_EQ(ledger.GetOpenCount(), 0);
}

} // namespace
