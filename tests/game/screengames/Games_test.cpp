// Games: quitting and continuing across a restart of the program, earned
// lives, the end of a game with its results, scoring and unlocks.
// (Apart from the other play screen tests, so that each executable stays
// well inside the test time limit.)
#include "game/screen/ScreenTestSupport.h"

#include <climits>
#include <functional>
#include <string>

#include "2d/Label.h"
#include "game/services/ServicesTestSupport.h"
#include "play/ZombieRules.h"
#include "services/AdManager.h"
#include "services/GameCenterHelper.h"
#include "services/networks/Banrix.h"
#include "shell/AppConfig.h"

using screentest::ScreenTest;

namespace {

class Games : public ScreenTest {
public:
    // The program ends and starts again on the same settings folder.
    void Relaunch() {
        EndProgram();
        ScreenTest::SetUp();
    }
    void Die() {
        while (!player()->IsDead()) player()->TakeDamage();
        Refresh(200);
        ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
    }
};

TEST_F(Games, QuitInWaveSevenAndContinueAfterARestart) {
    NewGame(2);
    QuietField();
    play->AddScore(700);
    play->StartWave(7);
    const int startScore = play->GetScore();
    play->AddScore(55);
    player()->SetLives(2);
    player()->SetGrenades(1);
    // The pause menu's quit.
    play->SetPaused(true);
    play->ShowPage(PlayLayer::kPausePage);
    play->SavePlayerState();
    play->HidePage();
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    Refresh(2);

    Relaunch();
    EXPECT_EQ(manager->GetSavegameWave(), 7);
    EXPECT_FALSE(play->IsGameInProgress());
    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    play->ContinueSavedGame();
    Refresh();
    EXPECT_EQ(play->GetWave(), 7);
    EXPECT_EQ(play->GetStage(), 2);
    EXPECT_EQ(play->GetScore(), startScore);
    EXPECT_EQ(player()->GetLives(), 2);
    EXPECT_EQ(player()->GetGrenades(), 1);
    EXPECT_EQ(play->GetBigMessageText(), "WAVE 7");
    EXPECT_FALSE(play->IsMovementHintShowing());
}

// A saved game edited to the top of an int: the load clamps each value to
// what play can produce, the continued game shows a sound HUD, and a kill
// keeps the score and counters at the top instead of overflowing.
TEST_F(Games, AnEditedSaveAtIntMaxContinuesWithinRangeAndSaturates) {
    NewGame();
    kite::UserDefault* store = kite::UserDefault::getInstance();
    const struct {
        const char* key;
        int stored;
    } edits[] = {{"SavegameWave", INT_MAX},  {"SavegameScore", INT_MAX},    {"SavegameKills", INT_MAX},
                 {"SavegameLives", INT_MAX}, {"SavegameMaxLives", INT_MAX}, {"SavegameBullets", -7},
                 {"SavegameMaxBullets", 99}, {"SavegameGrenades", 50},      {"SavegameMaxGrenades", INT_MIN},
                 {"SavegameStage", 1}};
    for (const auto& e : edits) store->setIntegerForKey(e.key, e.stored);
    store->flush();
    Relaunch();
    EXPECT_EQ(manager->GetSavegameWave(), GameProgress::kMostWave);
    EXPECT_EQ(manager->GetSavegameScore(), INT_MAX);
    EXPECT_EQ(manager->GetSavegameKills(), INT_MAX);
    EXPECT_EQ(manager->GetSavegameMaxLives(), Player::kMostLives);
    EXPECT_EQ(manager->GetSavegameLives(), Player::kMostLives);
    EXPECT_EQ(manager->GetSavegameBullets(), 0);
    EXPECT_EQ(manager->GetSavegameMaxBullets(), Player::kMostShells);
    EXPECT_EQ(manager->GetSavegameMaxGrenades(), 0);
    EXPECT_EQ(manager->GetSavegameGrenades(), 0) << "never above its maximum";

    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    play->ContinueSavedGame();
    Refresh();
    QuietField();
    EXPECT_EQ(play->GetWave(), GameProgress::kMostWave);
    EXPECT_EQ(manager->GetBestWavesSurvived(), GameProgress::kMostWave - 1);
    EXPECT_EQ(play->GetScoreLabel()->getString().find('-'), std::string::npos) << "no negative score on the HUD";

    Zombie* z = Walker(3, 0.6f * W);
    z->SetHitPoints(1.0f);
    const float y = z->GetPositionY();
    Pellet(kite::Vec2(0.3f * W, y), kite::Vec2(0.7f * W, y));
    Refresh(2);
    ASSERT_TRUE(z->IsDying());
    EXPECT_EQ(play->GetScore(), INT_MAX);
    EXPECT_EQ(play->GetCounter(PlayLayer::kKills), INT_MAX);
    EXPECT_EQ(play->GetScoreLabel()->getString().find('-'), std::string::npos);

    // The field empties: the last wave repeats instead of counting past it.
    QuietField();
    play->GetWavePlan().walkers.left = 0;
    const int startsBefore = manager->GetSavegameWave();
    Refresh(5);
    EXPECT_EQ(play->GetWave(), GameProgress::kMostWave);
    EXPECT_EQ(startsBefore, GameProgress::kMostWave);
    EXPECT_GT(play->GetWavePlan().walkers.left, 0) << "the wave ended and started again";
    EXPECT_EQ(play->GetScore(), INT_MAX);
}

// A saved game that can be continued has a living player. A store edited to
// no life (or fewer than none, or no life at most) continues with one life:
// the continued player is alive, and no save writes lives below 1. Lives
// within range are kept as saved.
TEST_F(Games, AContinuedGameHasAtLeastOneLife) {
    const struct {
        int storedLives;
        int storedMaxLives;
        int lives;
        int maxLives;
    } rows[] = {{-5, 3, 1, 3}, {0, 3, 1, 3}, {0, 0, 1, 1}, {-1, -4, 1, 1}, {2, 3, 2, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.storedLives << " of " << row.storedMaxLives);
        kite::UserDefault* store = kite::UserDefault::getInstance();
        store->setIntegerForKey("SavegameWave", 7);
        store->setIntegerForKey("SavegameMaxLives", row.storedMaxLives);
        store->setIntegerForKey("SavegameLives", row.storedLives);
        store->flush();
        Relaunch();
        EXPECT_EQ(manager->GetSavegameWave(), 7) << "still offered";
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        play->ContinueSavedGame();
        Refresh();
        EXPECT_EQ(play->GetWave(), 7);
        EXPECT_EQ(player()->GetLives(), row.lives);
        EXPECT_EQ(player()->GetMaxLives(), row.maxLives);
        EXPECT_FALSE(player()->IsDead());
        // The wave's start saved the game as it plays.
        store = kite::UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("SavegameLives"), row.lives);
        EXPECT_EQ(store->getIntegerForKey("SavegameMaxLives"), row.maxLives);
        manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
        Refresh(2);
    }
}

