// System-font text drawn by the device: the bitmap's size from the text and
// the box, vertical and horizontal placement, stroke padding, the shipped
// fonts and the fallback for names the project does not ship, CJK letters,
// and the texts and sizes that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "platform/Device.h"
#include "platform/PlatformFolders.h"
#include "platform/device/PngFile.h"
#include "platform/device/TextRenderer.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"

using kite::Device;
using kite::SystemFontSpec;

namespace {

// Holds one call's result. The width and height start at -1, so a call that never sets them shows
// it. The bitmap has 4 bytes per pixel, with alpha in the fourth byte.
struct Drawn {
    kite::Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // Neither accessor checks bounds, so callers keep x below width and y below height. For
    // example, with a width of 10, alpha(2, 1) reads byte (1 * 10 + 2) * 4 + 3 = 51.
    uint8_t alpha(int x, int y) const { return data.getBytes()[(y * width + x) * 4 + 3]; }
    const uint8_t* pixel(int x, int y) const { return data.getBytes() + (y * width + x) * 4; }

    // The rows and columns that hold ink: first and last, -1 when none.
    void inkBox(int& top, int& bottom, int& left, int& right) const {
        top = bottom = left = right = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Pixels below a quarter of full alpha are skipped, so faint antialiased fringes
                // do not widen the box.
                if (alpha(x, y) < 64) continue;
                if (top < 0) top = y;
                bottom = y;
                // Rows are scanned top-down, so top is the first inked row and bottom the last.
                // Left and right must take the minimum and maximum because a later row can reach
                // further to either side.
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
        }
    }
};

// Each test gets a fresh temporary bundle and documents folder. TearDown destroys the file
// utilities instance and resets the folders, so paths from one test do not reach the next.
class DeviceText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        dir.makeFolders("bundle/");
        kite::PlatformFolders::setBundlePath(dir / "bundle");
        kite::PlatformFolders::setDocumentsPath(dir / "docs");
        // The instance is destroyed after the paths are set, so the next getInstance() makes a new
        // one rather than reusing one from an earlier test.
        kite::FileUtils::destroyInstance();
    }
    void TearDown() override {
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    // Dimensions are left at their default. The tests treat that as having no box, so the bitmap
    // follows the text's own size.
    static SystemFontSpec spec(const char* font = "DejaVuSans", int size = 20) {
        SystemFontSpec s;
        s.fontName = font;
        s.fontSize = size;
        return s;
    }

    // The Drawn fields go straight in as the out parameters. On a refused text they keep their -1
    // starting values and data is null.
    static Drawn draw(const char* text, const SystemFontSpec& s, Device::TextAlign align = Device::TextAlign::CENTER) {
        Drawn d;
        d.data = Device::getTextureDataForText(text, s, align, d.width, d.height, d.premultiplied);
        return d;
    }

    // The text's own size as the device measures it.
    static void measure(const char* text, const SystemFontSpec& s, float& w, float& h) {
        std::u32string utf32;
        // Each byte is widened to one code point on its own, which is only correct for ASCII text.
        // Every caller passes ASCII.
        for (const char* p = text; *p; ++p) utf32.push_back(static_cast<unsigned char>(*p));
        kite::device::TextStyle style;
        style.fontName = s.fontName;
        style.fontSize = static_cast<float>(s.fontSize);
        // The box width goes into the style so that measuring wraps the text exactly as drawing it
        // in the same box would.
        style.boxWidth = static_cast<unsigned>(s.dimensions.width);
        ASSERT_TRUE(kite::device::measureText(utf32, style, w, h));
    }

    kitetest::TempDir dir;
};

} // namespace

