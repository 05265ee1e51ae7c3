// The whole game played as a player plays it: the program's start-up
// (kite::ApplicationHost off-screen on an 1136 x 640 phone, a temporary data
// folder, the generated resources) with the shipped play-through script's
// taps. The game's state is read through its own objects after every drawn
// frame; when it reaches a moment worth a picture (title, stage menu, the
// first game's hints, wave 1, a busy wave, pause, game over) that frame is written as a PNG, read back,
// must not be blank and must show what the state says a player sees.
// KITE_TEST_SNAPSHOTS names a folder to keep the pictures.
//
// The launch seeds rand() from the device clock, virtual off-screen and
// starting at the same time on every run, so the script plays the same game
// each time: a second run must give the same state frame by frame over the
// first two minutes, that is the whole script (the sanitizer build draws a
// frame in about 20 ms); KITE_PLAYTHROUGH_REPLAY_SECONDS=N replays only the
// first N seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "PlaythroughSupport.h"
#include "play/Grenade.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "services/networks/Forgeplay.h"
#include "shell/MainMenuLayer.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"
#include "shell/MySprite.h"
#include "shell/SelectStageMenuLayer.h"
#include "shell/TextButton.h"
#include "support/Pixels.h"

namespace {

int Count(const List<GameObject*>& list) {
    int n = 0;
    for (auto* node = list.front; node != nullptr; node = node->next) ++n;
    return n;
}

// The node and every node above it visible: it is drawn.
bool Shown(kite::Node* node) {
    if (node == nullptr) return false;
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

std::string Text(kite::Label* label) { return label != nullptr ? label->getString() : std::string("<none>"); }

// Where the game stands, read through its objects after a frame was drawn.
struct View {
    GameManager* manager = nullptr;
    MenuScene* menu = nullptr;
    MainMenuLayer* title = nullptr;
    PlayLayer* play = nullptr;
    Player* player = nullptr;
    bool onMenu = false;
    bool onGame = false;

    static View Read() {
        View v;
        v.manager = GameManager::GetInstance();
        kite::Scene* running = kite::Director::getInstance()->getRunningScene();
        v.menu = dynamic_cast<MenuScene*>(v.manager->GetMenuScene());
        if (v.menu != nullptr && running == v.menu) {
            v.onMenu = true;
            v.title = dynamic_cast<MainMenuLayer*>(v.menu->GetMenuLayer(MainMenuLayer::kTag));
        }
        if (kite::Scene* game = v.manager->GetGameScene()) {
            v.play = dynamic_cast<PlayLayer*>(game->getChildByTag(PlayLayer::kTag));
            v.onGame = v.play != nullptr && running == game;
            if (v.play != nullptr) v.player = v.play->GetPlayerFigure();
        }
        return v;
    }
    bool OnTitle() const {
        return onMenu && title != nullptr && menu->GetMainLayerTag() == MainMenuLayer::kTag &&
               title->GetPage() == MainMenuLayer::kPageMain && title->isVisible();
    }
    bool OnStageMenu() const { return onMenu && menu->GetMainLayerTag() == SelectStageMenuLayer::kTag; }
    bool Playing() const { return onGame && play->GetPlayState() == PlayLayer::kPlayStatePlaying; }
    bool GameOver() const { return onGame && play->GetPlayState() == PlayLayer::kPlayStateGameOver; }
};

// The big message's stand between its zoom in and its fade out.
constexpr int kBigMessageStanding = 2;

// The state of one drawn frame folded into a number: scene, play state,
// wave, score, the player and every zombie's place and state.
uint64_t Digest(const View& v) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t value) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(value >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    auto mixFloat = [&mix](float value) { mix(static_cast<int64_t>(value * 1000.0f)); };
    mix(v.onMenu ? 1 : v.onGame ? 2 : 0);
    if (v.onMenu) mix(v.menu->GetMainLayerTag());
    if (v.play == nullptr) return h;
    mix(v.play->GetPlayState());
    mix(v.play->GetWave());
    mix(v.play->GetScore());
    mix(v.play->GetOpenPage());
    if (v.player != nullptr) {
        mix(v.player->GetLives());
        mix(v.player->GetShells());
        mix(v.player->GetGrenades());
        mix(v.player->GetState());
        mixFloat(v.player->GetPosition().x);
        mixFloat(v.player->GetPosition().y);
    }
    for (auto* node = v.play->GetActiveObjects(PlayLayer::kPoolZombie).front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        mixFloat(zombie->GetPosition().x);
        mixFloat(zombie->GetPosition().y);
        mix(zombie->GetState());
    }
    return h;
}

// Not one flat colour: many distinct colours across a coarse grid.
size_t Colours(const kitetest::PngImage& image) {
    std::set<int> seen;
    for (int gy = 0; gy < 32; ++gy) {
        for (int gx = 0; gx < 32; ++gx) {
            const kitetest::RGB c = image.at((gx + 0.5f) / 32, (gy + 0.5f) / 32);
            seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
        }
    }
    return seen.size();
}

// Follows the script's game frame by frame: the moments it passes, the
// pictures at the moments worth one, and what the test does that a player
// cannot (a rewarded video made ready, and its notices when it plays).
class Playthrough {
public:
    explicit Playthrough(bool pictures) : m_pictures(pictures) {}

