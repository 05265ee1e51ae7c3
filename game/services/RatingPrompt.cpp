/*
 * Keeps one RatingPrompt as a function-local static, made on the first Shared call. Each notice
 * appends its label to m_calls, and Configure also stores the settings. ResetForTesting restores
 * every member's initial value.
 */
#include "services/RatingPrompt.h"

RatingPrompt& RatingPrompt::Shared() {
    static RatingPrompt prompt;
    return prompt;
}

void RatingPrompt::ResetForTesting() {
    RatingPrompt& prompt = Shared();
    prompt.m_settings = Settings();
    prompt.m_configured = false;
    prompt.m_calls.clear();
}

void RatingPrompt::Configure(const Settings& settings) {
    m_settings = settings;
    m_configured = true;
    m_calls.push_back("configure");
}

void RatingPrompt::AppLaunched() { m_calls.push_back("launched"); }
void RatingPrompt::AppEnteredForeground() { m_calls.push_back("foreground"); }
void RatingPrompt::UserDidSignificantEvent() { m_calls.push_back("significant event"); }
