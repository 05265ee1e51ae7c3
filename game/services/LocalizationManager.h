// LocalizationManager: holds the game's current language (the engine's
// language numbers: 0 English, 1 Chinese, 7 Russian, 8 Korean, 9 Japanese,
// ...). It starts at 0 whatever the device prefers and changes only through
// GameManagerBase::SetLanguage. Its table of translated texts is kept for
// ports that fill it; nothing here does.
//
// One process-wide instance, made on first use; ResetForTesting destroys it
// (the next GetInstance makes a fresh one). Main thread only.
#pragma once

#include <map>
#include <string>

class LocalizationManager {
public:
    static LocalizationManager* GetInstance();
    static void ResetForTesting();

    virtual ~LocalizationManager();

    int GetCurrentLanguage() const { return m_currentLanguage; }
    void SetCurrentLanguage(int language) { m_currentLanguage = language; }

    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

private:
    LocalizationManager() = default;

    int m_currentLanguage = 0;
    std::map<std::string, std::string> m_texts;
};