TEST_F(Games, AnEarnedLifeRestartsTheWaveWithOneLifeAndACountdown) {
    NewGame();
    QuietField();
    play->StartWave(4);
    play->AddScore(321);
    const int score = play->GetScore();
    Die();
    const int counted = CountSound("respawn_count");
    play->ContinueWithEarnedLife();
    EXPECT_EQ(play->GetPlayState(), PlayLayer::kPlayStatePlaying);
    EXPECT_EQ(player()->GetLives(), 1);
    EXPECT_EQ(play->GetScore(), score);
    EXPECT_EQ(play->GetWave(), 4);
    EXPECT_TRUE(manager->GetEarnLifeAlreadyUsed());
    EXPECT_EQ(play->GetCountdownLabel()->getString(), "3");
    EXPECT_FALSE(play->GetBigMessageLabel()->isVisible());
    EXPECT_EQ(manager->GetSavegameWave(), 4) << "the earned life saves its wave again";
    Refresh(61);
    EXPECT_EQ(play->GetCountdownLabel()->getString(), "2");
    Refresh(60);
    EXPECT_EQ(play->GetCountdownLabel()->getString(), "1");
    Refresh(60);
    EXPECT_FALSE(play->IsCountdownActive());
    EXPECT_FALSE(play->GetCountdownLabel()->isVisible());
    EXPECT_EQ(CountSound("respawn_count") - counted, 3);
}

