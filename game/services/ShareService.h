// The share: what the platform application delegate does when the game asks
// to share (GameManagerBase::SocialShare through ShareThroughAppDelegate).
// The five texts are copied into the process-wide share texts; a share sheet
// is presented with an ActivityProvider (which answers each activity with
// its own text) as the first item, then the URL and the image when given;
// its completion reaches GameManagerBase::OnShareFinished with whether the
// activity completed. On a tablet whose sheet offers popovers it is a
// popover from (half the width, a quarter of the height) of the root view;
// otherwise it is presented modally.
//
// Main thread only.
#pragma once

#include <string>

#include "platform/ShareSheet.h"

struct ShareTexts {
    std::string general;
    std::string facebook;
    std::string twitter;
    std::string emailBody;
    std::string emailSubject;
};

// The texts of the latest share (empty before the first); they stay until
// the next share overwrites them.
const ShareTexts& CurrentShareTexts();

// Answers from the current share texts: the Facebook text for the Facebook
// activity, the Twitter text for Twitter, the e-mail body (and, as the only
// subject, the e-mail subject) for mail, the general text for any other.
class ActivityProvider : public kite::ShareItemProvider {
public:
    std::string placeholderItem() override;
    std::string itemForActivityType(const std::string& activityType) override;
    std::string subjectForActivityType(const std::string& activityType) override;
};

// The full share. url and imageName (a resource name) may be null; an image
// that cannot be found is left out, with a log line.
void SocialShare(const ShareTexts& texts, const char* url, const char* imageName);

// The simpler share (nothing in the game calls it): the text itself for
// every activity, the optional URL and an image from a file path.
void SocialShareText(const std::string& text, const char* url, const char* imagePath);

// Tests only: the share texts back to empty.
void ResetShareTextsForTesting();
