// WavePlan: what one wave of the play screen sends onto the field, drawn
// whole from the wave number when the wave starts (PlayLayer::StartWave) and
// run down by the spawner's tick. Counters only fall; timers are re-armed
// from their intervals. Plain values owned by the play layer.
#pragma once

// One kind of spawn: how many are still to come, the seconds to the next
// attempt, and the range each new timer is drawn from.
struct SpawnChannel {
    int left = 0;
    float timer = 0.0f;
    float intervalMin = 0.0f;
    float intervalMax = 0.0f;
};

// Extra spawns following one another closely: the per-spawn chance (in
// percent) to start a burst, how many bursts may still start, the spawns of
// started bursts still due, and the timer between them.
struct SpawnBurst {
    int chance = 0;
    int left = 0;
    int pending = 0;
    float timer = 0.0f;
    float intervalMin = 0.0f;
    float intervalMax = 0.0f;
    int sizeMin = 0;
    int sizeMax = 0;
};

struct WavePlan {
    int maxAlive = 0;
    int walkerAttempts = 0;
    SpawnChannel walkers;
    int speedLevelMin = 0;
    int speedLevelMax = 0;
    SpawnBurst walkerBurst;
    int fastLookChance = 0;
    int fastLooksLeft = 0;
    int slowLookChance = 0;
    int slowLooksLeft = 0;
    int skipChance = 0;
    int skipsLeft = 0;
    int runnerChance = 0;
    int runnersLeft = 0;
    int runnerBoostMin = 0;
    int runnerBoostMax = 0;
    int chargeChance = 0;
    int chargesLeft = 0;
    int chargeLevelsMin = 0;
    int chargeLevelsMax = 0;
    int chargeXMin = 0;
    int chargeXMax = 0;
    int fallerChance = 0;
    int fallersLeft = 0;
    SpawnChannel thrown;
    SpawnBurst thrownBurst;
    int lowArcChance = 0;
    int lowArcLeft = 0;
    SpawnChannel bombies;
    SpawnBurst bombieBurst;
    SpawnChannel risers;
    SpawnChannel supplyItems;
    int lifeChance = 0;
    SpawnChannel pointItems;
    SpawnChannel grenadeItems;
};
