#include "shell/GameProgress.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "platform/UserDefault.h"
#include "play/Player.h" // the most lives, shells and grenades
#include "shell/GameCheck.h"
#include "shell/SaveDigest.h"

namespace {

// Store keys of the statistics and of the interrupted game, in enum order.
const char* const kStatisticKeys[GameProgress::kStatisticCount] = {
    "TotalKills",
    "TotalHeadshotKills",
    "TotalBodyshotKills",
    "TotalLegshotKills",
    "TotalThrowingKills",
    "TotalFallingKills",
    "TotalBombieKills",
    "TotalRisingHeadKills",
    "TotalHeadKills",
    "TotalMultiKills",
    "TotalChainKills",
    "TotalCriticalKills",
    "TotalHeadJuggleKills",
    "TotalHeadBowlingKills",
    "TotalBackKills",
    "UnlockMusicFallingKills",
    "UnlockMusicBombieKills",
};

const char* const kSavegameKeys[GameProgress::kSavegameValueCount] = {
    "SavegameWave",
    "SavegameScore",
    "SavegameStage",
    "SavegameLives",
    "SavegameMaxLives",
    "SavegameBullets",
    "SavegameMaxBullets",
    "SavegameGrenades",
    "SavegameMaxGrenades",
    "SavegameKills",
    "SavegameHeadshotKills",
    "SavegameBodyshotKills",
    "SavegameLegshotKills",
    "SavegameThrowingKills",
    "SavegameFallingKills",
    "SavegameBombieKills",
    "SavegameCriticalKills",
    "SavegameHeadJuggleKills",
    "SavegameHeadBowlingKills",
    "SavegameFallingKillsInRow",
};

constexpr int kSaveVersion = 100;
// The flag counts every save covers and stores beside its digest.
constexpr int kSavedStageCount = GameProgress::kStageCount;
constexpr int kSavedTrackCount = GameProgress::kMusicTrackCount;
// Stages of the interrupted game are 0 to 2.
constexpr int kLastSavegameStage = 2;

struct IndexedKey {
    char text[32];
    IndexedKey(const char* format, int index) { std::snprintf(text, sizeof text, format, index); }
};

// The fields by reference, so one visitor serves reading (non-const) and
// writing (const).
template <typename B, typename I>
struct ProgressFields {
    B (&stageUnlocked)[GameProgress::kStageCount];
    B (&musicTrackUnlocked)[GameProgress::kMusicTrackCount];
    I& bestScore;
    I& bestWavesSurvived;
    I (&statistics)[GameProgress::kStatisticCount];
    I (&savegame)[GameProgress::kSavegameValueCount];
    B& savegameNewHighscoreMsgDone;
    I& interstitialAdWaves;
};

// The keys from the stage flags to the interstitial ad waves, in the order
// both the load and the save go through them; `visit` gets each key with the
// value it belongs to.
template <typename Progress, typename Visitor>
void visitCommonValues(Progress& p, Visitor&& visit) {
    for (int i = 0; i < GameProgress::kStageCount; ++i) {
        visit(IndexedKey("StageUnlocked%i", i).text, p.stageUnlocked[i]);
    }
    for (int i = 0; i < GameProgress::kMusicTrackCount; ++i) {
        visit(IndexedKey("MusicUnlocked%i", i).text, p.musicTrackUnlocked[i]);
    }
    visit("BestScore", p.bestScore);
    visit("BestWavesSurvived", p.bestWavesSurvived);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) visit(kStatisticKeys[i], p.statistics[i]);
    for (int i = 0; i < GameProgress::kSavegameValueCount; ++i) visit(kSavegameKeys[i], p.savegame[i]);
    visit("SavegameNewHighscoreMsgDone", p.savegameNewHighscoreMsgDone);
    visit("InterstitialAdWaves", p.interstitialAdWaves);
}

} // namespace

// ---- unlocks ----

void GameProgress::UnlockStage(int stage) {
    if (stage >= 1 && stage <= kStageCount) m_stageUnlocked[stage - 1] = true;
}