    void Run(playthrough::GameOnHost& game, int64_t frames) {
        m_game = &game;
        const char* keep = std::getenv("KITE_TEST_SNAPSHOTS");
        m_shotFolder = keep != nullptr && *keep != '\0' ? std::string(keep) : game.Folder() / "";
        const int status = game.Run(
            frames, [this](uint64_t frame) { OnDrawn(frame); },
            [this](const kite::ApplicationHost::Frame& frame) { OnPicture(frame); });
        EXPECT_EQ(status, 0);
    }

    std::vector<uint64_t> digests;
    std::vector<std::string> moments;
    std::set<std::string> pictures;

private:
    bool Passed(const std::string& moment) const {
        for (const std::string& m : moments) {
            if (m == moment) return true;
        }
        return false;
    }
    void Reach(const std::string& moment) { moments.push_back(moment); }
    void Picture(const std::string& name) {
        if (!m_pictures || pictures.count(name) != 0) return;
        m_pictureName = name;
        m_pictureView = View::Read();
        m_game->Capture();
    }

    void OnDrawn(uint64_t frame) {
        m_frame = frame;
        const View v = View::Read();
        digests.push_back(Digest(v));
        // A rewarded video waits on the stand-in from the start; the
        // game-over screen then offers a life for watching it.
        if (frame == 2) adnet::ForgeplayClient::Shared().deliverFetchCompleted();

        if (v.OnTitle() && !Passed("title")) {
            Reach("title");
            Picture("title");
        }
        if (v.OnStageMenu() && !Passed("stages")) {
            Reach("stages");
            EXPECT_FALSE(v.title->isVisible());
            Picture("stages");
        }
        if (v.onGame) OnGameFrame(v);
        if (Passed("game over 2") && v.OnTitle() && !Passed("title again")) {
            Reach("title again");
            EXPECT_FALSE(v.play->IsGameInProgress()) << "a finished game is not resumable";
            EXPECT_LE(v.manager->GetSavegameWave(), 1) << "no saved wave to continue";
        }
        if (Passed("title again") && v.onMenu) {
            EXPECT_NE(v.title->GetPage(), MainMenuLayer::kPageContinue) << "the title offers a continue";
            if (v.OnStageMenu() && !Passed("stages again")) Reach("stages again");
        }
        // Back on the title after QUIT: the game waits there to be resumed.
        if (Passed("paused again") && v.OnTitle() && !Passed("quit")) {
            Reach("quit");
            EXPECT_TRUE(v.play->IsGameInProgress());
        }
        if (Passed("quit") && !Passed("continued") && v.onMenu && v.title != nullptr &&
            v.title->GetPage() == MainMenuLayer::kPageContinue && !Passed("continue offered")) {
            Reach("continue offered");
            EXPECT_TRUE(v.play->IsGameInProgress());
        }
        m_previousGrenadeInAir = v.play != nullptr && GrenadeInAir(v);
        m_previousExplosions = v.play != nullptr ? Count(v.play->GetActiveObjects(PlayLayer::kPoolExplosion)) : 0;
    }

    static bool GrenadeInAir(const View& v) {
        for (auto* node = v.play->GetActiveObjects(PlayLayer::kPoolGrenade).front; node != nullptr;
             node = node->next) {
            if (static_cast<Grenade*>(node->value)->GetBounceCount() == 0) return true;
        }
        return false;
    }

