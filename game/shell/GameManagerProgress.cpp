// The game manager's load behind the loading screen and its save.
#include "shell/GameManager.h"

#include "base/Log.h"
#include "platform/UserDefault.h"
#include "shell/LegacySaveImport.h"

bool GameManager::LoadSettings() {
    if (m_loaded) return true;
    GameManagerBase::LoadSettings();

    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) {
        kite::log("GameManager::LoadSettings: no settings store; starting without saved progress");
        UnlockFirstStageAndTrack();
    } else {
        bool imported = false;
        if (!store->getBoolForKey("ImportDone", false)) {
            ImportLegacySave();
            imported = true;
        }
        m_nextMusicTrack = 0;
        ReadFromStore(store);
        UnlockFirstStageAndTrack();
        const DigestCheck check = CheckStoredDigest(store);
        if (check == kDigestMatches || imported) {
            // Imported progress gets its first digest here.
            SaveSettings(true);
        } else if (check == kDigestDiffers) {
            // Edited outside the game: quietly back to the start; the next
            // save stores the reset.
            ResetCoveredProgress();
        } else {
            kite::log("GameManager::LoadSettings: the saved progress could not be checked; kept as loaded");
        }
    }

    // The menu and game scenes come between the sprite sheets and the sounds.
    CreateMenuAndGameScenes();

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
