// Character maps: one letter per whole cell, from an image, a texture or a
// property list whose image lies beside it; cells without size are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "FontAtlasTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::AtlasLetter;
using kite::FontAtlas;
using kite::FontAtlasPool;
using kite::FontCharMap;

namespace {

class CharMap : public fonttest::EngineTest {
protected:
    void writeImage(const std::string& name, int w, int h) {
        const kitetest::Bytes png = kitetest::encodeRgbaPng(w, h, kitetest::Bytes(static_cast<size_t>(w * h * 4), 200));
        dir.write(name, std::string(png.begin(), png.end()));
    }
    std::string plist(const std::string& image, int w, int h, int first) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>textureFilename</key><string>" + image + "</string>"
               "<key>itemWidth</key><integer>" + std::to_string(w) + "</integer>"
               "<key>itemHeight</key><integer>" + std::to_string(h) + "</integer>"
               "<key>firstChar</key><integer>" + std::to_string(first) + "</integer></dict></plist>";
    }
};

} // namespace

TEST_F(CharMap, TenDigitsInARow) {
    writeImage("digits.png", 160, 32);
    FontAtlas* atlas = FontAtlasPool::acquireCharMap("digits.png", 16, 32, '0');
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->letterCount(), 10u);
    EXPECT_EQ(atlas->getLineHeight(), 32.0f);
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        AtlasLetter letter;
        ASSERT_TRUE(atlas->findLetter(c, letter));
        EXPECT_EQ(letter.U, 16.0f * static_cast<float>(c - u'0'));
        EXPECT_EQ(letter.V, 0.0f);
        EXPECT_EQ(letter.xAdvance, 16);
        EXPECT_TRUE(letter.validDefinition);
    }
    AtlasLetter colon;
    EXPECT_FALSE(atlas->findLetter(u':', colon));
    int count = 0;
    int* kerning = atlas->getFont()->kerningForText(u"123", count);
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ(std::vector<int>(kerning, kerning + 3), std::vector<int>({0, 0, 0}));
    delete[] kerning;
    FontAtlasPool::giveBack(atlas);
}

TEST_F(CharMap, ATextureNarrowerThanACellDefinesNoLetter) {
    writeImage("thin.png", 8, 32);
    kite::Texture2D* texture = app.director()->getTextureCache()->addImage("thin.png");
    ASSERT_NE(texture, nullptr);
    FontAtlas* atlas = FontAtlasPool::acquireCharMap(texture, 16, 32, 'a');
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->letterCount(), 0u);
    EXPECT_EQ(atlas->getPage(0), texture);
    FontAtlasPool::giveBack(atlas);
}

TEST_F(CharMap, PropertyListsFindTheirImageBesideThem) {
    dir.makeFolders("maps/");
    writeImage("maps/grid.png", 64, 64);
    dir.write("maps/grid.plist", plist("grid.png", 32, 32, 'A'));
    FontAtlas* atlas = FontAtlasPool::acquireCharMap("maps/grid.plist");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->letterCount(), 4u);
    AtlasLetter d;
    ASSERT_TRUE(atlas->findLetter(u'D', d));
    EXPECT_EQ(d.U, 32.0f);
    EXPECT_EQ(d.V, 32.0f);
    FontAtlasPool::giveBack(atlas);

    dir.write("maps/lost.plist", plist("nowhere.png", 32, 32, 'A'));
    EXPECT_EQ(FontAtlasPool::acquireCharMap("maps/lost.plist"), nullptr);

    // A list named without a folder that resolves to no path looks in the
    // current folder, not in a folder named after itself.
    kite::CharMapSpec spec;
    ASSERT_TRUE(kite::readCharMapSpec("unknown.plist", spec));
    EXPECT_EQ(spec.imageFile, "");
}

// The image's name comes from the list. A symbolic link in the resource
// folder is part of the installation: an image linked out of the folder is
// followed, as is one linked to a file inside it, and so is a full path
// into the folder. A name whose spelling leaves the folder is refused with
// a log line, once however often the map is asked for.
TEST_F(CharMap, AnImageLinkedFromTheResourceFolderIsFollowedAndOneSpeltOutIsRefused) {
    kitetest::TempDir outside;
    ASSERT_TRUE(outside.ok());
    const kitetest::Bytes png = kitetest::encodeRgbaPng(64, 32, kitetest::Bytes(size_t(64 * 32 * 4), 200));
    outside.write("digits.png", std::string(png.begin(), png.end()));
    writeImage("maps/real.png", 64, 32);
    writeImage("top.png", 64, 32);
    ASSERT_EQ(::symlink((outside / "digits.png").c_str(), (dir / "maps/out.png").c_str()), 0);
    ASSERT_EQ(::symlink("real.png", (dir / "maps/in.png").c_str()), 0);
    const struct {
        std::string image;
        bool loads;
    } rows[] = {
        {"out.png", true},
        {"in.png", true},
        {"../top.png", true},
        {dir / "maps/out.png", true},
        {outside / "digits.png", false},
        {"../../digits.png", false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image);
        const std::string list = "maps/list-" + std::to_string(++n) + ".plist";
        dir.write(list, plist(row.image, 32, 32, '0'));
        kitetest::LogCapture log;
        for (int attempt = 0; attempt < 3; ++attempt) {
            FontAtlas* atlas = FontAtlasPool::acquireCharMap(list);
            EXPECT_EQ(atlas != nullptr, row.loads);
            if (atlas) FontAtlasPool::giveBack(atlas);
        }
        EXPECT_EQ(log.lines().size(), row.loads ? 0u : 1u);
        EXPECT_EQ(log.contains("leaves the resource folders; refused"), !row.loads);
    }
}

// Cell sizes past what an int holds in points read as the largest int, without undefined behaviour: no letter.
TEST_F(CharMap, CellSizesPastAnIntReadAsTheLargestIntAndHoldNoLetter) {
    writeImage("digits.png", 160, 32);
    dir.write("huge.plist", plist("digits.png", INT_MAX, INT_MAX, '0'));
    kite::CharMapSpec spec;
    ASSERT_TRUE(kite::readCharMapSpec("huge.plist", spec));
    EXPECT_EQ(spec.itemWidth, INT_MAX);
    EXPECT_EQ(spec.itemHeight, INT_MAX);
    FontAtlas* atlas = FontAtlasPool::acquireCharMap("huge.plist");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->letterCount(), 0u);
    FontAtlasPool::giveBack(atlas);
}

TEST_F(CharMap, CellsWithoutSizeAreRefused) {
    writeImage("digits.png", 160, 32);
    kitetest::LogCapture log;
    EXPECT_EQ(FontAtlasPool::acquireCharMap("digits.png", 0, 32, '0'), nullptr);
    EXPECT_EQ(FontAtlasPool::acquireCharMap("digits.png", 16, -1, '0'), nullptr);
    dir.write("zero.plist", plist("digits.png", 0, 0, '0'));
    EXPECT_EQ(FontAtlasPool::acquireCharMap("zero.plist"), nullptr);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
}
