// The bridge functions: the game's platform-neutral code (the game manager's
// base) reaches the platform and its packages only through these thin
// wrappers, so another platform can supply its own set.
#pragma once

// The rating-prompt package hears that the application launched, came to
// the foreground, or that the user did a significant event.
void RatingPromptAppLaunched();
void RatingPromptAppEnteredForeground();
void RatingPromptSignificantEvent();
// Hands the six settings to the rating-prompt package (the day counts as
// fractional days, the two counts as integers).
void configureRatingPrompt(const char* appId, int daysUntilPrompt, int usesUntilPrompt,
                           int significantEventsUntilPrompt, bool debug, int daysBeforeReminding);

// The device's system version as a number (8.1 for "8.1"; 0 for text that
// is not a number).
float GetSystemVersion();

// Asks the platform's share sheet to share the texts, the URL and the image
// (each C string may be null: that item is left out). The result reaches
// GameManagerBase::OnShareFinished.
void ShareThroughAppDelegate(const char* text, const char* facebookText, const char* twitterText,
                             const char* emailText, const char* emailSubject, const char* url, const char* imageName);

// From system version 8 on, with at least one of the configuration's
// notification switches on, registers the types they name (badge 1, sound
// 2, alert 4) with the platform; otherwise nothing.
void RequestNotificationPermission();

// Seconds since 1 January 1970 on the device clock.
double GetTimeSince1970();