bool GameProgress::IsStageUnlocked(int stage) const {
    return stage >= 1 && stage <= kStageCount && m_stageUnlocked[stage - 1];
}

void GameProgress::UnlockMusicTrack(int track) {
    if (track >= 1 && track <= kMusicTrackCount) m_musicTrackUnlocked[track - 1] = true;
}

bool GameProgress::IsMusicTrackUnlocked(int track) const {
    return track >= 1 && track <= kMusicTrackCount && m_musicTrackUnlocked[track - 1];
}

int GameProgress::GetUnlockedMusicTrackCount() const {
    int count = 0;
    for (bool unlocked : m_musicTrackUnlocked) count += unlocked ? 1 : 0;
    return count;
}

int GameProgress::GetUnlockedMusicTrack(int k) const {
    if (k < 1) return 0;
    for (int track = 1; track <= kMusicTrackCount; ++track) {
        if (m_musicTrackUnlocked[track - 1] && --k == 0) return track;
    }
    return 0;
}

int GameProgress::DrawGameMusicTrack() {
    const int requested = m_nextMusicTrack;
    if (requested != 0) {
        if (IsMusicTrackUnlocked(requested)) return requested;
        m_nextMusicTrack = 0;
    }
    const int unlocked = GetUnlockedMusicTrackCount();
    // Nothing to draw from (nothing loaded yet): no track, and no division by 0.
    if (unlocked == 0) return 0;
    if (unlocked < 2) return GetUnlockedMusicTrack(std::rand() % unlocked + 1);
    int track = 0;
    do {
        track = GetUnlockedMusicTrack(std::rand() % unlocked + 1);
    } while (track == m_lastPlayedMusicTrack);
    return track;
}

void GameProgress::UnlockFirstStageAndTrack() {
    m_stageUnlocked[0] = true;
    m_musicTrackUnlocked[0] = true;
}

void GameProgress::ResetCoveredProgress() {
    for (bool& unlocked : m_stageUnlocked) unlocked = false;
    for (bool& unlocked : m_musicTrackUnlocked) unlocked = false;
    UnlockFirstStageAndTrack();
    m_bestScore = 0;
    m_bestWavesSurvived = 0;
    for (int& value : m_statistics) value = 0;
}

// ---- statistics and the interrupted game by index ----

int GameProgress::GetStatistic(Statistic which) const {
    GAME_CHECK(which >= 0 && which < kStatisticCount, "GameProgress::GetStatistic");
    return m_statistics[which];
}

void GameProgress::IncrementStatistic(Statistic which) {
    GAME_CHECK(which >= 0 && which < kStatisticCount, "GameProgress::IncrementStatistic");
    if (m_statistics[which] < INT_MAX) ++m_statistics[which];
}

int GameProgress::GetSavegameValue(SavegameValue which) const {
    GAME_CHECK(which >= 0 && which < kSavegameValueCount, "GameProgress::GetSavegameValue");
    return m_savegame[which];
}

void GameProgress::SetSavegameValue(SavegameValue which, int value) {
    GAME_CHECK(which >= 0 && which < kSavegameValueCount, "GameProgress::SetSavegameValue");
    m_savegame[which] = value;
}

// ---- the digest ----

const char* GameProgress::ComputeSaveDigest(int stageCount, int trackCount) const {
    GAME_CHECK(stageCount >= 0 && stageCount <= kStageCount, "GameProgress::ComputeSaveDigest");
    GAME_CHECK(trackCount >= 0 && trackCount <= kMusicTrackCount, "GameProgress::ComputeSaveDigest");
    // 13 flags and 19 ints of at most 11 characters each: far below the size.
    char text[2048];
    size_t used = 0;
    auto append = [&](int value) {
        int n = std::snprintf(text + used, sizeof text - used, "%i", value);
        if (n > 0) used += static_cast<size_t>(n);
    };
    for (int i = 0; i < stageCount; ++i) append(m_stageUnlocked[i] ? 1 : 0);
    for (int i = 0; i < trackCount; ++i) append(m_musicTrackUnlocked[i] ? 1 : 0);
    append(m_bestScore);
    append(m_bestWavesSurvived);
    for (int value : m_statistics) append(value);
    return HashSaveDigestText(text);
}

