#include "platform/device/DeviceFacts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace kite {
namespace device {

namespace {

DeviceFacts& current() {
    static DeviceFacts facts = DeviceFacts::defaults(DeviceModel::Phone);
    return facts;
}

// "pt_BR.UTF-8" -> "pt-BR"; empty when the entry names no language.
std::string localeIdentifier(std::string entry) {
    entry = entry.substr(0, entry.find_first_of(".@"));
    if (entry.empty() || entry == "C" || entry == "POSIX") {
        return {};
    }
    std::replace(entry.begin(), entry.end(), '_', '-');
    // A language code of two or three letters, then optional subtags of
    // letters and digits.
    size_t languageLength = entry.find('-');
    if (languageLength == std::string::npos) {
        languageLength = entry.size();
    }
    if (languageLength < 2 || languageLength > 3) {
        return {};
    }
    for (size_t i = 0; i < entry.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(entry[i]);
        bool ok = i < languageLength ? std::isalpha(c) != 0 : (std::isalnum(c) != 0 || c == '-');
        if (!ok || (c == '-' && (i + 1 == entry.size() || entry[i + 1] == '-'))) {
            return {};
        }
    }
    for (size_t i = 0; i < languageLength; ++i) {
        entry[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(entry[i])));
    }
    return entry;
}

} // namespace

int DeviceFacts::pixelWidth() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(screenWidth)) * scale);
}

int DeviceFacts::pixelHeight() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(screenHeight)) * scale);
}

bool DeviceFacts::setPixelSize(int width, int height, float newScale) {
    if (width <= 0 || height <= 0 || !(newScale > 0.0f)) {
        return false;
    }
    scale = newScale;
    screenWidth = static_cast<float>(width) / newScale;
    screenHeight = static_cast<float>(height) / newScale;
    return true;
}

DeviceFacts DeviceFacts::defaults(DeviceModel model) {
    DeviceFacts facts;
    facts.model = model;
    if (model == DeviceModel::Tablet) {
        facts.screenWidth = 1024.0f;
        facts.screenHeight = 768.0f;
    }
    facts.preferredLanguages = languagesFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LANG"));
    return facts;
}

const DeviceFacts& deviceFacts() {
    return current();
}

void setDeviceFacts(const DeviceFacts& facts) {
    current() = facts;
}

void resetDeviceFacts() {
    current() = DeviceFacts::defaults(DeviceModel::Phone);
}

std::vector<std::string> languagesFromEnvironment(const char* language, const char* lang) {
    std::vector<std::string> entries;
    if (language) {
        std::istringstream list(language);
        std::string entry;
        while (std::getline(list, entry, ':')) {
            entries.push_back(entry);
        }
    }
    if (lang) {
        entries.push_back(lang);
    }
    std::vector<std::string> result;
    for (const std::string& entry : entries) {
        std::string id = localeIdentifier(entry);
        if (!id.empty() && std::find(result.begin(), result.end(), id) == result.end()) {
            result.push_back(id);
        }
    }
    if (result.empty()) {
        result.push_back("en");
    }
    return result;
}

} // namespace device
} // namespace kite