TEST_F(Games, TheMenuButtonSubmitsTheResultsAndClosesTheGame) {
    GameCenterHelper::Shared().setAvailable(true);
    GameCenterHelper::Shared().signInPlayer("tester");
    NewGame();
    QuietField();
    play->AddScore(90);
    Die();
    EXPECT_EQ(manager->GetBestScore(), play->GetScore()) << "raised at the death";
    EXPECT_EQ(manager->GetSavegameWave(), 0) << "a dead player's game is closed at once";
    // What a killed process leaves: the best score and no game to continue.
    const kite::ValueMap disk = StoreOnDisk();
    EXPECT_EQ(IntOf(disk, "BestScore"), play->GetScore());
    EXPECT_EQ(IntOf(disk, "SavegameWave"), 0);
    for (int i = 0; i < 50; ++i) manager->IncrementStatistic(GameProgress::kTotalKills);
    for (int i = 0; i < 5; ++i) manager->IncrementStatistic(GameProgress::kTotalCriticalKills);
    ASSERT_TRUE(play->GetMenuButton() != nullptr);
    TapDesign(100.0f, 45.0f, 2);
    EXPECT_EQ(Running(), manager->GetMenuScene()) << "MENU leads to the menu";
    const auto& scores = GameCenterHelper::Shared().submittedScores();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].leaderboard, "grp.700010");
    EXPECT_EQ(scores[0].value, play->GetScore());
    EXPECT_EQ(scores[1].leaderboard, "grp.700020");
    EXPECT_EQ(scores[1].value, manager->GetTotalKills());
    // The rows with progress, in the table's order.
    std::vector<std::string> ids;
    for (const auto& row : GameCenterHelper::Shared().reportedAchievements()) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"grp.700030", "grp.700040", "grp.700050", "grp.700060", "grp.700070",
                                              "grp.700180"}));
    EXPECT_EQ(manager->GetSavegameWave(), 0);
    // Once per game.
    play->SubmitResults();
    EXPECT_EQ(GameCenterHelper::Shared().submittedScores().size(), 2u);
}