    void OnGameFrame(const View& v) {
        PlayLayer* play = v.play;
        const int grenades = Count(play->GetActiveObjects(PlayLayer::kPoolGrenade));
        const int explosions = Count(play->GetActiveObjects(PlayLayer::kPoolExplosion));
        const int heads = Count(play->GetActiveObjects(PlayLayer::kPoolZombieHead));
        const int blood = Count(play->GetActiveObjects(PlayLayer::kPoolBloodStreak)) +
                          Count(play->GetActiveObjects(PlayLayer::kPoolBloodStreak2)) +
                          Count(play->GetActiveObjects(PlayLayer::kPoolBloodDrop));

        // The first frame of the first game: the hints over a world standing
        // still, the player placed by the new game.
        if (v.Playing() && (play->IsMovementHintShowing() || play->IsGrenadeHintShowing()) && !Passed("hint")) {
            Reach("hint");
            Picture("hint");
        }
        if (v.Playing() && Passed("hint") && !play->IsMovementHintShowing() && !play->IsGrenadeHintShowing() &&
            play->GetBigMessageText() == "WAVE 1" && play->GetBigMessageState() == kBigMessageStanding &&
            !Passed("wave 1")) {
            Reach("wave 1");
            Picture("wave1");
        }
        if (play->GetCounter(PlayLayer::kKills) > 0 && !Passed("kill")) Reach("kill");
        if (grenades > 0 && !Passed("grenade thrown")) Reach("grenade thrown");
        // A grenade gone while still in its first flight, an explosion in
        // its place: set off by a tap in the air.
        if (m_previousGrenadeInAir && !GrenadeInAir(v) && explosions > m_previousExplosions &&
            !Passed("grenade set off in the air"))
            Reach("grenade set off in the air");
        // An explosion a few frames into its animation, a head and blood.
        m_explosionFrames = explosions > 0 ? m_explosionFrames + 1 : 0;
        if (v.Playing() && heads > 0 && m_explosionFrames >= 4 && blood > 0 && !Passed("busy")) {
            Reach("busy");
            Picture("busy");
        }
        if (play->GetWave() == 2 && !Passed("wave 2")) Reach("wave 2");
        if (play->GetOpenPage() == PlayLayer::kPausePage && !Passed("paused")) {
            Reach("paused");
            m_pausedAt = m_frame;
        }
        // Once the page has settled.
        if (Passed("paused") && !Passed("resumed") && play->GetOpenPage() == PlayLayer::kPausePage &&
            m_frame == m_pausedAt + 5)
            Picture("pause");
        if (Passed("paused") && !Passed("resumed") && v.Playing() && play->GetOpenPage() == PlayLayer::kNoPage)
            Reach("resumed");
        // Paused again to quit: remember where the game stood.
        if (Passed("resumed") && play->GetOpenPage() == PlayLayer::kPausePage && !Passed("paused again")) {
            Reach("paused again");
            m_quitWave = play->GetWave();
            m_quitScore = play->GetScore();
            m_quitLives = v.player != nullptr ? v.player->GetLives() : -1;
        }
        if (Passed("continue offered") && !Passed("continued") && v.Playing()) {
            Reach("continued");
            EXPECT_EQ(play->GetWave(), m_quitWave) << "continued in place";
            EXPECT_EQ(play->GetScore(), m_quitScore);
            ASSERT_NE(v.player, nullptr);
            EXPECT_EQ(v.player->GetLives(), m_quitLives);
        }
        if (v.GameOver() && Passed("continued") && !Passed("game over")) {
            Reach("game over");
            Picture("gameover");
            EXPECT_TRUE(Shown(play->GetEarnLifeButton())) << "a ready video offers a life";
        }
        if (Passed("game over") && !Passed("video") && play->IsEarnLifePending()) {
            // The video plays to its end: shown, completed (the reward), hidden,
            // one notice a frame.
            adnet::ForgeplayClient& video = adnet::ForgeplayClient::Shared();
            if (m_videoStep == 0) video.deliverVideoShown();
            if (m_videoStep == 1) video.deliverVideoCompleted(false);
            if (m_videoStep == 2) {
                video.deliverVideoHidden();
                Reach("video");
            }
            ++m_videoStep;
        }
        if (Passed("video") && !Passed("earned life") && v.Playing()) {
            Reach("earned life");
            ASSERT_NE(v.player, nullptr);
            EXPECT_EQ(v.player->GetLives(), 1);
            EXPECT_TRUE(play->IsCountdownActive());
            EXPECT_TRUE(v.manager->GetEarnLifeAlreadyUsed());
        }
        if (Passed("earned life") && v.GameOver() && !Passed("game over 2")) {
            Reach("game over 2");
            EXPECT_FALSE(Shown(play->GetEarnLifeButton())) << "one earned life a game";
        }
    }