// ---- the store ----

void GameProgress::ReadFromStore(kite::UserDefault* store) {
    GAME_CHECK(store != nullptr, "GameProgress::ReadFromStore");
    m_lastPlayedMusicTrack = store->getIntegerForKey("LastPlayedMusicTrack", 0);
    m_tutorialDone = store->getBoolForKey("TutorialDone", false);
    m_tutorialGrenadeDone = store->getBoolForKey("TutorialGrenadeDone", false);
    m_earnLifeAlreadyUsed = store->getBoolForKey("EarnLifeAlreadyUsed", false);
    ProgressFields<bool, int> fields{m_stageUnlocked,   m_musicTrackUnlocked, m_bestScore,
                                     m_bestWavesSurvived, m_statistics,         m_savegame,
                                     m_savegameNewHighscoreMsgDone, m_interstitialAdWaves};
    struct Reader {
        kite::UserDefault* store;
        void operator()(const char* key, bool& value) const { value = store->getBoolForKey(key, false); }
        void operator()(const char* key, int& value) const { value = store->getIntegerForKey(key, 0); }
    };
    visitCommonValues(fields, Reader{store});
    m_extrelInterstitialTurn = store->getBoolForKey("ExtrelInterstitialTurn", true);
    // The stage indexes tables of the play screen.
    int& stage = m_savegame[kSavegameStage];
    if (stage < 0 || stage > kLastSavegameStage) stage = 0;
    m_readFromStore = true;
}

void GameProgress::ClampStoredValues() {
    auto clamp = [](int& value, int least, int most) { value = std::min(std::max(value, least), most); };
    // Everything counts up from 0; play saturates each at its top.
    for (int& value : m_savegame) clamp(value, 0, INT_MAX);
    for (int& value : m_statistics) clamp(value, 0, INT_MAX);
    clamp(m_bestScore, 0, INT_MAX);
    clamp(m_interstitialAdWaves, 0, INT_MAX);
    clamp(m_lastPlayedMusicTrack, 0, kMusicTrackCount);
    clamp(m_savegame[kSavegameWave], 0, kMostWave);
    clamp(m_bestWavesSurvived, 0, kMostWave - 1);
    // The player's counts: each maximum as pickups can raise it, each count
    // up to its maximum.
    // A saved game that can be continued has a living player: only an
    // edited or damaged store holds one without a life, and continuing that
    // would play with none (and save fewer than none). It goes on with one.
    const int leastLives = m_savegame[kSavegameWave] > 0 ? 1 : 0;
    clamp(m_savegame[kSavegameMaxLives], leastLives, Player::kMostLives);
    clamp(m_savegame[kSavegameLives], leastLives, m_savegame[kSavegameMaxLives]);
    clamp(m_savegame[kSavegameMaxBullets], 0, Player::kMostShells);
    clamp(m_savegame[kSavegameBullets], 0, m_savegame[kSavegameMaxBullets]);
    clamp(m_savegame[kSavegameMaxGrenades], 0, Player::kMostGrenades);
    clamp(m_savegame[kSavegameGrenades], 0, m_savegame[kSavegameMaxGrenades]);
}

GameProgress::DigestCheck GameProgress::CheckStoredDigest(kite::UserDefault* store) const {
    GAME_CHECK(store != nullptr, "GameProgress::CheckStoredDigest");
    const std::string stored = store->getStringForKey("ImpSC", "");
    const int stageCount = store->getIntegerForKey("ImpSCS", kSavedStageCount);
    const int trackCount = store->getIntegerForKey("ImpSCM", kSavedTrackCount);
    // Only an edited store holds other counts; they would reach past the flags.
    if (stageCount < 0 || stageCount > kStageCount || trackCount < 0 || trackCount > kMusicTrackCount) {
        return kDigestDiffers;
    }
    const char* digest = ComputeSaveDigest(stageCount, trackCount);
    if (digest == nullptr) return kDigestUnavailable;
    return stored == digest ? kDigestMatches : kDigestDiffers;
}

