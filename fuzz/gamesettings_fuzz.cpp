// The game's reading of its settings store: the input is the settings file
// a player's device holds. The game is launched on it as the program does
// (the loading scene's load: the saved values, the digest check, the sheets,
// the menu), the title's PLAY is pressed (which offers to continue a saved
// game), and a saved game is continued and played for its first frames; then
// the program ends and the next input starts afresh.
//
// What every file must keep: no crash; after the load every saved value is
// within what play can produce; the continued game starts in range (wave,
// score, lives, shells and grenades) and stays there. One input takes
// seconds, so the libFuzzer program allows 300 s for one (not 60).
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "game/services/ServiceStandIns.h"
#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/RunLoop.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "shell/AppConfig.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "shell/MainMenuLayer.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"
#include "support/HeadlessApp.h"

namespace {

// Audio that does nothing: the fuzzer needs no sound device, and decoding
// every effect for each input would only slow it down.
class SilentAudio : public KiteSound::SimpleAudioEngine {
public:
    void preloadBackgroundMusic(const char*) override {}
    void playBackgroundMusic(const char*, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void rewindBackgroundMusic() override {}
    bool willPlayBackgroundMusic() override { return false; }
    bool isBackgroundMusicPlaying() override { return false; }
    float getBackgroundMusicVolume() override { return 1.0f; }
    void setBackgroundMusicVolume(float) override {}
    float getEffectsVolume() override { return 1.0f; }
    void setEffectsVolume(float) override {}
    unsigned int playEffect(const char*, bool, float, float, float) override { return 1; }
    void pauseEffect(unsigned int) override {}
    void pauseAllEffects() override {}
    void resumeEffect(unsigned int) override {}
    void resumeAllEffects() override {}
    void stopEffect(unsigned int) override {}
    void stopAllEffects() override {}
    void preloadEffect(const char*) override {}
    void unloadEffect(const char*) override {}
};

class FuzzManager : public GameManager {
public:
    static FuzzManager* Create() { return new FuzzManager(); }

protected:
    FuzzManager() = default;
    KiteSound::SimpleAudioEngine* GetAudioEngine() override { return &m_audio; }

private:
    SilentAudio m_audio;
};

std::string docs() { return kitefuzz::scratchFolder() + "docs/"; }
std::string caches() { return kitefuzz::scratchFolder() + "caches/"; }

void refresh(int count) {
    for (int i = 0; i < count; ++i) kite::device::RunLoop::main().runOnce();
}

void checkSavedValuesInRange(const GameManager& m) {
    FUZZ_CHECK(m.GetSavegameWave() >= 0 && m.GetSavegameWave() <= GameProgress::kMostWave);
    FUZZ_CHECK(m.GetSavegameScore() >= 0);
    FUZZ_CHECK(m.GetSavegameStage() >= 0 && m.GetSavegameStage() < GameProgress::kStageCount);
    FUZZ_CHECK(m.GetSavegameMaxLives() >= 0 && m.GetSavegameMaxLives() <= Player::kMostLives);
    FUZZ_CHECK(m.GetSavegameLives() >= 0 && m.GetSavegameLives() <= m.GetSavegameMaxLives());
    FUZZ_CHECK(m.GetSavegameMaxBullets() >= 0 && m.GetSavegameMaxBullets() <= Player::kMostShells);
    FUZZ_CHECK(m.GetSavegameBullets() >= 0 && m.GetSavegameBullets() <= m.GetSavegameMaxBullets());
    FUZZ_CHECK(m.GetSavegameMaxGrenades() >= 0 && m.GetSavegameMaxGrenades() <= Player::kMostGrenades);
    FUZZ_CHECK(m.GetSavegameGrenades() >= 0 && m.GetSavegameGrenades() <= m.GetSavegameMaxGrenades());
    FUZZ_CHECK(m.GetBestScore() >= 0);
    FUZZ_CHECK(m.GetBestWavesSurvived() >= 0 && m.GetBestWavesSurvived() < GameProgress::kMostWave);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        FUZZ_CHECK(m.GetStatistic(static_cast<GameProgress::Statistic>(i)) >= 0);
    }
}

void checkPlayInRange(PlayLayer* play) {
    FUZZ_CHECK(play->GetWave() >= 1 && play->GetWave() <= GameProgress::kMostWave);
    FUZZ_CHECK(play->GetScore() >= 0);
    for (int i = 0; i < PlayLayer::kGameCounterCount; ++i) {
        FUZZ_CHECK(play->GetCounter(static_cast<PlayLayer::GameCounter>(i)) >= 0);
    }
    if (Player* player = play->GetPlayerFigure()) {
        FUZZ_CHECK(player->GetLives() <= player->GetMaxLives() && player->GetMaxLives() <= Player::kMostLives);
        FUZZ_CHECK(player->GetShells() <= player->GetMaxShells() && player->GetMaxShells() <= Player::kMostShells);
        FUZZ_CHECK(player->GetGrenades() <= player->GetMaxGrenades());
    }
}

kite::device::DeviceFacts s_facts;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
#ifdef KITE_LIBFUZZER_RUN
    // One input launches the whole game, up to two seconds unloaded and a
    // minute on a busy machine: libFuzzer's hang limit for one input goes
    // from the runs' 60 s to 300 s (a flag after the others wins).
    static std::vector<char*> args(*argv, *argv + *argc);
    static char longerTimeout[] = "-timeout=300";
    args.push_back(longerTimeout);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
#else
    (void)argc;
    (void)argv;
#endif
    ::mkdir(docs().c_str(), 0777);
    ::mkdir(caches().c_str(), 0777);
    s_facts = kite::device::DeviceFacts::defaults(kite::device::DeviceModel::Phone);
    if (!s_facts.setPixelSize(1136, 640, 2.0f)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kitefuzz::clearFolder(docs());
    kitefuzz::clearFolder(caches());
    kitefuzz::writeFile(docs() + "UserDefault.plist", data, size);

    // The program starts as the game's launch tests start it.
    kite::device::setDeviceFacts(s_facts);
    servicestest::resetServices();
    AppConfig::ResetForTesting();
    kite::PlatformFolders::setDocumentsPath(docs());
    kite::PlatformFolders::setCachesPath(caches());
    kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);
    auto delegate = std::make_unique<AppDelegate>();
    kitetest::HeadlessOptions options; // the phone's 1136 x 640 pixels at scale 2
    options.withApplication = false;
    auto app = std::make_unique<kitetest::HeadlessApp>(options);
    if (!app->ok()) {
        std::fprintf(stderr, "fuzz: no off-screen GL context: %s\n", app->error().c_str());
        std::abort();
    }
    GameManager* manager = FuzzManager::Create();
    auto controller = std::make_unique<AppController>();
    controller->DidFinishLaunching();
    delegate->run();
    kite::Director* director = kite::Director::getInstance();
    // The loading scene shows, loads in its first update, then gives way.
    for (int i = 0; i < 240 && (manager->GetMenuScene() == nullptr ||
                                director->getRunningScene() != manager->GetMenuScene());
         ++i) {
        refresh(1);
    }
    FUZZ_CHECK(manager->IsLoaded());
    FUZZ_CHECK(director->getRunningScene() == manager->GetMenuScene());
    checkSavedValuesInRange(*manager);

    // PLAY on the title: the continue page when a game can be continued.
    auto* title = dynamic_cast<MainMenuLayer*>(static_cast<MenuScene*>(manager->GetMenuScene())->GetMenuLayer(0));
    FUZZ_CHECK(title != nullptr);
    title->OnMenuItemPressed(title->GetPlayItem());
    refresh(2);
    if (manager->GetSavegameWave() > 1) {
        FUZZ_CHECK(title->GetPage() == MainMenuLayer::kPageContinue);
        // YES: the saved game goes on.
        title->HidePage();
        auto* play = dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
        FUZZ_CHECK(play != nullptr);
        play->ContinueSavedGame();
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        checkPlayInRange(play);
        refresh(20);
        checkPlayInRange(play);
    }

    // The program ends as it does on quitting.
    controller.reset();
    GameManager::DestroyInstance();
    app.reset();
    delegate.reset();
    servicestest::resetServices();
    AppConfig::ResetForTesting();
    kite::UserDefault::destroyInstance();
    kite::FileUtils::destroyInstance();
    kite::PlatformFolders::reset();
    return 0;
}
