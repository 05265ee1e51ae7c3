/*
 * Holds the process-wide device record, which starts as the phone defaults, and converts between
 * points and pixels without float drift. A scale is first written as its shortest decimal, then
 * turned into a reduced fraction. Pixel sizes are then worked out in integer arithmetic with that
 * fraction, falling back to float arithmetic when it cannot be formed. Environment locale entries
 * are trimmed, checked and deduplicated into identifiers, with "en" as the last resort.
 */
#include "platform/device/DeviceFacts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <sstream>

namespace kite {
namespace device {

namespace {

DeviceFacts& current() {
    // Built on first use, so LANGUAGE and LANG are read then; a later change to them counts only
    // after resetDeviceFacts().
    static DeviceFacts facts = DeviceFacts::defaults(DeviceModel::Phone);
    return facts;
}

// "pt_BR.UTF-8" -> "pt-BR"; empty when the entry names no language.
std::string localeIdentifier(std::string entry) {
    // Cuts at the first '.' or '@', so "sr_RS@latin" becomes "sr_RS".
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
    // "pt-BR" has two letters before its hyphen and passes; "english" has seven and is dropped.
    if (languageLength < 2 || languageLength > 3) {
        return {};
    }
    for (size_t i = 0; i < entry.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(entry[i]);
        bool ok = i < languageLength ? std::isalpha(c) != 0 : (std::isalnum(c) != 0 || c == '-');
        // A hyphen must be followed by a non-hyphen character, which rejects a trailing "en-" and
        // an empty subtag as in "en--US".
        if (!ok || (c == '-' && (i + 1 == entry.size() || entry[i + 1] == '-'))) {
            return {};
        }
    }
    // Only the language is lowercased and subtags keep their case, so "PT_br" gives "pt-br".
    for (size_t i = 0; i < languageLength; ++i) {
        entry[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(entry[i])));
    }
    return entry;
}

} // namespace

std::string scaleDecimal(float scale) {
    if (!std::isfinite(scale) || !(scale > 0.0f)) {
        return {};
    }
    char text[64];
    // to_chars with a format but no precision writes the shortest digits that read back as the
    // same float, which is what gives "1.2" for 1.2f.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, scale, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
}

bool exactScale(float scale, ExactScale& out) {
    // Both bounds keep a side of up to INT_MAX pixels times either term in
    // an int64_t.
    constexpr int64_t LARGEST_TERM = 1000000000;
    const std::string text = scaleDecimal(scale);
    if (text.empty()) {
        return false;
    }
    int64_t numerator = 0;
    int64_t denominator = 1;
    bool belowPoint = false;
    for (const char c : text) {
        if (c == '.') {
            belowPoint = true;
            continue;
        }
        // Digits build the numerator with the point dropped, and each digit after the point
        // multiplies the denominator by 10: "1.25" gives 125 over 100, reduced by the gcd of 25 to
        // 5 over 4.
        numerator = numerator * 10 + (c - '0');
        if (belowPoint) {
            denominator *= 10;
        }
        // Checked after every digit, so a very large scale is refused before either term can
        // overflow int64_t.
        if (numerator > LARGEST_TERM || denominator > LARGEST_TERM) {
            return false;
        }
    }
    const int64_t common = std::gcd(numerator, denominator);
    out.pixels = numerator / common;
    out.points = denominator / common;
    return true;
}

int pixelsOfWholePoints(float points, float scale) {
    const int wholePoints = static_cast<int>(points);
    ExactScale exact;
    if (!exactScale(scale, exact)) {
        // With no exact fraction, the float product is truncated instead.
        return static_cast<int>(static_cast<float>(wholePoints) * scale);
    }
    // The points are truncated first, then multiplied before dividing: 1000.7 points at 1.2 give
    // 1000 * 6 / 5 = 1200.
    return static_cast<int>(wholePoints * exact.pixels / exact.points);
}

float pointsOfPixels(int pixels, float scale) {
    ExactScale exact;
    // Exact only for a multiple of the fraction's pixel term: 1200 at 1.2 (6/5) gives 1200 / 6 * 5
    // = 1000, while 1201 falls back to float division.
    if (exactScale(scale, exact) && pixels % exact.pixels == 0) {
        return static_cast<float>(pixels / exact.pixels * exact.points);
    }
    return static_cast<float>(pixels) / scale;
}

int DeviceFacts::pixelWidth() const {
    return pixelsOfWholePoints(screenWidth, scale);
}

int DeviceFacts::pixelHeight() const {
    return pixelsOfWholePoints(screenHeight, scale);
}

bool DeviceFacts::setPixelSize(int width, int height, float newScale) {
    // Written as !(newScale > 0) so that a NaN scale is refused too.
    if (width <= 0 || height <= 0 || !(newScale > 0.0f)) {
        return false;
    }
    scale = newScale;
    // The scale is stored before the sides, so 2400 x 1200 pixels at 2 give 1200 x 600 points, and
    // pixelWidth() then gives 2400 again.
    screenWidth = pointsOfPixels(width, newScale);
    screenHeight = pointsOfPixels(height, newScale);
    return true;
}

DeviceFacts DeviceFacts::defaults(DeviceModel model) {
    DeviceFacts facts;
    facts.model = model;
    if (model == DeviceModel::Tablet) {
        facts.screenWidth = 1024.0f;
        facts.screenHeight = 768.0f;
    }
    // Either variable may be unset; with neither giving a usable entry, the list is just "en".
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
        // Empty pieces between colons become empty entries, which localeIdentifier rejects.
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
        // The first place wins: LANGUAGE "fr:fr_FR" with LANG "fr_FR.UTF-8" gives fr, fr-FR.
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
