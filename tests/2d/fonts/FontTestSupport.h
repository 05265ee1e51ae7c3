// Pieces shared by the font tests: a bundle folder for the file utilities,
// and a small bitmap font that the tests write in text and binary form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "platform/PlatformFolders.h"
#include "support/TempDir.h"

namespace fonttest {

// The shipped fonts the outline-font tests draw with.
constexpr const char* kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A fresh file-utilities instance over a temporary bundle folder.
class BundleFolder {
public:
    BundleFolder() {
        dir.makeFolders("bundle/");
        kite::PlatformFolders::setBundlePath(dir / "bundle");
        kite::PlatformFolders::setDocumentsPath(dir / "docs");
        kite::PlatformFolders::setCachesPath(dir / "caches");
        kite::FileUtils::destroyInstance();
    }
    ~BundleFolder() {
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }
    bool ok() const { return dir.ok() && kite::FileUtils::getInstance() != nullptr; }
    // Writes a file into the bundle and returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        dir.write("bundle/" + relative, bytes);
        return dir / ("bundle/" + relative);
    }
    std::string path(const std::string& relative) const { return dir / ("bundle/" + relative); }

    kitetest::TempDir dir;
};

struct Glyph {
    uint32_t id;
    int x, y, width, height;
    int xoffset, yoffset, xadvance;
};

struct Kerning {
    uint32_t first, second;
    int amount;
};

// The descriptor of a small font in both forms.
struct TestFont {
    std::string page = "test.png";
    int lineHeight = 16;
    int padding[4] = {1, 2, 3, 4}; // top, right, bottom, left
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;

    std::string text(const char* lineEnd = "\n") const;
    std::string binary() const;
};

// A font of the letters A, B, V, space and two CJK ideographs, 8 pixels wide.
TestFont smallFont();

// The page image of a font: 128 x 64 pixels, transparent except for each
// glyph's rectangle, filled with opaque white.
std::string pagePng(const TestFont& font);

} // namespace fonttest
