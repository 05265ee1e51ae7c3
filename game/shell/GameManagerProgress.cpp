// The game manager's load behind the loading screen, its save and the choice
// of music.
#include "shell/GameManager.h"

#include <string>

#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "platform/UserDefault.h"
#include "shell/LegacySaveImport.h"

namespace {

// The sprite sheets the screens draw from, loaded by the load in this order
// (a frame name already cached keeps the earlier sheet's frame): everything
// the play screen draws, then the title's and the menus' frames.
const char* const kSpriteSheets[] = {"game_sprites.plist", "misc.plist"};

// Every effect the screens play, preloaded by the load in this order.
const char* const kPreloadedEffects[] = {
    "ui_btn_tap",     "disabled",      "item_pickup",    "achievement_unlocked", "clean_stage",
    "multikill",      "shotgun_shot",  "shotgun_pump",   "shotgun_reload",       "shotgun_full",
    "player_grunt1",  "player_grunt2", "noammo",         "explode_s1",           "explode_s2",
    "explode_b1",     "explode_b2",    "explode_head",   "zombie01",             "zombie02",
    "zombie03",       "zombie04",      "zombie05",       "zombie06",             "zombie07",
    "zombie08",       "zombie09",      "zombie10",       "zombie_die01",         "zombie_die02",
    "zombie_die03",   "zombie_die04",  "zombie_die05",   "grenade_pin",          "grenade_throw",
    "grenade_bounce", "grenade_explode", "respawn_count",
};
static_assert(sizeof kPreloadedEffects / sizeof kPreloadedEffects[0] == 38, "38 effects");

// The first game track plays a little softer.
constexpr float kFirstTrackVolume = 0.9f;
constexpr float kFullVolume = 1.0f;

} // namespace

bool GameManager::LoadSettings() {
    if (m_loaded) return true;
    GameManagerBase::LoadSettings();

    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) {
        kite::log("GameManager::LoadSettings: no settings store; starting without saved progress");
        UnlockFirstStageAndTrack();
    } else {
        // Only progress taken from an older save has no digest yet. Counting
        // every load without "ImportDone" as an import would let a store
        // with that flag cleared sign whatever it holds.
        bool imported = false;
        if (!store->getBoolForKey("ImportDone", false)) imported = ImportLegacySave() > 0;
        m_nextMusicTrack = 0;
        const DigestCheck check = LoadCheckedProgress(store, imported);
        if (check == kDigestMatches || imported) {
            // Imported progress gets its first digest here.
            SaveSettings(true);
        } else if (check == kDigestUnavailable) {
            kite::log("GameManager::LoadSettings: the saved progress could not be checked; kept as loaded");
        }
    }

    // A sheet that cannot be loaded is logged by the cache (a later call
    // tries it again); the load goes on.
    kite::SpriteFrameCache* frames = kite::SpriteFrameCache::getInstance();
    for (const char* sheet : kSpriteSheets) frames->addSpriteFramesWithFile(sheet);

    // The menu and game scenes come between the sprite sheets and the sounds.
    CreateMenuAndGameScenes();

    for (const char* effect : kPreloadedEffects) PreloadSoundEffect(effect);

    m_loaded = true;
    return true;
}

void GameManager::SaveSettings(bool flush) {
    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) {
        kite::log("GameManager::SaveSettings: no settings store; nothing saved");
        return;
    }
    if (IsReadFromStore()) {
        WriteToStore(store);
    } else {
        kite::log("GameManager::SaveSettings: the progress has not been loaded yet; not writing it");
    }
    if (flush) store->flush();
}

void GameManager::PlayMenuMusic() {
    PlayMusic("music_menu", true);
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->setBackgroundMusicVolume(kFullVolume);
}

void GameManager::PlayGameMusic() {
    const int track = DrawGameMusicTrack();
    if (track >= 1 && track <= kMusicTrackCount) PlayMusic("music_game" + std::to_string(track), true);
    m_lastPlayedMusicTrack = track;
    m_nextMusicTrack = 0;
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) {
        audio->setBackgroundMusicVolume(track == 1 ? kFirstTrackVolume : kFullVolume);
    }
}