    // The pixels of a moment's frame, and the state at that frame.
    void OnPicture(const kite::ApplicationHost::Frame& frame) {
        const std::string name = m_pictureName;
        pictures.insert(name);
        const std::string path = m_shotFolder + "/playthrough_" + name + ".png";
        ASSERT_TRUE(kite::ApplicationHost::writePng(path, frame)) << path;
        kitetest::PngImage image;
        ASSERT_TRUE(kitetest::readPng(path, &image)) << path;
        EXPECT_EQ(image.width, 1136) << name;
        EXPECT_EQ(image.height, 640) << name;
        EXPECT_GT(Colours(image), 12u) << name << " looks blank";

        const View& v = m_pictureView;
        if (name == "title") {
            EXPECT_TRUE(Shown(v.title->GetPlayItem()));
            EXPECT_TRUE(Shown(v.title->GetOptionsItem()));
        } else if (name == "stages") {
            EXPECT_TRUE(v.OnStageMenu());
        } else if (name == "hint") {
            EXPECT_TRUE(v.play->IsMovementHintShowing());
            ExpectWholePlayer(v);
        } else if (name == "wave1" || name == "busy") {
            ExpectHud(v);
            if (name == "wave1") {
                EXPECT_EQ(Text(v.play->GetBigMessageLabel()), "WAVE 1");
                EXPECT_TRUE(Shown(v.play->GetBigMessageLabel()));
            }
        } else if (name == "pause") {
            EXPECT_TRUE(Shown(v.play->GetDimBackground()));
            EXPECT_EQ(Text(v.play->GetPauseTitle()), "PAUSED");
            EXPECT_TRUE(Shown(v.play->GetPauseTitle()));
            const char* const buttons[3] = {"RESUME", "RESTART", "QUIT"};
            for (int i = 0; i < 3; ++i) {
                kite::Label* label = v.play->GetPauseButtonText(i)->GetLabel();
                EXPECT_EQ(Text(label), buttons[i]);
                EXPECT_TRUE(Shown(label)) << buttons[i];
            }
            ExpectHud(v);
        } else if (name == "gameover") {
            char score[32];
            char waves[32];
            std::snprintf(score, sizeof score, "  %i", v.play->GetScore());
            std::snprintf(waves, sizeof waves, "  %i", v.play->GetWave() - 1);
            EXPECT_EQ(Text(v.play->GetStatisticValue(0)), score);
            EXPECT_EQ(Text(v.play->GetStatisticValue(1)), waves);
            EXPECT_TRUE(Shown(v.play->GetStatisticValue(0)));
            EXPECT_TRUE(Shown(v.play->GetStatisticValue(1)));
            kite::Label* menu = v.play->GetMenuButton()->GetLabel();
            EXPECT_EQ(Text(menu), "MENU");
            EXPECT_TRUE(Shown(menu));
        }
    }

    // The legs, body and both hands drawn, each on screen and where the
    // figure stands: the four share one canvas, which the arm matrices turn
    // only a little about the shoulder and elbow.
    static void ExpectWholePlayer(const View& v) {
        ASSERT_NE(v.player, nullptr);
        kite::Node* legs = v.player->GetLegs();
        ASSERT_NE(legs, nullptr);
        const kite::Size screen = kite::Director::getInstance()->getWinSize();
        auto worldBox = [](kite::Node* node) {
            const kite::Rect box = node->getBoundingBox();
            kite::Node* parent = node->getParent();
            const kite::Vec2 a = parent->convertToWorldSpace(box.origin);
            const kite::Vec2 b = parent->convertToWorldSpace(box.origin + kite::Vec2(box.size.width, box.size.height));
            return kite::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
        };
        const kite::Rect legsBox = worldBox(legs);
        const kite::Vec2 legsCentre(legsBox.getMidX(), legsBox.getMidY());
        const std::pair<const char*, kite::Node*> parts[] = {
            {"legs", legs}, {"body", v.player->GetBody()}, {"left hand", v.player->GetLeftHand()},
            {"right hand", v.player->GetRightHand()}};
        for (const auto& part : parts) {
            SCOPED_TRACE(part.first);
            ASSERT_NE(part.second, nullptr);
            EXPECT_TRUE(Shown(part.second));
            ASSERT_EQ(part.second->getParent(), legs->getParent());
            const kite::Rect box = worldBox(part.second);
            EXPECT_GE(box.getMinX(), -0.02f * box.size.width) << "off the screen's left edge";
            EXPECT_GE(box.getMinY(), -0.02f * box.size.height) << "below the screen";
            EXPECT_LE(box.getMaxX(), screen.width);
            EXPECT_LE(box.getMaxY(), screen.height);
            // Where the legs are, to a tenth of the figure.
            EXPECT_NEAR(box.getMidX(), legsCentre.x, 0.1f * legsBox.size.width);
            EXPECT_NEAR(box.getMidY(), legsCentre.y, 0.1f * legsBox.size.height);
        }
    }

