#include "services/LocalizationManager.h"

namespace {
LocalizationManager* s_instance = nullptr;
} // namespace

LocalizationManager* LocalizationManager::GetInstance() {
    if (s_instance == nullptr) s_instance = new LocalizationManager();
    return s_instance;
}

void LocalizationManager::ResetForTesting() { delete s_instance; }

LocalizationManager::~LocalizationManager() {
    if (s_instance == this) s_instance = nullptr;
}