// Whatever still happens on the field after the death pays nothing: the
// score, the best score kept and the game-over screen's score row all stay
// at the score the game ended with, and no popup or bonus message tells of
// points ("+10", "DOUBLE KILL +50", "CRITICAL KILL +10").
TEST_F(Games, NothingScoresAfterTheDeath) {
    struct Row {
        const char* name;
        // What is set up while the player lives (most need nothing).
        std::function<void()> before;
        // With the player dead, offers the points; true when what would
        // have paid has happened.
        std::function<bool()> after;
    };
    Zombie* z = nullptr;
    Zombie* other = nullptr;
    Item* item = nullptr;
    const Row rows[] = {
        {"a pellet fired before the death kills a zombie", [] {},
         [&] {
             z = Walker(3, 0.6f * W);
             z->SetHitPoints(1.0f);
             const float y = z->GetPositionY();
             Pellet(kite::Vec2(0.3f * W, y), kite::Vec2(0.7f * W, y));
             Refresh(2);
             return z->IsDying();
         }},
        {"a pellet picks a bonus-point item", [] {},
         [&] {
             item = play->SpawnItem(Item::kBonusPoints25);
             item->SetPosition(0.7f * W, 300.0f);
             Pellet(kite::Vec2(150.0f, 300.0f), kite::Vec2(0.95f * W, 300.0f));
             play->CheckCollision();
             return item->IsPicked();
         }},
        {"a blast worth points kills two zombies at once", [] {},
         [&] {
             z = Walker(3, 0.6f * W);
             other = Walker(3, 0.6f * W + 4.0f);
             z->SetHitPoints(1.0f);
             other->SetHitPoints(1.0f);
             play->ApplyBlast(25, nullptr, z->GetPositionX(), z->GetPositionY(), 200.0f * s, 50.0f, 300.0f);
             return z->IsDying() && other->IsDying();
         }},
        {"a pellet kills a zombie close to the player: a critical kill", [] {},
         [&] {
             z = Walker(5, player()->GetPositionX() + 60.0f * s);
             z->SetHitPoints(1.0f);
             const float y = z->GetPositionY();
             Pellet(kite::Vec2(player()->GetPositionX(), y), kite::Vec2(0.95f * W, y));
             play->CheckCollision();
             return z->IsDying() && play->GetCounter(PlayLayer::kCriticalKills) == 1;
         }},
        {"a head rolling on the ground bursts: a head-bowling kill", [] {},
         [&] {
             const int lane = 3;
             ZombieHead* head = play->SpawnZombieHead(kite::Vec2(-0.2f, 1.0f).getNormalized(), 0, lane, 0.5f * W,
                                                      zombie_rules::PartsLaneY(lane, s) + 10.0f * s, 0.0f);
             for (int i = 0; i < 600 && head->IsInFlight(); ++i) Refresh();
             if (head->IsInFlight() || head->IsInactive()) return false;
             head->SetHitPoints(5.0f);
             head->Hit(head->GetPosition());
             return head->HasExploded() && play->GetCounter(PlayLayer::kHeadBowlingKills) == 1;
         }},
        {"a milestone wave's message finishes",
         [&] {
             play->StartWave(11);
             play->ShowBigMessage("WAVE 11");
         },
         [&] {
             for (int i = 0; i < 300 && play->GetBigMessageState() != 3; ++i) Refresh();
             EXPECT_EQ(play->CountMessage("KILLING FRENZY +100"), 0) << "no bonus told of";
             return play->GetBigMessageState() == 3;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->SetBestScore(0);
        NewGame();
        QuietField();
        play->AddScore(90);
        const int score = play->GetScore();
        row.before();
        while (!player()->IsDead()) player()->TakeDamage();
        Refresh(2);
        ASSERT_EQ(manager->GetBestScore(), score) << "kept at the death";
        auto* texts = dynamic_cast<screentest::ScreenManager*>(manager);
        ASSERT_NE(texts, nullptr);
        const size_t textsBefore = texts->textMessages.size();
        const size_t messagesBefore = play->messages.size();
        EXPECT_TRUE(row.after());
        Refresh(200);
        for (size_t i = textsBefore; i < texts->textMessages.size(); ++i) {
            EXPECT_EQ(texts->textMessages[i].find('+'), std::string::npos) << texts->textMessages[i];
        }
        for (size_t i = messagesBefore; i < play->messages.size(); ++i) {
            EXPECT_EQ(play->messages[i].find('+'), std::string::npos) << play->messages[i];
        }
        ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
        EXPECT_EQ(play->GetScore(), score);
        EXPECT_EQ(play->GetStatisticValue(0)->getString(), "  " + std::to_string(score));
        EXPECT_EQ(manager->GetBestScore(), score);
        EXPECT_EQ(IntOf(StoreOnDisk(), "BestScore"), score) << "what a killed process keeps";
        manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
        Refresh(2);
    }
}

// Idling on the game-over screen with an empty field: the world runs on, but
// no clean-stage bonus is paid, shown or heard. A life earned from the offer
// makes the player alive again, and the bonus is paid again.
TEST_F(Games, TheGameOverScreenPaysNoCleanStageBonusUntilALifeIsEarned) {
    NewGame();
    QuietField();
    play->AddScore(10);
    Die();
    // Between two walkers with nothing about to come: a clean field.
    auto emptyStretch = [this] {
        WavePlan& p = play->GetWavePlan();
        p.walkers.left = 5;
        p.walkerAttempts = 1;
        p.walkers.timer = p.supplyItems.timer = p.pointItems.timer = p.grenadeItems.timer = 1000.0f;
        p.thrown.left = p.bombies.left = p.risers.left = 0;
        p.walkerBurst.pending = p.thrownBurst.pending = p.bombieBurst.pending = 0;
    };
    emptyStretch();
    Refresh(60 * 25);  // 25 s of the world's time
    ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver);
    EXPECT_EQ(play->CountLiveZombies(), 0);
    EXPECT_EQ(play->CountMessage("CLEAN STAGE BONUS +100"), 0);
    EXPECT_EQ(CountSound("clean_stage"), 0);
    EXPECT_EQ(play->GetScore(), 10);
    EXPECT_EQ(play->GetStatisticValue(0)->getString(), "  10");
    EXPECT_EQ(manager->GetBestScore(), 10);
    EXPECT_EQ(IntOf(StoreOnDisk(), "BestScore"), 10);

    play->ContinueWithEarnedLife();
    ASSERT_FALSE(player()->IsDead());
    // The wave starts again; held back, it leaves the field clean.
    emptyStretch();
    const int shown = play->CountMessage("CLEAN STAGE BONUS +100");
    const int heard = CountSound("clean_stage");
    const int score = play->GetScore();
    Refresh(200);  // the countdown, then the world again
    ASSERT_FALSE(play->IsCountdownActive());
    EXPECT_EQ(play->CountMessage("CLEAN STAGE BONUS +100"), shown + 1);
    EXPECT_EQ(CountSound("clean_stage"), heard + 1);
    EXPECT_EQ(play->GetScore(), score + 100);
}

TEST_F(Games, EveryAdExitFromTheGameOverScreenSubmitsTheResults) {
    const struct {
        const char* name;
        bool video;
    } rows[] = {{"a video closing", true}, {"an interstitial dismissed", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NewGame();
        QuietField();
        play->AddScore(40);
        Die();
        ASSERT_FALSE(play->IsEarnLifePending());
        const int best = manager->GetBestScore();
        if (row.video) {
            play->OnRewardedVideoClosed();
        } else {
            play->OnInterstitialDismissed();
        }
        EXPECT_FALSE(play->IsGameInProgress());
        EXPECT_EQ(manager->GetSavegameWave(), 0);
        EXPECT_GE(manager->GetBestScore(), best);
        Refresh(2);
        EXPECT_EQ(Running(), manager->GetMenuScene()) << "off to the menu";
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        Refresh(3);
    }
}

TEST_F(Games, NewHighscoreIsAnnouncedOnceAndNeverWithoutABest) {
    NewGame();
    QuietField();
    Refresh(200);  // the wave's message is gone
    play->AddScore(500);
    EXPECT_EQ(play->CountMessage("NEW HIGHSCORE"), 0) << "no best score yet";

    manager->SetBestScore(100);
    play->StartNewGame();
    QuietField();
    Refresh(200);
    play->AddScore(100);
    EXPECT_EQ(play->CountMessage("NEW HIGHSCORE"), 0);
    play->AddScore(1);
    EXPECT_EQ(play->CountMessage("NEW HIGHSCORE"), 1);
    Refresh(200);
    play->AddScore(50);
    EXPECT_EQ(play->CountMessage("NEW HIGHSCORE"), 1);
}

TEST_F(Games, MultiKillsAndFallingChains) {
    NewGame();
    QuietField();
    play->AwardMultiKill(1);
    play->AwardMultiKill(3);
    EXPECT_EQ(play->CountMessage("TRIPLE KILL +100"), 1);
    EXPECT_EQ(manager->GetTotalMultiKills(), 1);

    const struct {
        int count;
        const char* message;
        bool complete;
    } chain[] = {{5, "CASUAL CHAIN KILL +50", false}, {6, nullptr, false}, {40, "GODLIKE CHAIN KILL +1000", true}};
    for (const auto& row : chain) {
        const size_t before = play->messages.size();
        const int score = play->GetScore();
        EXPECT_EQ(play->AwardChainKill(row.count), row.complete) << row.count;
        if (row.message == nullptr) {
            EXPECT_EQ(play->messages.size(), before) << row.count;
            EXPECT_EQ(play->GetScore(), score);
        } else {
            EXPECT_EQ(play->messages.back(), row.message);
        }
    }
}

TEST_F(Games, AHeadBurstInTheAirIsARealJuggle) {
    NewGame();
    QuietField();
    ZombieHead* head = play->SpawnZombieHead(kite::Vec2(0, 1), 0, 5, 0.5f * W, 0.6f * H, 0);
    ASSERT_FALSE(head->IsOnGround());
    const int score = play->GetScore();
    play->OnHeadExploded(head);
    EXPECT_EQ(play->CountMessage("REAL JUGGLE KILL +1000"), 1);
    EXPECT_EQ(play->GetScore(), score + 1005);
    EXPECT_EQ(play->GetCounter(PlayLayer::kHeadJuggleKills), 1);
}

TEST_F(Games, HeadAndLegTotalsUnlockTracksTwoToFiveInOneCall) {
    NewGame();
    QuietField();
    for (int i = 0; i < 199; ++i) manager->IncrementStatistic(GameProgress::kTotalHeadshotKills);
    for (int i = 0; i < 100; ++i) manager->IncrementStatistic(GameProgress::kTotalLegshotKills);
    Zombie* z = Walker(5, 0.6f * W);
    play->OnHeadshotKill(z);
    for (int track = 2; track <= 5; ++track) {
        EXPECT_TRUE(manager->IsMusicTrackUnlocked(track)) << track;
        EXPECT_EQ(play->CountMessage("MUSIC No." + std::to_string(track) + " UNLOCKED!"), 1);
    }
    EXPECT_FALSE(manager->IsMusicTrackUnlocked(6));
    EXPECT_EQ(manager->GetNextMusicTrack(), 5);
    EXPECT_EQ(CountSound("achievement_unlocked"), 4);
}

// With banners on and the tutorials done, a new game from the stage menu
// loads the banner and the return to the menu unloads it.
TEST_F(Games, ANewGameShowsTheBannerAndTheMenuUnloadsIt) {
    AppConfig* config = AppConfig::GetInstance();
    config->SetBannerEnabled(true);
    config->SetBannerOrder("Banrix");
    config->SetAdUnitId("unit-under-test");
    AdManager::ResetForTesting();
    NewGame();
    auto view = adnet::BanrixBannerView::Latest();
    ASSERT_TRUE(view) << "the new game asked for a banner";
    view->deliverReceived();
    EXPECT_TRUE(AdManager::GetInstance()->IsBannerShowing());
    EXPECT_GT(play->GetBannerHeight(), 0.0f);
    QuietField();
    Die();
    TapDesign(100.0f, 45.0f, 2);
    ASSERT_EQ(Running(), manager->GetMenuScene());
    EXPECT_FALSE(AdManager::GetInstance()->IsBannerShowing()) << "the menu unloads the banner";
    EXPECT_EQ(play->GetBannerHeight(), 0.0f);
}

} // namespace