    // Score, best score, shells and lives as the player stands.
    static void ExpectHud(const View& v) {
        PlayLayer* play = v.play;
        ASSERT_NE(v.player, nullptr);
        const int score = play->GetScore();
        EXPECT_EQ(Text(play->GetScoreLabel()), std::to_string(score));
        const int best = std::max(score, v.manager->GetBestScore());
        EXPECT_EQ(Text(play->GetBestLabel()), "BEST:" + std::to_string(best));
        for (int i = 0; i < PlayLayer::kShellIcons; ++i) {
            EXPECT_EQ(Shown(play->GetShellIcon(i, false)), i < v.player->GetShells()) << "shell " << i;
            EXPECT_EQ(Shown(play->GetShellIcon(i, true)), i >= v.player->GetShells() && i < v.player->GetMaxShells())
                << "empty shell " << i;
        }
        for (int i = 0; i < PlayLayer::kLifeIcons; ++i) {
            EXPECT_EQ(Shown(play->GetLifeIcon(i, false)), i < v.player->GetLives()) << "life " << i;
            EXPECT_EQ(Shown(play->GetLifeIcon(i, true)), i >= v.player->GetLives() && i < v.player->GetMaxLives())
                << "empty life " << i;
        }
    }

    bool m_pictures;
    playthrough::GameOnHost* m_game = nullptr;
    std::string m_shotFolder;
    std::string m_pictureName;
    View m_pictureView;
    bool m_previousGrenadeInAir = false;
    int m_previousExplosions = 0;
    int m_videoStep = 0;
    uint64_t m_frame = 0;
    uint64_t m_pausedAt = 0;
    int m_explosionFrames = 0;
    int m_quitWave = -1;
    int m_quitScore = -1;
    int m_quitLives = -1;
};

// The first run's digests, for the replay.
std::vector<uint64_t>& FirstRunDigests() {
    static std::vector<uint64_t> digests;
    return digests;
}

// More frames than the script lasts: its quit ends the run.
constexpr int64_t kFrameLimit = 60 * 150;

TEST(Playthrough, FromLaunchToASecondGameOverAndBackToATitleWithoutContinue) {
    playthrough::GameOnHost game;
    Playthrough run(true);
    run.Run(game, kFrameLimit);
    EXPECT_LT(game.FramesRun(), kFrameLimit) << "the script's quit ended the run";

    const std::vector<std::string> expected = {
        "title",  "stages",  "hint",  "wave 1",     "kill",     "grenade thrown", "grenade set off in the air",
        "busy",   "wave 2",  "paused", "resumed",   "paused again", "quit",     "continue offered", "continued",
        "game over", "video", "earned life", "game over 2", "title again", "stages again"};
    std::string passed;
    for (const std::string& m : run.moments) passed += m + ", ";
    for (const std::string& m : expected) {
        bool found = false;
        for (const std::string& p : run.moments) found = found || p == m;
        EXPECT_TRUE(found) << "never reached: " << m << " (passed: " << passed << ")";
    }
    for (const char* name : {"title", "stages", "hint", "wave1", "busy", "pause", "gameover"}) {
        EXPECT_EQ(run.pictures.count(name), 1u) << "no picture of " << name;
    }
    FirstRunDigests() = run.digests;
}

TEST(Playthrough, ASecondRunGivesTheSameStateFrameByFrame) {
    if (FirstRunDigests().empty()) {
        playthrough::GameOnHost game;
        Playthrough first(false);
        first.Run(game, kFrameLimit);
        FirstRunDigests() = first.digests;
    }
    int64_t seconds = 120;
    if (const char* env = std::getenv("KITE_PLAYTHROUGH_REPLAY_SECONDS")) seconds = std::atoll(env);
    const int64_t frames = std::min<int64_t>(seconds * 60, static_cast<int64_t>(FirstRunDigests().size()));
    ASSERT_GT(frames, 0);

    // Whatever rand() held before, the launch seeds it again.
    std::srand(4242);
    playthrough::GameOnHost game;
    Playthrough replay(false);
    replay.Run(game, frames);
    ASSERT_EQ(replay.digests.size(), static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) {
        ASSERT_EQ(replay.digests[i], FirstRunDigests()[i]) << "the runs part at frame " << i + 1;
    }
}

} // namespace
