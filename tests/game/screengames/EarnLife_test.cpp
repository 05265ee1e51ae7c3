// The earn-life offer on the game-over screen, driven through the ad
// networks' stand-ins: the ad a tap shows, the recheck that withdraws the
// offer once its video has gone, and where each ad's end leads.
#include "game/screen/ScreenTestSupport.h"

#include <algorithm>
#include <functional>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "services/AdManager.h"
#include "services/GameCenterHelper.h"
#include "services/networks/Banrix.h"
#include "services/networks/Medlor.h"
#include "services/networks/NetworkJournal.h"
#include "shell/AppConfig.h"

using screentest::ScreenTest;

namespace {

// Fixture for the earn-life tests. GameOver records the submitted-score count before the death,
// and ExpectEarnedLife and ExpectOffToTheMenu compare against that count, so they see only what
// the current game submits.
class EarnLife : public ScreenTest {
public:
    // A game lost and its game-over screen, opened as the frame opens it
    // once the death's three seconds are up (the wait is tested elsewhere).
    void GameOver() {
        NewGame();
        QuietField();
        play->AddScore(40);
        // Taken before Die, so later expectations measure only this game's submissions.
        submitted = Submitted();
        Die();
    }
    // Scores sent to the signed-in player's leaderboards: two per game
    // whose results are in.
    static size_t Submitted() { return GameCenterHelper::Shared().submittedScores().size(); }
    void Die() {
        // Capped at ten hits, so a player that never dies fails the assert below instead of
        // looping forever.
        for (int i = 0; i < 10 && !player()->IsDead(); ++i) player()->TakeDamage();
        ASSERT_TRUE(player()->IsDead());
        Refresh(2);
        // Two frames after the death the game is still playing, so the game-over state set on the
        // next line comes from the test and not from the frame.
        ASSERT_EQ(play->GetPlayState(), PlayLayer::kPlayStatePlaying);
        play->SetPlayState(PlayLayer::kPlayStateGameOver);
    }
    static void VideoReady(bool ready) { adnet::MedlorClient::Shared().deliverVideoAvailabilityChanged(ready); }
    // The notice the game scene passes to its layers.
    void Recheck() { manager->GetGameScene()->OnRewardedVideoRecheck(); }
    // Taps the offer; the calls it made to the networks.
    std::vector<std::string> TapOffer() {
        // Emptied first, so the entries read afterwards are only the ones the tap caused.
        adnet::NetworkJournal::Shared().Clear();
        const kite::Vec2 at = play->GetEarnLifeButton()->getPosition();
        TapDesign(at.x, at.y, 1);
        std::vector<std::string> calls = adnet::NetworkJournal::Shared().Entries();
        // Only what shows an ad.
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [](const std::string& c) {
                                       // An entry is kept when it contains either
                                       // "showRewardedVideo" or "present"; an empty result
                                       // therefore means the tap showed no ad.
                                       return c.find("showRewardedVideo") == std::string::npos &&
                                              c.find("present") == std::string::npos;
                                   }),
                    calls.end());
        return calls;
    }
    bool OfferShown() const { return play->GetEarnLifeButton()->isVisible(); }
    void ExpectEarnedLife() {
        EXPECT_EQ(play->GetPlayState(), PlayLayer::kPlayStatePlaying);
        EXPECT_EQ(player()->GetLives(), 1);
        EXPECT_TRUE(manager->GetEarnLifeAlreadyUsed());
        EXPECT_FALSE(OfferShown());
        EXPECT_EQ(Submitted(), submitted) << "the game goes on: no results yet";
    }
    void ExpectOffToTheMenu() {
        // Compared with the count taken in GameOver.
        EXPECT_EQ(Submitted(), submitted + 2) << "the results are in";
        // Zero means no game is left to continue.
        EXPECT_EQ(manager->GetSavegameWave(), 0);
        // The scene change needs these frames before the menu is running.
        Refresh(2);
        EXPECT_EQ(Running(), manager->GetMenuScene());
    }
    size_t submitted = 0;
};

