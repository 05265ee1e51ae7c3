// The game's five bitmap fonts written by the test into a resource folder on
// the search path: ASCII letters 8 x 12 pixels on one white page, all fonts
// sharing it. Enough for labels to load and lay out text.
#pragma once

#include <cstdio>
#include <string>

#include "2d/FontAtlasPool.h"
#include "2d/FontFNTConfiguration.h"
#include "base/FileUtils.h"
#include "support/ImageFiles.h"
#include "support/TempDir.h"

namespace shelltest {

inline std::string bitmapFontText(const std::string& page) {
    std::string out =
        "info face=\"Shell\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=0,0,0,0 spacing=0,0 outline=0\n"
        "common lineHeight=14 base=12 scaleW=128 scaleH=64 pages=1 packed=0\n";
    out += "page id=0 file=\"" + page + "\"\n";
    out += "chars count=59\n";
    char line[200];
    for (unsigned id = 32; id <= 90; ++id) {
        const unsigned i = id - 32;
        std::snprintf(line, sizeof line,
                      "char id=%u x=%u y=%u width=8 height=12 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n", id,
                      (i % 16) * 8, (i / 16) * 14);
        out += line;
    }
    out += "kernings count=0\n";
    return out;
}

// Writes font.fnt, font_cn.fnt, font_ru.fnt, font_kr.fnt and font_jp.fnt
// with their page into `folder` and puts it first on the search path.
inline void writeGameFonts(const kitetest::TempDir& folder) {
    const kitetest::Bytes page = kitetest::encodeRgbaPng(128, 64, kitetest::Bytes(128 * 64 * 4, 255));
    folder.write("fonts/page.png", std::string(page.begin(), page.end()));
    for (const char* name : {"font", "font_cn", "font_ru", "font_kr", "font_jp"}) {
        folder.write(std::string("fonts/") + name + ".fnt", bitmapFontText("page.png"));
    }
    kite::FileUtils::getInstance()->setSearchPaths({folder / "fonts/"});
}

// Fonts and atlases made from one test's folder must not be found by the next.
inline void forgetFonts() {
    kite::FontAtlasPool::purgeCachedData();
    kite::purgeFntConfigurations();
}

} // namespace shelltest
