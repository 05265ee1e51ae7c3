// The soak's bot; see SoakBot.h.
#include "game/soak/SoakBot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "play/Grenade.h"
#include "play/Item.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "services/networks/Forgeplay.h"
#include "shell/MainMenuLayer.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"
#include "shell/SelectStageMenuLayer.h"
#include "shell/TextButton.h"

namespace soak {

namespace {

// Where a node stands on the screen, in design units (its parent's place
// counts, as in the game's own hit tests).
kite::Vec2 Place(kite::Node* node) {
    // Only the direct parent's position is added, so this is right for nodes at most one level
    // below a layer placed at the origin.
    kite::Vec2 at = node->getPosition();
    if (kite::Node* parent = node->getParent()) at += parent->getPosition();
    return at;
}

// A missing button, or one without a label, counts as hidden, so callers never tap a button that
// has not been laid out.
bool ButtonShown(TextButton* button) {
    return button != nullptr && button->GetLabel() != nullptr && button->GetLabel()->isVisible();
}

// The saved games the cycle continues, by the wave they were saved at.
constexpr int kSavedWaves[] = {11, 75, 100, 30};

// Refreshes without a running game after which the bot counts as stuck.
constexpr long kStuckFrames = 90 * 60;

} // namespace

// Run-loop refreshes are 1/60 s each, so frames / 3600 is minutes of game time; for example,
// 216000 frames is 60 min. `newGames` is indexed by stage 0..2 and printed as stages 1/2/3.
std::string SoakReport::Summary() const {
    std::ostringstream out;
    out << frames << " frames (" << frames / 3600.0 << " min of game time), " << runningPlayFrames
        << " of them running play\n";
    out << "games: new " << newGames[0] << "/" << newGames[1] << "/" << newGames[2] << " (stages 1/2/3), saved "
        << savedGames << " (waves";
    for (int w : savedWaves) out << " " << w;
    out << "), relaunches " << relaunches << ", restarts " << restarts << ", game overs " << gameOvers << "\n";
    out << "quits " << quits << ", resumed in place " << resumedInPlace << ", pauses " << pauses << ", backgrounds "
        << backgrounds << ", hints closed " << hintsClosed << ", earned lives " << earnedLives
        << ", skipped videos " << skippedVideos << "\n";
    out << "shots " << shots << ", reloads " << reloads << ", grenades thrown " << grenadesThrown << " tapped "
        << grenadesTapped << ", heads aimed at " << headsAimedAt << ", pickups aimed at " << pickupsAimedAt
        << " taken " << pickupsTaken << "\n";
    out << "kills " << kills << " (head kills " << headKills << "), highest wave " << highestWave << ", waves started "
        << wavesStarted << "\n";
    out << "most objects in one pool " << highestPoolObjects << " (kind " << highestPoolKind << "), most play layer children " << highestLayerChildren
        << ", most live zombies " << highestLiveZombies << "\n";
    out << "objects per pool kind at most:";
    for (int n : highestPerKind) out << " " << n;
    out << "\n";
    for (const std::string& f : failures) out << "FAULT " << f << "\n";
    return out.str();
}

// ---------------------------------------------------------------------------
// The run

SoakReport SoakRun::Play(const SoakOptions& options) {
    // The generator is seeded before anything else draws from it, so the plans, waits and taps of
    // a run follow the seed alone.
    m_options = options;
    m_rng.seed(options.seed);
    m_report = SoakReport();
    m_watch = SoakWatch();
    m_frame = 0;
    Start(options.pixelWidth, options.pixelHeight);
    // A failed ASSERT inside Start or LaunchCounted only returns from that call, so the fatal flag
    // is checked here to stop the run.
    if (HasFatalFailure()) return m_report;
    LaunchCounted();
    if (HasFatalFailure()) return m_report;
    // Stages 2 and 3 open, as after enough throwing kills.
    manager->UnlockStage(2);
    manager->UnlockStage(3);
    // Saving makes the unlocks part of the settings folder, which a relaunch reads again.
    manager->SaveSettings(true);
    m_planIndex = 0;
    m_plan = PlanFor(0);
    // The stuck timer counts from the end of the launch, not from frame 0.
    m_lastPlayFrame = m_frame;

    // Step only queues touches and events; Frame applies them. Step can itself run frames through
    // a relaunch, which is why the frame limit is checked again before Frame.
    while (m_frame < options.frames && !HasFatalFailure()) {
        Step();
        if (m_frame >= options.frames || HasFatalFailure()) break;
        Frame();
        // More than 5400 frames (90 s) without a frame in the playing state counts as stuck. The
        // message names the scene, and the menu layer and page or the play state and open page, to
        // show where the bot stopped.
        if (m_frame - m_lastPlayFrame > kStuckFrames) {
            kite::Scene* running = Running();
            std::string where = running == manager->GetMenuScene()   ? "the menu scene"
                                : running == manager->GetGameScene() ? "the game scene"
                                                                     : "another scene";
            if (running == manager->GetMenuScene()) {
                auto* menu = static_cast<MenuScene*>(running);
                where += ", layer " + std::to_string(menu->GetMainLayerTag());
                if (auto* title = dynamic_cast<MainMenuLayer*>(menu->GetMenuLayer(0))) {
                    where += ", title page " + std::to_string(title->GetPage());
                }
            } else if (PlayLayer* play = Play()) {
                where += ", play state " + std::to_string(play->GetPlayState()) + ", page " +
                         std::to_string(play->GetOpenPage());
            }
            m_watch.Fail(m_frame, "no game ran for " + std::to_string(kStuckFrames / 60) + " s, on " + where);
            // The soak ends at the first stuck failure rather than reporting it again every frame.
            break;
        }
    }

    // The report takes the watch's figures once, at the end. Kill totals are read only if a
    // manager still exists.
    m_report.frames = m_frame;
    m_report.failures = m_watch.Failures();
    m_report.highestWave = m_watch.HighestWave();
    m_report.wavesStarted = m_watch.WavesStarted();
    m_report.runningPlayFrames = m_watch.RunningPlayFrames();
    m_report.highestPoolObjects = m_watch.HighestPoolObjects();
    m_report.highestPoolKind = m_watch.HighestPoolKind();
    m_report.highestPerKind = m_watch.HighestPerKind();
    m_report.highestLayerChildren = m_watch.HighestLayerChildren();
    m_report.highestLiveZombies = m_watch.HighestLiveZombies();
    if (manager != nullptr) {
        m_report.kills = manager->GetTotalKills();
        m_report.headKills = manager->GetTotalHeadKills();
    }
    return m_report;
}

// The watch observes the state that results from this refresh, labelled with the new frame number.
void SoakRun::Frame() {
    Refresh();
    ++m_frame;
    m_watch.Observe(manager, Running(), m_frame);
}

// The launch, one counted refresh at a time, until the title shows.
void SoakRun::LaunchCounted() {
    // The launch gets at most 300 refreshes (5 s) to reach the menu scene, then one more refresh
    // once the menu is the running scene.
    Launch();
    auto onMenu = [this] { return Running() != nullptr && Running() == manager->GetMenuScene(); };
    for (int i = 0; i < 300 && !onMenu(); ++i) Frame();
    ASSERT_TRUE(onMenu()) << "the launch never reached the menu";
    Frame();
    // The game's own randomness follows the seed too.
    std::srand(static_cast<unsigned int>(m_rng()));
}

// The program ends and starts again on the same settings folder.
void SoakRun::Relaunch() {
    // Grenades and pickups are tracked by object address, and the old program's objects are gone,
    // so both maps are cleared before new objects could reuse those addresses.
    EndProgram();
    m_watch.ForgetLayer();
    m_grenadesDecided.clear();
    m_pickupsTaken.clear();
    Start(m_options.pixelWidth, m_options.pixelHeight);
    if (HasFatalFailure()) return;
    LaunchCounted();
    ++m_report.relaunches;
}

// Returns null when there is no manager, no game scene, or no child with the play layer's tag that
// is a PlayLayer.
PlayLayer* SoakRun::Play() const {
    if (manager == nullptr || manager->GetGameScene() == nullptr) return nullptr;
    return dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
}

// Without a player figure, the lives, shells and grenades fields stay 0 and `reloading` stays
// false.
SoakRun::Snapshot SoakRun::Take(PlayLayer* play) const {
    Snapshot s;
    s.stage = play->GetStage();
    s.wave = play->GetWave();
    s.score = play->GetScore();
    if (Player* p = play->GetPlayerFigure()) {
        s.lives = p->GetLives();
        s.maxLives = p->GetMaxLives();
        s.shells = p->GetShells();
        s.maxShells = p->GetMaxShells();
        s.grenades = p->GetGrenades();
        s.reloading = p->GetState() == Player::kStateReloading;
    }
    return s;
}

// Design units times the manager's scale give surface pixels. The y axis is flipped against the
// pixel height, then the result is divided by the device scale into points. For example, with
// manager scale 1 and device scale 2 on a 640-pixel-high surface, the design point (100, 100)
// becomes (50, 270).
void SoakRun::Touch(float x, float y) {
    const float s = manager->GetScale();
    const float scale = kite::device::deviceFacts().scale;
    const float px = x * s / scale;
    const float py = (static_cast<float>(app->surface().pixelHeight()) - y * s) / scale;
    kite::device::EventQueue& events = kite::device::RunLoop::main().events();
    // The touch begins and ends at the same point one frame apart, always as touch 1, so it reads
    // as a tap.
    events.pushTouch(kite::device::TouchPhase::Began, 1, px, py, Now());
    events.pushTouch(kite::device::TouchPhase::Ended, 1, px, py, Now() + 1.0 / 60.0);
}

// ---------------------------------------------------------------------------
// Plans

SoakRun::GamePlan SoakRun::PlanFor(int index) {
    // Six games a round: every stage new and continued; three saved games
    // a round take the saved waves in turn (11, 75, 100, then 30 to open the
    // next round); the quits, restarts and earned lives spread over them.
    GamePlan plan;
    // Each block of six plans is one round. The saved waves advance by three per round through the
    // four entries: round 0 uses 11, 75, 100 and round 1 uses 30, 11, 75. The video skip moves
    // between cases 1 and 4 on alternate rounds, and case 5 relaunches only in even rounds.
    const int round = index / 6;
    switch (index % 6) {
    case 0:
        plan.stage = 0;
        plan.earnLife = true;
        plan.quitAndContinue = true;
        break;
    case 1:
        plan.stage = 1;
        plan.savedWave = kSavedWaves[(3 * round) % 4];
        plan.relaunch = true;
        plan.earnLife = true;
        plan.skipVideo = round % 2 == 0;
        break;
    case 2:
        plan.stage = 2;
        plan.restart = true;
        break;
    case 3:
        plan.stage = 2;
        plan.savedWave = kSavedWaves[(3 * round + 1) % 4];
        plan.quitAndContinue = true;
        break;
    case 4:
        plan.stage = 1;
        plan.earnLife = true;
        plan.skipVideo = round % 2 == 1;
        break;
    default:
        plan.stage = 0;
        plan.savedWave = kSavedWaves[(3 * round + 2) % 4];
        plan.relaunch = round % 2 == 0;
        plan.earnLife = true;
        break;
    }
    return plan;
}

void SoakRun::NextPlan() {
    // `m_expect` and `m_carefulFrames` are not reset here. Clearing `m_gameFrames` makes FieldStep
    // draw a new careful span on the next game's first field frame.
    m_plan = PlanFor(++m_planIndex);
    m_planStarted = false;
    m_planFinished = false;
    m_savedSetUp = false;
    m_quitDone = m_quitNext = false;
    m_restartDone = m_restartNext = false;
    m_wantResume = false;
    m_videoReadied = false;
    m_earnedThisGame = false;
    m_gameFrames = 0;
}

void SoakRun::SetUpSavedGame() {
    // What a game left at a wave start looks like in the store, written by
    // the game's own save code.
    Snapshot s;
    s.stage = m_plan.stage;
    s.wave = m_plan.savedWave;
    // The score falls within the saved wave's 900-point band; wave 11 gives 9900..10799. Lives are
    // drawn at or below the drawn maximum, and shells at or below their maximum.
    s.score = s.wave * 900 + Between(0, 899);
    s.maxLives = Between(3, Player::kMostLives);
    s.lives = Between(1, s.maxLives);
    const int maxShells = Between(3, Player::kMostShells);
    s.shells = Between(0, maxShells);
    s.grenades = Between(0, 3);
    manager->SetSavegameWave(s.wave);
    manager->SetSavegameStage(s.stage);
    manager->SetSavegameScore(s.score);
    manager->SetSavegameLives(s.lives);
    manager->SetSavegameMaxLives(s.maxLives);
    manager->SetSavegameBullets(s.shells);
    manager->SetSavegameMaxBullets(maxShells);
    manager->SetSavegameGrenades(s.grenades);
    manager->SetSavegameMaxGrenades(3);
    // Kill counts scale with the wave; wave 30 gives 420 kills, 120 head shots and 180 body shots.
    manager->SetSavegameKills(s.wave * 14);
    manager->SetSavegameHeadshotKills(s.wave * 4);
    manager->SetSavegameBodyshotKills(s.wave * 6);
    manager->SetSavegameLegshotKills(s.wave * 2);
    manager->SetSavegameThrowingKills(s.wave);
    manager->SetSavegameFallingKills(s.wave / 2);
    manager->SetSavegameBombieKills(s.wave / 3);
    manager->SetSavegameCriticalKills(s.wave / 4);
    manager->SetSavegameHeadJuggleKills(s.wave / 5);
    manager->SetSavegameHeadBowlingKills(s.wave / 6);
    manager->SetSavegameFallingKillsInRow(0);
    // A game that has not earned its life yet (the flag outlives games).
    manager->SetEarnLifeAlreadyUsed(false);
    // The store is written now so that a relaunch reads this game at start.
    manager->SaveSettings(true);
    // `m_saved` has no `maxShells`; the saved-game check in ResolveExpectation does not compare
    // that field.
    m_saved = s;
    m_savedSetUp = true;
}

// ---------------------------------------------------------------------------
// Each frame

void SoakRun::Step() {
    // The video network's side runs before everything else each frame, in the background and on
    // the game-over screen too.
    VideoStep();
    if (m_inBackground) {
        // Once the background time is over, the foreground event is queued. The bot then waits
        // 10..40 frames before it acts again.
        if (m_frame >= m_foregroundAt) {
            kite::device::RunLoop::main().events().pushLifecycle(false, Now());
            m_inBackground = false;
            m_wait = Between(10, 40);
        }
        return;
    }
    kite::Scene* running = Running();
    if (running == nullptr) return;
    PlayLayer* play = Play();
    // The play layer counts only while the game scene is running and the layer is visible; a
    // hidden layer falls through to the menu check or to waiting.
    if (play != nullptr && running == manager->GetGameScene() && play->isVisible()) {
        // Only the playing state resets the stuck timer, so time spent paused, on hints or on game
        // over counts towards 90 s.
        if (play->GetPlayState() == PlayLayer::kPlayStatePlaying) m_lastPlayFrame = m_frame;
        ResolveExpectation(play);
        CountPickups(play);
        GameStep(play);
        return;
    }
    if (running == manager->GetMenuScene()) {
        MenuStep(static_cast<MenuScene*>(running));
        return;
    }
    // Loading or between scenes: wait.
}

// An expectation waits for the first frame of play. If none comes before `m_expectUntil`, it is
// dropped without a check.
void SoakRun::ResolveExpectation(PlayLayer* play) {
    if (m_expect == Expect::None) return;
    if (play->GetPlayState() != PlayLayer::kPlayStatePlaying) {
        if (m_frame > m_expectUntil) m_expect = Expect::None;
        return;
    }
    const Snapshot now = Take(play);
    const Snapshot& e = m_expected;
    auto differs = [&](const char* what) {
        std::ostringstream out;
        out << what << ": expected stage " << e.stage << " wave " << e.wave << " score " << e.score << " lives "
            << e.lives << " shells " << e.shells << " grenades " << e.grenades << ", found stage " << now.stage
            << " wave " << now.wave << " score " << now.score << " lives " << now.lives << " shells " << now.shells
            << " grenades " << now.grenades;
        m_watch.Fail(m_frame, out.str());
    };
    switch (m_expect) {
    case Expect::NewGame:
        // A new game must start at wave 1 with score 0 and exactly 3 lives on the planned stage.
        if (now.stage != e.stage || now.wave != 1 || now.score != 0 || now.lives != 3) {
            differs("a new game");
        } else {
            ++m_report.newGames[now.stage];
            m_report.stagesPlayed.insert(now.stage);
        }
        break;
    case Expect::Restarted:
        // A restart does not check lives.
        if (now.stage != e.stage || now.wave != 1 || now.score != 0) {
            differs("a restart");
        } else {
            ++m_report.restarts;
        }
        break;
    case Expect::SavedGame:
        if (now.stage != e.stage || now.wave != e.wave || now.score != e.score || now.lives != e.lives ||
            now.maxLives != e.maxLives || now.shells != e.shells || now.grenades != e.grenades) {
            differs("a saved game continued");
        } else {
            ++m_report.savedGames;
            m_report.savedWaves.push_back(now.wave);
            m_report.stagesPlayed.insert(now.stage);
        }
        break;
    case Expect::Resumed:
        // Shells may differ only when a reload was under way at the quit and play resumed with
        // full shells.
        if (now.stage != e.stage || now.wave != e.wave || now.score != e.score || now.lives != e.lives ||
            (now.shells != e.shells && !(e.reloading && now.shells == e.maxShells)) || now.grenades != e.grenades) {
            differs("a quit game resumed");
        } else {
            ++m_report.resumedInPlace;
        }
        break;
    case Expect::EarnedLife:
        // An earned life leaves the game where it ended, with exactly one life and the countdown
        // running.
        if (now.stage != e.stage || now.wave != e.wave || now.score != e.score || now.lives != 1 ||
            !play->IsCountdownActive()) {
            differs("an earned life");
        } else {
            ++m_report.earnedLives;
        }
        break;
    case Expect::None: break;
    }
    // Each expectation is checked against one frame of play only, whether or not it matched.
    m_expect = Expect::None;
}

// Only picked items are kept from frame to frame. An item is counted on the first frame it shows
// as picked, and items that leave the active pool drop out of the set.
void SoakRun::CountPickups(PlayLayer* play) {
    std::set<const void*> still;
    for (auto* node = play->GetActiveObjects(PlayLayer::kPoolItem).front; node != nullptr; node = node->next) {
        auto* item = static_cast<Item*>(node->value);
        if (!item->IsPicked()) continue;
        still.insert(item);
        if (m_pickupsTaken.count(item) == 0) ++m_report.pickupsTaken;
    }
    m_pickupsTaken.swap(still);
}

// ---------------------------------------------------------------------------
// The menus

void SoakRun::MenuStep(MenuScene* menu) {
    // A finished plan gives way to the next plan on the first menu frame after it, before any wait
    // is counted.
    if (m_planFinished) NextPlan();
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    // The next wait is drawn before this frame's action, so every menu action is followed by a
    // pause of 15..50 frames.
    m_wait = Between(15, 50);
    if (menu->GetMainLayerTag() == MainMenuLayer::kTag) {
        auto* title = dynamic_cast<MainMenuLayer*>(menu->GetMenuLayer(MainMenuLayer::kTag));
        if (title == nullptr || !title->isVisible()) return;
        switch (title->GetPage()) {
        case MainMenuLayer::kPageOptions:
        case MainMenuLayer::kPageCredits:
            if (ButtonShown(title->GetBackButton())) Touch(title->GetBackButton()->GetBasePosition());
            return;
        case MainMenuLayer::kPageContinue: {
            // A saved game is continued only by its own plan, only once, and only after
            // SetUpSavedGame wrote it.
            const bool saved = m_plan.savedWave > 0 && !m_planStarted && m_savedSetUp;
            if (m_wantResume || saved) {
                if (!ButtonShown(title->GetYesButton())) return;
                // A game quit to continue takes priority over a saved game. Resuming keeps
                // `m_planStarted` and the game frame count from before the quit.
                if (m_wantResume) {
                    m_expect = Expect::Resumed;
                    m_expected = m_beforeQuit;
                    m_wantResume = false;
                } else {
                    m_expect = Expect::SavedGame;
                    m_expected = m_saved;
                    m_watch.ExpectGameStart();
                    m_planStarted = true;
                    m_gameFrames = 0;
                }
                // The game has 600 frames (10 s) to reach play before the expectation lapses.
                m_expectUntil = m_frame + 600;
                Touch(title->GetYesButton()->GetBasePosition());
            } else if (ButtonShown(title->GetNoButton())) {
                Touch(title->GetNoButton()->GetBasePosition());
            }
            return;
        }
        default: break;
        }
        // The main page: now and then a look at the options, else PLAY.
        if (!m_wantResume && !m_planStarted && m_plan.savedWave > 0 && !m_savedSetUp) {
            SetUpSavedGame();
            if (m_plan.relaunch) {
                Relaunch();
                m_wait = Between(20, 60);
                return;
            }
        }
        if (Chance(0.08) && title->GetOptionsItem() != nullptr) {
            Touch(title->GetOptionsItem()->getPosition());
            return;
        }
        if (title->GetPlayItem() != nullptr) Touch(title->GetPlayItem()->getPosition());
        return;
    }

    // The stage menu.
    auto* stages = dynamic_cast<SelectStageMenuLayer*>(menu->GetMenuLayer(SelectStageMenuLayer::kTag));
    if (stages == nullptr || !stages->isVisible()) return;
    const float l = manager->GetLeftMargin();
    // The music page is closed by a tap at a fixed point on it.
    if (stages->IsMusicPageOpen()) {
        Touch(l + 500.0f, 400.0f);
        return;
    }
    // A saved or resumed game is reached from the title's continue page, not from here.
    if (m_wantResume || (m_plan.savedWave > 0 && !m_planStarted)) {
        // Not the way to this game: back to the title.
        Touch(l + 150.0f, 60.0f);
        return;
    }
    if (Chance(0.05) && stages->GetMusicItem() != nullptr) {
        Touch(stages->GetMusicItem()->getPosition());
        return;
    }
    // Stage buttons in design units from the left margin, indexed by plan stage 0..2.
    static const kite::Vec2 kStageAt[3] = {{262.0f, 492.0f}, {760.0f, 570.0f}, {780.0f, 200.0f}};
    const kite::Vec2 at = kStageAt[m_plan.stage];
    // The expectation and the watch's game-start notice are set before the tap, so they are in
    // place on the first frame the game plays.
    m_expect = Expect::NewGame;
    m_expected = Snapshot();
    m_expected.stage = m_plan.stage;
    m_expectUntil = m_frame + 600;
    m_watch.ExpectGameStart();
    m_planStarted = true;
    m_gameFrames = 0;
    Touch(l + at.x, at.y);
}

// ---------------------------------------------------------------------------
// The game

void SoakRun::GameStep(PlayLayer* play) {
    const int state = play->GetPlayState();
    if (state == PlayLayer::kPlayStateGameOver) {
        // A game over is counted on the first frame of that state only, and the bot waits 60..150
        // frames before using the screen.
        if (!m_wasGameOver) {
            ++m_report.gameOvers;
            m_wait = Between(60, 150);
        }
        m_wasGameOver = true;
        GameOverStep(play);
        return;
    }
    m_wasGameOver = false;
    if (state != PlayLayer::kPlayStatePlaying) return;
    // Hints count as closed on a playing frame where none shows after some were seen.
    if (m_sawHints && !play->IsMovementHintShowing() && !play->IsGrenadeHintShowing()) {
        m_sawHints = false;
        ++m_report.hintsClosed;
    }
    if (!m_planStarted) {
        // A game the plan did not start (a tap that reached the stage menu
        // late): play it as this plan's game.
        m_planStarted = true;
    }
    // While the director is paused, no field action is taken.
    if (kite::Director::getInstance()->isPaused()) return;

    // Any hint is closed by a tap at the centre of the design area, after the current wait.
    if (play->IsMovementHintShowing() || play->IsGrenadeHintShowing()) {
        m_sawHints = true;
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        const float W = manager->GetDesignWidth(), H = manager->GetDesignHeight();
        Touch(0.5f * W, 0.5f * H);
        m_wait = Between(20, 60);
        return;
    }

    // The resume time is drawn on the first frame of the pause page. The page's text buttons are
    // resume (0), restart (1) and quit (2).
    if (play->GetOpenPage() == PlayLayer::kPausePage) {
        if (m_resumeAt == 0) {
            ++m_report.pauses;
            m_resumeAt = m_frame + Between(30, 150);
        }
        if (m_frame < m_resumeAt) return;
        if (m_quitNext) {
            TextButton* quit = play->GetPauseButtonText(2);
            if (!ButtonShown(quit)) return;
            // The state at the quit is what the continued game must match.
            m_beforeQuit = Take(play);
            m_wantResume = true;
            m_quitNext = false;
            ++m_report.quits;
            Touch(quit->GetBasePosition());
        } else if (m_restartNext) {
            TextButton* restart = play->GetPauseButtonText(1);
            if (!ButtonShown(restart)) return;
            m_restartNext = false;
            m_expect = Expect::Restarted;
            m_expected = Snapshot();
            m_expected.stage = play->GetStage();
            m_expectUntil = m_frame + 600;
            m_watch.ExpectGameStart();
            Touch(restart->GetBasePosition());
        } else {
            TextButton* resume = play->GetPauseButtonText(0);
            if (!ButtonShown(resume)) return;
            Touch(resume->GetBasePosition());
        }
        // Clearing the resume time lets the next pause draw a new one.
        m_resumeAt = 0;
        m_wait = Between(10, 30);
        return;
    }
    // Leaving the pause page clears the resume time as well, so a pause closed some other way does
    // not keep the old time.
    m_resumeAt = 0;

    Player* player = play->GetPlayerFigure();
    if (player == nullptr) return;
    FieldStep(play, player);
}

void SoakRun::FieldStep(PlayLayer* play, Player* player) {
    ++m_gameFrames;
    // The careful span is drawn at each game's first field frame. With the default 3600, the first
    // plan gets 5400..16200 frames and later plans 1800..5400.
    if (m_carefulFrames == 0 || m_gameFrames == 1) {
        // The first game runs three times as long, through its first waves.
        const long base = m_options.carefulFrames * (m_planIndex == 0 ? 3 : 1);
        m_carefulFrames = Between(static_cast<int>(base / 2), static_cast<int>(base * 3 / 2));
    }
    const bool careless = m_gameFrames > m_carefulFrames;
    // The video is readied once per game, when the bot turns careless or the player is down to the
    // last life, so the game-over screen can offer it.
    if (m_plan.earnLife && !m_videoReadied && !m_earnedThisGame && (careless || player->GetLives() == 1)) {
        // The network fetched a video: the game-over screen will offer it.
        adnet::ForgeplayClient::Shared().deliverFetchCompleted();
        m_videoReadied = true;
    }
    // A grenade tapped in the air is counted once it has gone off.
    if (m_tappedGrenade != nullptr) {
        // A tapped grenade counts as gone off once it is no longer among the active grenades.
        // After 10 frames the bot stops watching it without counting it.
        bool flying = false;
        for (auto* node = play->GetActiveObjects(PlayLayer::kPoolGrenade).front; node != nullptr; node = node->next) {
            flying = flying || node->value == m_tappedGrenade;
        }
        if (!flying) ++m_report.grenadesTapped;
        if (!flying || m_frame > m_tappedGrenadeUntil) m_tappedGrenade = nullptr;
    }
    // A grenade throw asked for is counted once the count drops.
    if (m_throwAsked && player->GetGrenades() < m_grenadesBefore) {
        ++m_report.grenadesThrown;
        m_throwAsked = false;
    }
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    // No field action is taken while the countdown runs.
    if (play->IsCountdownActive()) return;

    const float W = manager->GetDesignWidth(), H = manager->GetDesignHeight();
    // Offsets in this function are given for a 1024-unit-wide design and scaled by `s`.
    const float s = W / 1024.0f;
    if (!careless) {
        // A planned quit comes after a third of the careful span and a restart after a quarter.
        // Each taps pause and waits 5 frames; GameStep then uses the pause page.
        if (m_plan.quitAndContinue && !m_quitDone && m_gameFrames > m_carefulFrames / 3) {
            m_quitDone = true;
            m_quitNext = true;
            Touch(Place(play->GetPauseButton()));
            m_wait = 5;
            return;
        }
        if (m_plan.restart && !m_restartDone && m_gameFrames > m_carefulFrames / 4) {
            m_restartDone = true;
            m_restartNext = true;
            Touch(Place(play->GetPauseButton()));
            m_wait = 5;
            return;
        }
        // Per acting frame, the bot pauses with a chance of 1/250 and goes to the background with
        // a chance of 1/900.
        if (Chance(1.0 / 250.0)) {
            Touch(Place(play->GetPauseButton()));
            m_wait = 5;
            return;
        }
        if (Chance(1.0 / 900.0)) {
            // Away from the game for a moment: it pauses itself.
            kite::device::RunLoop::main().events().pushLifecycle(true, Now());
            m_inBackground = true;
            m_foregroundAt = m_frame + Between(20, 90);
            ++m_report.backgrounds;
            return;
        }
    }

    // Grenades in their first flight: decided once each, tapped mid-air
    // once clear of the figure (a tap on the figure reloads).
    for (auto* node = play->GetActiveObjects(PlayLayer::kPoolGrenade).front; node != nullptr; node = node->next) {
        auto* grenade = static_cast<Grenade*>(node->value);
        // Only grenades that have not bounced are considered. Each is decided once, with a 60 %
        // chance of being tapped.
        if (grenade->GetBounceCount() != 0) continue;
        auto decided = m_grenadesDecided.find(grenade);
        if (decided == m_grenadesDecided.end()) decided = m_grenadesDecided.emplace(grenade, Chance(0.6)).first;
        if (!decided->second) continue;
        const kite::Vec2 at = grenade->GetPosition();
        // A grenade is tapped only when it is on screen and at least 150 × s to the right of the
        // figure.
        if (at.x < player->GetPositionX() + 150.0f * s || at.x > W || at.y < 0.0f || at.y > H) continue;
        decided->second = false;
        m_tappedGrenade = grenade;
        m_tappedGrenadeUntil = m_frame + 10;
        Touch(at);
        m_wait = Between(4, 10);
        return;
    }
    // With no grenades active, all decisions are dropped, so the map does not grow over a long
    // run.
    if (play->GetActiveObjects(PlayLayer::kPoolGrenade).IsEmpty()) m_grenadesDecided.clear();

    // A careless bot still taps grenades above but takes no other action.
    if (careless) {
        m_wait = Between(20, 60);
        return;
    }
    // While the weapon cannot be used, the bot looks again two frames later.
    if (!player->CanUseWeapon()) {
        m_wait = 2;
        return;
    }

    // The nearest live zombie on the screen.
    Zombie* nearest = nullptr;
    int live = 0;
    for (auto* node = play->GetActiveObjects(PlayLayer::kPoolZombie).front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        // Zombies dying or swinging in are skipped, as are those off screen or within 10 × s of
        // the right edge.
        if (zombie->IsDying() || zombie->IsSwingingIn() || zombie->IsBombieSwingingIn()) continue;
        const kite::Vec2 c = zombie->GetCenter();
        if (c.x < 0.0f || c.x > W - 10.0f * s || c.y < 0.0f || c.y > H) continue;
        ++live;
        // The nearest zombie is the one with the smallest centre x, that is the leftmost.
        if (nearest == nullptr || c.x < nearest->GetCenter().x) nearest = zombie;
    }

    // A grenade is thrown only with three or more live zombies on screen, with a 20 % chance.
    if (player->GetGrenades() > 0 && live >= 3 && Chance(0.2)) {
        m_grenadesBefore = player->GetGrenades();
        m_throwAsked = true;
        Touch(Place(play->GetGrenadeIcon()));
        m_wait = Between(10, 25);
        return;
    }
    // Firing and reloading wait for the idle figure.
    if (player->GetState() != Player::kStateIdle) {
        m_wait = 1;
        return;
    }
    const bool far = nearest == nullptr || nearest->GetCenter().x > 0.7f * W;
    // The bot reloads on empty shells. With half or fewer left, it reloads with a 30 % chance when
    // no zombie is within 0.7 W; with 6 shells at most, that means 3 or fewer.
    if (player->GetShells() == 0 ||
        (2 * player->GetShells() <= player->GetMaxShells() && far && Chance(0.3))) {
        Touch(player->GetPosition());
        ++m_report.reloads;
        m_wait = Between(15, 40);
        return;
    }

    kite::Vec2 aim;
    bool haveAim = false;
    // Only the first unpicked item on screen is considered. If the 70 % draw fails, the search of
    // items ends rather than moving on.
    for (auto* node = play->GetActiveObjects(PlayLayer::kPoolItem).front; node != nullptr && !haveAim;
         node = node->next) {
        auto* item = static_cast<Item*>(node->value);
        if (item->IsPicked()) continue;
        const kite::Vec2 c = item->GetPosition();
        if (c.x < 0.05f * W || c.x > 0.97f * W || c.y < 0.0f || c.y > H) continue;
        if (!Chance(0.7)) break;
        aim = c;
        haveAim = true;
        ++m_report.pickupsAimedAt;
    }
    if (!haveAim) {
        // Flying heads on screen are considered the same way, with a 50 % chance for the first
        // one.
        for (auto* node = play->GetActiveObjects(PlayLayer::kPoolZombieHead).front; node != nullptr && !haveAim;
             node = node->next) {
            auto* head = static_cast<ZombieHead*>(node->value);
            if (!head->IsInFlight()) continue;
            const kite::Vec2 c = head->GetPosition();
            if (c.x < 0.0f || c.x > W || c.y < 0.0f || c.y > H) continue;
            if (!Chance(0.5)) break;
            aim = c;
            haveAim = true;
            ++m_report.headsAimedAt;
        }
    }
    if (!haveAim && nearest != nullptr) {
        // Mostly the head (the box's top 40 %), sometimes the body or legs.
        const float h = nearest->GetBoxHeight();
        // The aim is 0.3 h above the zombie's position with a 60 % chance, at it with a 28 %
        // chance (0.4 × 0.7), and 0.3 h below with a 12 % chance.
        const float part = Chance(0.6) ? 0.3f : (Chance(0.7) ? 0.0f : -0.3f);
        aim = nearest->GetPosition() + kite::Vec2(0.0f, part * h);
        haveAim = true;
    }
    if (!haveAim) {
        m_wait = Between(5, 20);
        return;
    }
    // The pellets spread up to 5 degrees below the aim: aim a little high.
    aim.y += 0.044f * std::max(0.0f, aim.x - player->GetPositionX());
    // A normal jitter with a deviation of 6 × s moves each shot off its exact aim.
    std::normal_distribution<float> jitter(0.0f, 6.0f * s);
    aim += kite::Vec2(jitter(m_rng), jitter(m_rng));
    Touch(aim);
    ++m_report.shots;
    m_wait = Between(8, 22);
}

void SoakRun::GameOverStep(PlayLayer* play) {
    // While the bot's video is under way, the game-over screen is left alone.
    if (m_videoStep > 0) return;
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    kite::Sprite* earn = play->GetEarnLifeButton();
    // The earn-life button is tapped once per game. The state at the game over becomes the
    // expected state after the earned life, and the video is shown 10..30 frames later.
    if (m_plan.earnLife && !m_earnedThisGame && earn != nullptr && earn->isVisible()) {
        m_expected = Take(play);
        m_earnedThisGame = true;
        Touch(Place(earn));
        m_videoStep = 1;
        m_videoAt = m_frame + Between(10, 30);
        m_wait = 10;
        return;
    }
    TextButton* menu = play->GetMenuButton();
    if (ButtonShown(menu)) {
        // Leaving by the menu button finishes the plan; the next plan starts on the menu.
        Touch(menu->GetBasePosition());
        m_planFinished = true;
        m_wait = Between(20, 60);
    }
}

// The video network's side: shown, watched to the end (or skipped), hidden.
void SoakRun::VideoStep() {
    // A full video runs shown, then 120..300 frames later completed (or skipped), then 5..20
    // frames later hidden.
    if (m_videoStep == 0 || m_frame < m_videoAt) return;
    adnet::ForgeplayClient& forgeplay = adnet::ForgeplayClient::Shared();
    switch (m_videoStep) {
    case 1: {
        PlayLayer* play = Play();
        if (play == nullptr || !play->IsEarnLifePending()) {
            // The tap did not reach the button: try again from the screen.
            m_videoStep = 0;
            m_earnedThisGame = false;
            return;
        }
        forgeplay.deliverVideoShown();
        m_videoStep = 2;
        m_videoAt = m_frame + Between(120, 300);
        return;
    }
    case 2:
        // `skipVideo` decides whether the network reports the video as skipped instead of watched
        // to the end.
        forgeplay.deliverVideoCompleted(m_plan.skipVideo);
        m_videoStep = 3;
        m_videoAt = m_frame + Between(5, 20);
        return;
    default:
        forgeplay.deliverVideoHidden();
        m_videoStep = 0;
        if (m_plan.skipVideo) {
            // No life: the game closes and the menu follows.
            ++m_report.skippedVideos;
            m_planFinished = true;
        } else {
            m_expect = Expect::EarnedLife;
            // The earned life must show in play within 120 frames.
            m_expectUntil = m_frame + 120;
        }
        m_wait = Between(20, 40);
        return;
    }
}

} // namespace soak
