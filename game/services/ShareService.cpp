/*
 * Presents the platform share sheet for the game's shares and answers the sheet's questions about
 * each activity. SocialShare copies its texts into a function-local static before presenting, and
 * ActivityProvider reads that static each time the sheet asks, so the provider answers from the
 * latest share. SocialShareText instead gives the sheet a FixedTextProvider that holds its own
 * copy, and it leaves the stored texts untouched. Both keep the optional image only when it
 * resolves to a file that exists. Both then go through present(), which chooses popover or modal
 * and sends the completion to GameManagerBase::OnShareFinished.
 */
#include "services/ShareService.h"

#include <memory>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "platform/SystemInfo.h"
#include "services/RootViewController.h"
#include "shell/GameManagerBase.h"

namespace {

// As a function-local static, the texts exist before the first share, with all five strings empty.
ShareTexts& shareTexts() {
    static ShareTexts texts;
    return texts;
}

// Answers every activity with one text (the simpler share).
class FixedTextProvider : public kite::ShareItemProvider {
public:
    explicit FixedTextProvider(std::string text) : m_text(std::move(text)) {}
    std::string placeholderItem() override { return m_text; }
    std::string itemForActivityType(const std::string&) override { return m_text; }
    std::string subjectForActivityType(const std::string&) override { return std::string(); }

private:
    std::string m_text;
};

// Returns an empty path for a null name or a file that does not exist, and an empty path leaves
// the image out of the request. A resource name is first resolved through FileUtils; a plain path
// is checked as given.
std::string imagePathFor(const char* name, bool isResourceName) {
    if (name == nullptr) return std::string();
    kite::FileUtils* files = kite::FileUtils::getInstance();
    std::string path = isResourceName ? files->fullPathForFilename(name) : std::string(name);
    if (path.empty() || !files->isFileExist(path)) {
        kite::log("Share: image %s not found; shared without it", name);
        return std::string();
    }
    return path;
}

// On a tablet whose sheet supports popovers, the popover is anchored on the root view's frame, or
// on the main screen bounds when there is no root view controller. For example, a 1024x768 frame
// gives the anchor (512, 192). Otherwise the request keeps its default, modal fields.
void present(kite::ShareRequest request) {
    if (kite::SystemInfo::isTabletIdiom() && kite::ShareSheet::supportsPopover()) {
        RootViewController* controller = RootViewController::Current();
        const kite::Rect frame = controller != nullptr ? controller->View().Frame()
                                                       : kite::Rect(kite::Vec2(0, 0), kite::SystemInfo::mainScreenBounds());
        request.popover = true;
        request.anchorX = frame.size.width / 2;
        request.anchorY = frame.size.height / 4;
    }
    // The activity type is ignored; only whether the activity completed reaches the game manager.
    kite::ShareSheet::present(request, [](const std::string&, bool completed) {
        GameManagerBase::GetInstance()->OnShareFinished(completed);
    });
}

} // namespace

const ShareTexts& CurrentShareTexts() { return shareTexts(); }

// Assigning a fresh ShareTexts empties all five strings.
void ResetShareTextsForTesting() { shareTexts() = ShareTexts(); }

std::string ActivityProvider::placeholderItem() { return shareTexts().general; }

// Compares the type with the sheet's activity constants in order; an unknown or empty type falls
// through to the general text.
std::string ActivityProvider::itemForActivityType(const std::string& activityType) {
    const ShareTexts& texts = shareTexts();
    if (activityType == kite::ShareSheet::kActivityFacebook) return texts.facebook;
    if (activityType == kite::ShareSheet::kActivityTwitter) return texts.twitter;
    if (activityType == kite::ShareSheet::kActivityMail) return texts.emailBody;
    return texts.general;
}

std::string ActivityProvider::subjectForActivityType(const std::string& activityType) {
    if (activityType == kite::ShareSheet::kActivityMail) return shareTexts().emailSubject;
    return std::string();
}

void SocialShare(const ShareTexts& texts, const char* url, const char* imageName) {
    // The copy has to come before presenting, because ActivityProvider holds no texts of its own
    // and reads the static whenever the sheet queries it; a later share therefore also changes
    // what an earlier provider answers.
    shareTexts() = texts;
    kite::ShareRequest request;
    request.provider = std::make_shared<ActivityProvider>();
    if (url != nullptr) request.url = url;
    request.imagePath = imagePathFor(imageName, true);
    present(request);
}

// The stored share texts are not touched here, and imagePath is checked as a file path rather than
// resolved as a resource name.
void SocialShareText(const std::string& text, const char* url, const char* imagePath) {
    kite::ShareRequest request;
    request.provider = std::make_shared<FixedTextProvider>(text);
    if (url != nullptr) request.url = url;
    request.imagePath = imagePathFor(imagePath, false);
    present(request);
}