TEST_F(EarnLife, TheRecheckWithdrawsAnOfferWhoseVideoHasGone) {
    AppConfig* config = AppConfig::GetInstance();
    config->SetRewardedVideoEnabled(true);
    config->SetInterstitialEnabled(true);
    config->SetInterstitialOrder("Banrix");
    config->SetAdUnitId("unit-under-test");
    AdManager::ResetForTesting();
    // Signing in lets scores be submitted, so Submitted() can tell whether the results went out.
    GameCenterHelper::Shared().setAvailable(true);
    GameCenterHelper::Shared().signInPlayer("tester");
    adnet::MedlorClient& medlor = adnet::MedlorClient::Shared();

    // Each row is a named case; the name feeds SCOPED_TRACE and run holds its steps.
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"the video is still there: it plays and earns the life",
         [&] {
             VideoReady(true);
             GameOver();
             ASSERT_TRUE(OfferShown());
             EXPECT_FLOAT_EQ(play->GetStatisticValue(0)->getPositionX(), 0.4f * W);
             EXPECT_EQ(TapOffer(), std::vector<std::string>{"Medlor: showRewardedVideo"});
             medlor.deliverVideoOpened();
             // Availability is still true, so the recheck keeps the pending offer while the video
             // plays.
             Recheck();
             EXPECT_TRUE(play->IsEarnLifePending());
             EXPECT_TRUE(OfferShown());
             // The life comes only once the reward has been delivered and the video has closed.
             medlor.deliverVideoRewarded("Game Screen");
             medlor.deliverVideoClosed();
             ExpectEarnedLife();
             // The life is spent: the next game over offers none.
             VideoReady(true);
             // Dies without a fresh GameOver: the earned life has already been used, so no offer
             // appears even though a video is ready.
             Die();
             EXPECT_FALSE(OfferShown());
         }},
        {"the video goes while it plays: the offer is withdrawn and its close leads to the menu",
         [&] {
             VideoReady(true);
             GameOver();
             ASSERT_TRUE(OfferShown());
             EXPECT_EQ(TapOffer(), std::vector<std::string>{"Medlor: showRewardedVideo"});
             medlor.deliverVideoOpened();
             VideoReady(false);
             // The video became unavailable while it was playing, so this recheck withdraws both
             // the pending request and the offer.
             Recheck();
             EXPECT_FALSE(play->IsEarnLifePending());
             EXPECT_FALSE(OfferShown());
             medlor.deliverVideoClosed();
             EXPECT_EQ(play->GetPlayState(), PlayLayer::kPlayStateGameOver) << "no life earned";
             ExpectOffToTheMenu();
         }},
        {"the video goes before the tap: nothing plays and the recheck withdraws the offer",
         [&] {
             VideoReady(true);
             GameOver();
             ASSERT_TRUE(OfferShown());
             VideoReady(false);
             Recheck();
             // The recheck before the tap leaves the offer up.
             EXPECT_TRUE(OfferShown()) << "nothing asked for yet";
             // With no video available the tap shows nothing, yet it still marks the request as
             // pending.
             EXPECT_EQ(TapOffer(), std::vector<std::string>{});
             EXPECT_TRUE(play->IsEarnLifePending());
             // Only a recheck after the tap withdraws the offer.
             Recheck();
             EXPECT_FALSE(play->IsEarnLifePending());
             EXPECT_FALSE(OfferShown());
             // MENU still leaves.
             TapDesign(100.0f, 45.0f, 2);
             ExpectOffToTheMenu();
         }},
        {"an interstitial made the offer: the recheck leaves it and its dismissal earns the life",
         [&] {
             // Video availability is still false from the row before, so this offer comes from the
             // interstitial alone.
             AdManager::GetInstance()->LoadInterstitial();
             auto banrix = adnet::BanrixInterstitial::Latest();
             ASSERT_TRUE(banrix);
             banrix->deliverReceived();
             GameOver();
             ASSERT_TRUE(OfferShown());
             EXPECT_EQ(TapOffer(), std::vector<std::string>{"Banrix: interstitial present rootViewController"});
             banrix->deliverWillPresentScreen();
             Recheck();
             EXPECT_TRUE(play->IsEarnLifePending()) << "no video was asked for";
             banrix->deliverDidDismissScreen();
             ExpectEarnedLife();
         }},
    };
    // Rows share the fixture's state and run in order.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.run();
        // A fatal failure leaves the state unknown, so the remaining rows are skipped.
        if (HasFatalFailure()) return;
        // Back to the menu with a few frames between rows, so each row's GameOver starts a new
        // game.
        manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
        Refresh(3);
    }
}

} // namespace