TEST_F(DeviceText, TheBitmapIsTheTextRoundedUpWithoutABox) {
    float w = 0, h = 0;
    measure("Hello, world", spec(), w, h);
    const Drawn d = draw("Hello, world", spec());
    ASSERT_FALSE(d.data.isNull());
    // The bitmap is the measured size rounded up. For example, a measured width of 101.3 gives 102
    // pixels.
    EXPECT_EQ(d.width, static_cast<int>(std::ceil(w)));
    EXPECT_EQ(d.height, static_cast<int>(std::ceil(h)));
    EXPECT_EQ(d.data.getSize(), static_cast<int64_t>(d.width) * d.height * 4);
    EXPECT_TRUE(d.premultiplied);
    // White letters, premultiplied: every colour channel equals alpha.
    int inked = 0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const uint8_t* p = d.pixel(x, y);
            ASSERT_LE(p[0], p[3]);
            // Red may not exceed alpha and stays within 1 of it, which allows for rounding in the
            // premultiply.
            ASSERT_NEAR(p[0], p[3], 1);
            if (p[3] > 128) ++inked;
        }
    }
    // More than 50 pixels over half alpha shows the letters were actually drawn, not just sized.
    EXPECT_GT(inked, 50);
    // The PNG is written into the temporary folder for inspection only; nothing reads it back.
    kite::device::writePng(dir / "hello.png", std::vector<uint8_t>(d.data.getBytes(), d.data.getBytes() + d.data.getSize()),
                           d.width, d.height);
}

