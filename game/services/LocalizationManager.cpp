/*
 * Keeps one LocalizationManager in s_localizationManager, made on first GetInstance. The
 * destructor clears that pointer, so after a delete the next GetInstance builds a fresh instance.
 */
#include "services/LocalizationManager.h"

namespace {
LocalizationManager* s_localizationManager = nullptr;
} // namespace

LocalizationManager* LocalizationManager::GetInstance() {
    if (s_localizationManager == nullptr) s_localizationManager = new LocalizationManager();
    return s_localizationManager;
}

void LocalizationManager::ResetForTesting() { delete s_localizationManager; }

LocalizationManager::~LocalizationManager() {
    if (s_localizationManager == this) s_localizationManager = nullptr;
}
