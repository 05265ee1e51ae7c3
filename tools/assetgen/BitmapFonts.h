// Bitmap fonts in the engine's text descriptor form (.fnt) with one page
// image each, drawn with FreeType from Debian's free fonts: white glyphs
// with a dark outline, so that labels can tint them.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct FontJob {
    std::string descriptor; // "font.fnt"
    std::string page;       // "font.png"
    std::string fontFile;
    int pixelSize = 40;
    std::vector<unsigned> characters; // sorted, unique
};

// The five fonts: printable ASCII in the Latin font; ASCII plus the
// characters of the game's translated texts (and the whole Russian
// alphabet) in the others.
std::vector<FontJob> fontJobs(const std::string& latinFont, const std::string& cjkFont);

// Writes the descriptor and its page into `folder`; false with a message
// when the font cannot be read or the glyphs do not fit one 2048 page.
bool writeBitmapFont(const std::string& folder, const FontJob& job);

} // namespace assetgen
