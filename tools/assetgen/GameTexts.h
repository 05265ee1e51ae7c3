// The texts the game shows, with their translations. The bitmap fonts of the
// non-Latin scripts carry exactly the characters these texts use (plus
// printable ASCII, which numbers and names need in every language).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct GameText {
    const char* english;
    const char* chinese;
    const char* japanese;
    const char* korean;
    const char* russian;
};

const std::vector<GameText>& gameTexts();

// The code points of UTF-8 text; malformed bytes are skipped.
std::vector<unsigned> codePoints(const std::string& utf8);

} // namespace assetgen
