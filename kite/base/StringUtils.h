// kite::StringUtils: printf-style formatting into a std::string, and the
// Unicode helpers used by fonts and label layout: strict UTF-8 / UTF-16 /
// UTF-32 conversion, white-space and CJK tests on UTF-16 units, and trimming.
//
// The conversions accept only well-formed input (the Unicode Standard's
// definitions): one ill-formed or truncated sequence anywhere fails the whole
// text, with no partial result and no replacement character. Failures are
// reported by the boolean result only. All functions are pure apart from the
// destinations they fill and may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace StringUtils {

// Formats like printf. The result holds at most 102399 characters (longer
// output is cut); it is empty when the work buffer cannot be allocated.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// UTF-8 to UTF-16. Empty input empties `out` and succeeds. An input holding
// U+0000 yields only the text before it (the whole input must still be
// well-formed). On failure `out` is left as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& out);

// UTF-16 to UTF-8. A leading 0xFFFE marks byte-swapped input (every unit is
// swapped before converting); a leading byte-order mark 0xFEFF is skipped.
// Empty input empties `out` and succeeds. On failure `out` is emptied.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& out);

// UTF-8 to UTF-32, one unit per code point, with the rules of UTF8ToUTF16
// (including the cut at U+0000). On failure `out` is left as it was.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& out);

// Appends the code point (at most U+10FFFF) as UTF-8.
void appendUTF8(std::string& out, char32_t codePoint);

// True when every byte sequence of the text is well-formed UTF-8.
bool isValidUTF8(const std::string& utf8);

// True when the text is well-formed UTF-8 and holds only characters that an
// XML 1.0 document may contain: no U+0000, no control character other than
// tab, line feed and carriage return, and neither U+FFFE nor U+FFFF. What a
// file meant for strict XML readers may hold.
bool isValidXMLText(const std::string& utf8);

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000. (U+200B, zero width space, is not one.)
bool isUnicodeSpace(char16_t ch);

// CJK radicals, symbols and punctuation, kana, bopomofo, Hangul, CJK
// ideographs and compatibility forms: U+2E80..U+2FDF, U+2FF0..U+9FBF,
// U+AC00..U+D7AF, U+F900..U+FAFF, U+FE30..U+FE4F.
bool isCJKUnicode(char16_t ch);

// Removes the trailing run of units for which isUnicodeSpace holds.
void trimUTF16Vector(std::vector<char16_t>& str);

// Index of the last unit different from `c`; -1 when there is none.
int64_t getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c);

} // namespace StringUtils
} // namespace kite