GameProgress::DigestCheck GameProgress::LoadCheckedProgress(kite::UserDefault* store, bool imported) {
    GAME_CHECK(store != nullptr, "GameProgress::LoadCheckedProgress");
    ReadFromStore(store);
    UnlockFirstStageAndTrack();
    DigestCheck check = CheckStoredDigest(store);
    // A first launch stores no digest and no progress it would cover: there
    // is nothing to check, and the load saves at once as for a match.
    if (check == kDigestDiffers && !imported && store->getStringForKey("ImpSC", "").empty() &&
        !CoversAnyProgress()) {
        check = kDigestMatches;
    }
    // Damaged or edited: the last honest progress, kept in the store's
    // previous copy, wins over both the edit and a reset.
    if (check == kDigestDiffers && !imported && TakeHonestPreviousCopy(store)) check = kDigestMatches;
    // Only now: the digest is that of the values as they were stored, so an
    // odd but untouched save (a negative count) still matches.
    ClampStoredValues();
    if (check == kDigestDiffers && !imported) {
        // No copy checks out: back to the start; the next save stores it.
        kite::log("GameProgress: the saved progress does not match its digest and no earlier copy of it does; "
                  "the unlocks, best results and statistics start over");
        ResetCoveredProgress();
    }
    return check;
}

bool GameProgress::CoversAnyProgress() const {
    GameProgress start(*this);
    start.ResetCoveredProgress();
    const char* own = ComputeSaveDigest(kStageCount, kMusicTrackCount);
    if (own == nullptr) return true;
    const std::string ownDigest = own;
    const char* startDigest = start.ComputeSaveDigest(kStageCount, kMusicTrackCount);
    return startDigest == nullptr || ownDigest != startDigest;
}

bool GameProgress::TakeHonestPreviousCopy(kite::UserDefault* store) {
    GAME_CHECK(store != nullptr, "GameProgress::TakeHonestPreviousCopy");
    const GameProgress asLoaded = *this;
    const bool taken = store->fallBackToPreviousCopy("its saved progress does not match its digest", [&] {
        ReadFromStore(store);
        UnlockFirstStageAndTrack();
        return CheckStoredDigest(store) == kDigestMatches;
    });
    if (!taken) GameProgress::operator=(asLoaded);
    return taken;
}

bool GameProgress::WriteToStore(kite::UserDefault* store) const {
    GAME_CHECK(store != nullptr, "GameProgress::WriteToStore");
    const char* computed = ComputeSaveDigest(kSavedStageCount, kSavedTrackCount);
    if (computed == nullptr) {
        kite::log("GameProgress: no digest could be made; the progress is not saved");
        return false;
    }
    const std::string digest = computed;

    ProgressFields<const bool, const int> fields{m_stageUnlocked,   m_musicTrackUnlocked, m_bestScore,
                                                 m_bestWavesSurvived, m_statistics,         m_savegame,
                                                 m_savegameNewHighscoreMsgDone, m_interstitialAdWaves};

    store->setIntegerForKey("Version", kSaveVersion);
    store->setBoolForKey("ImportDone", true);
    store->setBoolForKey("TutorialDone", m_tutorialDone);
    store->setBoolForKey("TutorialGrenadeDone", m_tutorialGrenadeDone);
    store->setIntegerForKey("LastPlayedMusicTrack", m_lastPlayedMusicTrack);
    store->setBoolForKey("EarnLifeAlreadyUsed", m_earnLifeAlreadyUsed);
    struct Writer {
        kite::UserDefault* store;
        void operator()(const char* key, const bool& value) const { store->setBoolForKey(key, value); }
        void operator()(const char* key, const int& value) const { store->setIntegerForKey(key, value); }
    };
    visitCommonValues(fields, Writer{store});
    store->setBoolForKey("ExtrelInterstitialTurn", m_extrelInterstitialTurn);
    store->setIntegerForKey("ImpSCS", kSavedStageCount);
    store->setIntegerForKey("ImpSCM", kSavedTrackCount);
    store->setStringForKey("ImpSC", digest);
    return true;
}