TEST_F(DeviceText, TheBoxPlacesTheTextByItsAlignment) {
    SystemFontSpec s = spec();
    s.dimensions = kite::Size(200, 100);
    float w = 0, h = 0;
    measure("Ag", s, w, h);
    // For example, with textH = 24, CENTER expects the line to start at row (100 - 24) / 2 = 38.
    const int textH = static_cast<int>(std::ceil(h));
    const int textW = static_cast<int>(std::ceil(w));
    struct Case {
        Device::TextAlign align;
        int start;      // first row of the text's line
        int leftSpace;  // room left of the text's line
    };
    const Case cases[] = {
        {Device::TextAlign::TOP_LEFT, 0, 0},
        {Device::TextAlign::CENTER, (100 - textH) / 2, (200 - textW) / 2},
        {Device::TextAlign::BOTTOM_RIGHT, 100 - textH, 200 - textW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Drawn d = draw("Ag", s, c.align);
        ASSERT_EQ(d.width, 200);
        ASSERT_EQ(d.height, 100);
        int top, bottom, left, right;
        d.inkBox(top, bottom, left, right);
        // This first makes sure some ink exists, so the bounds checks below do not pass on -1.
        ASSERT_GE(top, 0);
        // The ink may start lower than the line's first row and end above its last, because
        // letters sit inside their line. Only the outer limits are checked.
        EXPECT_GE(top, c.start);
        EXPECT_LE(bottom, c.start + textH);
        // The 4-pixel tolerance allows for the first letter's side bearing.
        EXPECT_NEAR(left, c.leftSpace, 4);
        EXPECT_LE(right, c.leftSpace + textW);
    }
}

TEST_F(DeviceText, AStrokePadsEverySideAndIsDrawnUnderTheFill) {
    SystemFontSpec plain = spec("DejaVuSans", 24);
    SystemFontSpec stroked = plain;
    stroked.fontFillColor = kite::Color3B(255, 255, 255);
    stroked.stroke.strokeEnabled = true;
    stroked.stroke.strokeColor = kite::Color3B(255, 0, 0);
    stroked.stroke.strokeSize = 1.5f;
    const Drawn a = draw("HI", plain);
    const Drawn b = draw("HI", stroked);
    ASSERT_FALSE(a.data.isNull());
    ASSERT_FALSE(b.data.isNull());
    // A 1.5-pixel stroke pads the bitmap by 2 pixels on each side, so the width and height both
    // grow by 4.
    EXPECT_EQ(b.width, a.width + 4);
    EXPECT_EQ(b.height, a.height + 4);

    // The letters moved 2 pixels right and down; their edges are red.
    int at, ab, al, ar, bt, bb, bl, br;
    a.inkBox(at, ab, al, ar);
    b.inkBox(bt, bb, bl, br);
    EXPECT_LE(bl, al + 2);
    EXPECT_LE(bt, at + 2);
    EXPECT_GE(br, ar + 2);
    int red = 0;
    int white = 0;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = b.pixel(x, y);
            if (p[3] < 128) continue;
            // Red counts stroke pixels, where red exceeds green by more than 80. White counts
            // nearly opaque pixels with both red and green above 240. If the stroke were drawn
            // over the fill, the white count would fall short.
            if (p[0] > p[1] + 80) ++red;
            if (p[3] > 250 && p[0] > 240 && p[1] > 240) ++white;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
    kite::device::writePng(dir / "stroke.png", std::vector<uint8_t>(b.data.getBytes(), b.data.getBytes() + b.data.getSize()),
                           b.width, b.height);
}

TEST_F(DeviceText, UnshippedFontNamesFallBackToTheDefaultFont) {
    const Drawn base = draw("Fallback", spec("DejaVuSans", 18));
    ASSERT_FALSE(base.data.isNull());
    // The empty name is included. Each name must give a bitmap identical in size and every byte to
    // DejaVuSans.
    for (const char* name : {"Helvetica", "Marker Felt", "fonts/Arial.ttf", ""}) {
        SCOPED_TRACE(name);
        const Drawn d = draw("Fallback", spec(name, 18));
        ASSERT_EQ(d.width, base.width);
        ASSERT_EQ(d.height, base.height);
        // The byte count comes from d, which is only compared after the width and height asserts
        // pass.
        EXPECT_EQ(0, std::memcmp(d.data.getBytes(), base.data.getBytes(), static_cast<size_t>(d.data.getSize())));
    }
    // A shipped font by its file name is that font: a serif face differs.
    const Drawn serif = draw("Fallback", spec("fonts/DejaVuSerif.ttf", 18));
    ASSERT_FALSE(serif.data.isNull());
    // If the widths already differ, the byte comparison is skipped.
    EXPECT_TRUE(serif.width != base.width ||
                std::memcmp(serif.data.getBytes(), base.data.getBytes(), static_cast<size_t>(base.data.getSize())) != 0);
    // With an empty first argument, an unshipped name resolves to the same file as the default
    // font.
    EXPECT_EQ(kite::device::resolveFontFile("", "Helvetica"), kite::device::resolveFontFile("", "DejaVuSans"));
}

TEST_F(DeviceText, AFontFileAmongTheResourcesIsUsed) {
    // This reads the system's DejaVuSerif, so the test fails on a machine without that file.
    const kite::Data serif = kite::FileUtils::getInstance()->getDataFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_FALSE(serif.isNull());
    dir.write("bundle/fonts/Mine.ttf", std::string(reinterpret_cast<const char*>(serif.getBytes()),
                                                   static_cast<size_t>(serif.getSize())));
    // The copy under the bundle, named by its resource path, must draw byte for byte like the
    // shipped serif named by face.
    const Drawn mine = draw("Resource", spec("fonts/Mine.ttf", 18));
    const Drawn shipped = draw("Resource", spec("DejaVuSerif", 18));
    ASSERT_FALSE(mine.data.isNull());
    ASSERT_EQ(mine.width, shipped.width);
    EXPECT_EQ(0, std::memcmp(mine.data.getBytes(), shipped.data.getBytes(), static_cast<size_t>(mine.data.getSize())));
}

// A FIFO (never waited on), a folder or a link to a device where a font
// file of the resources should be draws nothing, at once, and one line
// names the file and what it is.
TEST_F(DeviceText, AFifoFolderOrDeviceInAFontsPlaceIsRefusedAtOnce) {
    dir.makeFolders("bundle/fonts/");
    const std::string path = dir / "bundle/fonts/Mine.ttf";
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        SCOPED_TRACE(kind.name);
        // Every kind is made at the same path, then removed at the end of the loop by unlink or
        // rmdir, whichever fits, so the next kind can be made there.
        ASSERT_TRUE(kind.make(path));
        kitetest::LogCapture log;
        Drawn d;
        // The draw runs inside returnsWithoutWaiting, so a draw that blocked on the FIFO fails
        // here instead of hanging the suite.
        EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { d = draw("Resource", spec("fonts/Mine.ttf", 18)); }));
        EXPECT_TRUE(d.data.isNull());
        // Exactly one log line is allowed, and it must contain both the path and the kind's word.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(kind.kind), std::string::npos) << log.lines()[0];
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
}

