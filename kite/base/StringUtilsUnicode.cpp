// Strict conversions between UTF-8, UTF-16 and UTF-32.
#include "base/StringUtils.h"

namespace kite {
namespace StringUtils {

namespace {

constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kHighSurrogateLast = 0xDBFF;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kLowSurrogateLast = 0xDFFF;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;

bool isContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Decodes the sequence at `pos`, advancing past it. False for a truncated or
// ill-formed sequence (overlong forms, surrogates, values above U+10FFFF,
// five- and six-byte forms, stray continuation bytes).
bool decodeUTF8(const std::string& text, size_t& pos, char32_t& codePoint) {
    const auto byteAt = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }

    size_t continuationBytes = 0;
    // Allowed range of the second byte; the later ones are always 0x80..0xBF.
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    char32_t value = 0;
    // The lead byte fixes the sequence length. 0xC0 and 0xC1 could only start overlong two-byte
    // forms, so that range begins at 0xC2. Leads 0x80..0xC1 and 0xF5..0xFF reach the final else
    // and fail.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuationBytes = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationBytes = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) secondMin = 0xA0;  // no overlong forms
        if (lead == 0xED) secondMax = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationBytes = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) secondMin = 0x90;  // no overlong forms
        if (lead == 0xF4) secondMax = 0x8F;  // nothing above U+10FFFF
    } else {
        return false;
    }
    // This is checked before any later byte is read, so a sequence cut off by the end of the text
    // fails instead of reading past it. The subtraction cannot wrap because callers keep pos below
    // the size.
    if (text.size() - pos < continuationBytes + 1) return false;

    const unsigned char second = byteAt(pos + 1);
    // The narrowed range catches what the continuation test alone would let through. For example,
    // E0 9F 80 fails here (0x9F < 0xA0) because it would be an overlong encoding of U+07C0.
    if (second < secondMin || second > secondMax) return false;
    for (size_t i = 1; i <= continuationBytes; ++i) {
        const unsigned char b = byteAt(pos + i);
        if (!isContinuation(b)) return false;
        // Each continuation byte adds six bits. E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82,
        // then (0x82 << 6) | 0x2C = 0x20AC.
        value = (value << 6) | (b & 0x3Fu);
    }
    codePoint = value;
    pos += continuationBytes + 1;
    return true;
}

// Decodes the whole text, handing each code point to `emit`. False on the
// first bad sequence.
template <typename Emit>
bool decodeAllUTF8(const std::string& text, Emit emit) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        if (!decodeUTF8(text, pos, cp)) return false;
        emit(cp);
    }
    return true;
}

template <typename String>
void cutAtFirstZero(String& s) {
    // Callers apply this only after the whole input has decoded, so bad bytes after a U+0000 still
    // fail the conversion.
    const size_t zero = s.find(typename String::value_type(0));
    if (zero != String::npos) s.resize(zero);
}

} // namespace

// The byte count is picked by magnitude. U+00E9 becomes 0xC0 | (0xE9 >> 6) = C3 and 0x80 | (0xE9 &
// 0x3F) = A9.
void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    std::u16string converted;
    // Reserving the byte count is enough: each code point takes at least as many UTF-8 bytes as
    // UTF-16 units (four bytes for a surrogate pair).
    converted.reserve(utf8.size());
    // Decoding goes into a local string that is moved into out only on success, so a failure
    // leaves out as it was.
    const bool ok = decodeAllUTF8(utf8, [&converted](char32_t cp) {
        if (cp < 0x10000) {
            converted += static_cast<char16_t>(cp);
        } else {
            const char32_t offset = cp - 0x10000;
            // For U+1F600 the offset is 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D and the
            // low unit is 0xDC00 + 0x200 = 0xDE00.
            converted += static_cast<char16_t>(kHighSurrogateFirst + (offset >> 10));
            converted += static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF));
        }
    });
    if (!ok) return false;
    cutAtFirstZero(converted);
    out = std::move(converted);
    return true;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    std::u32string converted;
    converted.reserve(utf8.size());
    if (!decodeAllUTF8(utf8, [&converted](char32_t cp) { converted += cp; })) return false;
    cutAtFirstZero(converted);
    out = std::move(converted);
    return true;
}

bool isValidUTF8(const std::string& utf8) {
    return decodeAllUTF8(utf8, [](char32_t) {});
}

bool isValidXMLText(const std::string& utf8) {
    bool allowed = true;
    // Decoding goes on after a disallowed character, so the result is false for ill-formed bytes
    // and for any excluded code point alike.
    const bool wellFormed = decodeAllUTF8(utf8, [&allowed](char32_t cp) {
        // The allowed set leaves out the C0 controls other than tab, LF and CR, the surrogates
        // (which decodeUTF8 already rejects), and U+FFFE and U+FFFF.
        const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!xmlChar) allowed = false;
    });
    return wellFormed && allowed;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& out) {
    // out is cleared up front, so every failure below leaves it empty, unlike the UTF-8 decoders,
    // which leave out untouched.
    out.clear();
    if (utf16.empty()) return true;

    std::u16string swapped;
    const std::u16string* source = &utf16;
    if (utf16[0] == kSwappedByteOrderMark) {
        swapped = utf16;
        // Swapping also turns the leading 0xFFFE into 0xFEFF, which the next step then skips as a
        // byte-order mark.
        for (char16_t& unit : swapped) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        source = &swapped;
    }
    const std::u16string& units = *source;

    size_t pos = units[0] == kByteOrderMark ? 1 : 0;
    std::string converted;
    // Three bytes per unit is an upper bound, since a surrogate pair takes two units and only four
    // bytes.
    converted.reserve(units.size() * 3);
    while (pos < units.size()) {
        const char16_t unit = units[pos++];
        char32_t cp = unit;
        if (unit >= kHighSurrogateFirst && unit <= kHighSurrogateLast) {
            if (pos >= units.size()) return false;  // the text ends inside a pair
            const char16_t low = units[pos];
            if (low < kLowSurrogateFirst || low > kLowSurrogateLast) return false;
            ++pos;
            // For the pair D83D DE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            cp = ((static_cast<char32_t>(unit) - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst) + 0x10000;
        } else if (unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast) {
            return false;  // a low surrogate without its high half
        }
        appendUTF8(converted, cp);
    }
    out = std::move(converted);
    return true;
}

} // namespace StringUtils
} // namespace kite
