/*
 * Fills the shared identifier record from a property list found through the file utilities, or
 * from an already parsed dictionary. Load rejects a missing file or an empty dictionary before
 * touching the record; LoadFromMap always succeeds, leaving each missing or non-text key empty.
 */
#include "services/AdSettings.h"

#include "base/FileUtils.h"
#include "base/Log.h"

const char* const AdSettings::kFileName = "AdNetworks.plist";

AdSettings& AdSettings::Shared() {
    static AdSettings settings;
    return settings;
}

void AdSettings::ResetForTesting() {
    // Empties the identifiers and marks the record unloaded.
    Shared().m_ids = AdIdentifiers();
    Shared().m_loaded = false;
}

bool AdSettings::Load(const std::string& file) {
    kite::FileUtils* files = kite::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    // An empty path means the file utilities could not resolve the name.
    if (path.empty() || !files->isFileExist(path)) {
        kite::log("Advertising settings: %s not found; the networks get no identifiers", file.c_str());
        return false;
    }
    kite::ValueMap map = files->getValueMapFromFile(path);
    // An empty but valid dictionary is rejected too.
    if (map.empty()) {
        kite::log("Advertising settings: %s is not a readable property list", file.c_str());
        return false;
    }
    return LoadFromMap(map);
}

bool AdSettings::LoadFromMap(const kite::ValueMap& map) {
    AdIdentifiers ids;
    struct Field {
        const char* key;
        // A pointer to member lets one loop fill every field from its key.
        std::string AdIdentifiers::*value;
    };
    static const Field fields[] = {
        {"ForgeplayGameId", &AdIdentifiers::forgeplayGameId},
        {"MedlorAppKey", &AdIdentifiers::medlorAppKey},
        {"StorvidAppId", &AdIdentifiers::storvidAppId},
        {"ZonaraAppId", &AdIdentifiers::zonaraAppId},
        {"ZonaraZoneId", &AdIdentifiers::zonaraZoneId},
        {"PactwaveAppId", &AdIdentifiers::pactwaveAppId},
        {"PactwaveAppSignature", &AdIdentifiers::pactwaveAppSignature},
        {"AdUnitId", &AdIdentifiers::adUnitId},
        {"InterstitialAppId", &AdIdentifiers::interstitialAppId},
        {"BanrixTestDevice", &AdIdentifiers::banrixTestDevice},
    };
    for (const Field& field : fields) {
        auto it = map.find(field.key);
        // A value of another type, such as a number, is not converted.
        if (it == map.end() || it->second.getType() != kite::Value::Type::STRING) {
            kite::log("Advertising settings: %s is missing or not text; left empty", field.key);
            continue;
        }
        ids.*field.value = it->second.asString();
    }
    // The whole record is replaced at once, so a key missing from this read ends up empty even if
    // an earlier Load set it.
    m_ids = ids;
    m_loaded = true;
    return true;
}
