// Unicode conversions (kite::StringUtils) on arbitrary bytes, read as UTF-8
// and as UTF-16 units: the strict converters must agree with the validity
// test with each other and round-trip whatever they accept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "base/StringUtils.h"

namespace {

using namespace kite::StringUtils;

// A leading 0xFEFF is skipped and a leading 0xFFFE swaps the text, so only
// texts starting with neither convert back unchanged.
bool startsWithByteOrderUnit(const std::u16string& s) {
    return !s.empty() && (s[0] == 0xFEFF || s[0] == 0xFFFE);
}

void asUTF8(const std::string& text) {
    std::u16string u16;
    std::u32string u32;
    const bool valid = isValidUTF8(text);
    FUZZ_CHECK(UTF8ToUTF16(text, u16) == valid);
    FUZZ_CHECK(UTF8ToUTF32(text, u32) == valid);
    if (!valid) return;

    // Both stop at U+0000.
    const std::string upToZero = text.substr(0, text.find('\0'));
    size_t codePoints = 0;
    for (char16_t unit : u16) codePoints += (unit < 0xDC00 || unit > 0xDFFF) ? 1 : 0;
    FUZZ_CHECK(codePoints == u32.size());

    // A text that starts with U+FFFE reads as byte-swapped, which may not
    // convert; any other must come back as it was.
    std::string back;
    if (!startsWithByteOrderUnit(u16)) {
        FUZZ_CHECK(UTF16ToUTF8(u16, back));
        FUZZ_CHECK(back == upToZero);
    }
}

void asUTF16(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string utf8;
    if (!UTF16ToUTF8(units, utf8)) {
        FUZZ_CHECK(utf8.empty());
        return;
    }
    FUZZ_CHECK(isValidUTF8(utf8));
    // Unless a zero unit cut it short, the text converts back to itself.
    std::u16string again;
    FUZZ_CHECK(UTF8ToUTF16(utf8, again));
    if (!startsWithByteOrderUnit(units) && units.find(u'\0') == std::u16string::npos) {
        FUZZ_CHECK(again == units);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asUTF8(std::string(reinterpret_cast<const char*>(data), size));
    asUTF16(data, size);
    return 0;
}
