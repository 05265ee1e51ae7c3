#include "base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kite {
namespace StringUtils {

std::string format(const char* format, ...) {
    // One fixed work buffer: descriptions are short, and a hard bound keeps a
    // runaway format from taking unbounded memory.
    constexpr size_t kBufferSize = 100 * 1024;
    char* buffer = static_cast<char*>(std::malloc(kBufferSize));
    if (!buffer) return std::string();

    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, kBufferSize, format, args);
    va_end(args);

    std::string result;
    if (written > 0) {
        size_t length = static_cast<size_t>(written) < kBufferSize ? static_cast<size_t>(written)
                                                                   : kBufferSize - 1;
        result.assign(buffer, length);
    }
    std::free(buffer);
    return result;
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF)     // radicals supplement, Kangxi radicals
           || (ch >= 0x2FF0 && ch <= 0x9FBF)  // symbols, kana, bopomofo, jamo, ideographs
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // Hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F); // compatibility forms
}

void trimUTF16Vector(std::vector<char16_t>& str) {
    while (!str.empty() && isUnicodeSpace(str.back())) str.pop_back();
}

int64_t getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c) {
    for (int64_t i = static_cast<int64_t>(str.size()) - 1; i >= 0; --i) {
        if (str[static_cast<size_t>(i)] != c) return i;
    }
    return -1;
}

} // namespace StringUtils
} // namespace kite