TEST_F(DeviceText, CJKLettersComeFromTheCJKFont) {
    const Drawn d = draw("\xE6\xBC\xA2\xE5\xAD\x97", spec("DejaVuSans", 24)); // two ideographs
    ASSERT_FALSE(d.data.isNull());
    int top, bottom, left, right;
    d.inkBox(top, bottom, left, right);
    ASSERT_GE(left, 0);
    // More than 30 pixels of ink across shows two drawn glyphs at 24 points.
    EXPECT_GT(right - left, 30); // two full-width letters, not empty boxes
    kite::device::writePng(dir / "cjk.png", std::vector<uint8_t>(d.data.getBytes(), d.data.getBytes() + d.data.getSize()),
                           d.width, d.height);
}

TEST_F(DeviceText, TextWrapsAtWordsInsideTheBoxWidth) {
    SystemFontSpec one = spec();
    const Drawn line = draw("aaa bbb ccc", one);
    SystemFontSpec narrow = spec();
    // A height of 0 leaves the height to the text. A width of 60 forces each of the three words
    // onto its own line.
    narrow.dimensions = kite::Size(60, 0);
    const Drawn wrapped = draw("aaa bbb ccc", narrow);
    ASSERT_FALSE(wrapped.data.isNull());
    EXPECT_EQ(wrapped.width, 60);
    // Each wrapped line is expected to be exactly as tall as the one-line bitmap. The line feed
    // case checks the same for two lines.
    EXPECT_EQ(wrapped.height, line.height * 3);
    const Drawn feeds = draw("aaa\nbbb", one);
    EXPECT_EQ(feeds.height, line.height * 2);
}

TEST_F(DeviceText, TextsAndSizesThatCannotBeDrawn) {
    struct Case {
        const char* what;
        const char* text;
        SystemFontSpec spec;
    };
    SystemFontSpec huge = spec();
    // The cases are a 100000-pixel square, a width of 5e9 that no 32-bit int holds, a 20000-point
    // font, and a zero size.
    huge.dimensions = kite::Size(100000.0f, 100000.0f);
    SystemFontSpec wide = spec();
    wide.dimensions = kite::Size(5.0e9f, 10.0f);
    SystemFontSpec bigFont = spec("DejaVuSans", 20000);
    SystemFontSpec noSize = spec("DejaVuSans", 0);
    const Case cases[] = {
        {"null text", nullptr, spec()},
        {"ill-formed UTF-8", "ab\xC3", spec()},
        {"empty text", "", spec()},
        {"box beyond the largest texture", "x", huge},
        {"box beyond 32 bits", "x", wide},
        {"font beyond the largest texture", "x", bigFont},
        {"no font size", "x", noSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is captured for each case so refusal messages stay out of the output. Its
        // contents are not checked here.
        kitetest::LogCapture log;
        // The -7 sentinels prove that a refused call writes neither size. The premultiplied flag
        // must also stay false.
        int width = -7, height = -7;
        bool premultiplied = false;
        const kite::Data data = Device::getTextureDataForText(c.text, c.spec, Device::TextAlign::CENTER, width,
                                                             height, premultiplied);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_FALSE(premultiplied);
    }
}
