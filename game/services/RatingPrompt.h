// RatingPrompt: stand-in for the rating-prompt package (the one that asks
// the player, after enough days, uses and significant events, to rate the
// game). It records its settings and every notice it is given; it never
// shows a prompt and never opens the store.
//
// One process-wide instance; ResetForTesting empties it. Main thread only.
#pragma once

#include <string>
#include <vector>

class RatingPrompt {
public:
    struct Settings {
        std::string appId;
        double daysUntilPrompt = 0.0;
        int usesUntilPrompt = 0;
        int significantEventsUntilPrompt = 0;
        bool debug = false;
        double daysBeforeReminding = 0.0;
    };

    static RatingPrompt& Shared();
    static void ResetForTesting();

    void Configure(const Settings& settings);
    // The application launched / came to the foreground, allowing a prompt.
    void AppLaunched();
    void AppEnteredForeground();
    // The user did something that counts towards a prompt.
    void UserDidSignificantEvent();

    bool IsConfigured() const { return m_configured; }
    const Settings& GetSettings() const { return m_settings; }
    // Every call, oldest first ("configure", "launched", "foreground",
    // "significant event").
    const std::vector<std::string>& Calls() const { return m_calls; }

private:
    RatingPrompt() = default;

    Settings m_settings;
    bool m_configured = false;
    std::vector<std::string> m_calls;
};
