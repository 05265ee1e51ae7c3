// Labels in a running engine: bitmap-font letters drawn off-screen and read
// back, atlases shared between labels, outline, distance-field and
// system-font labels, the shadow pass keeping the label's own colour, text
// that is not UTF-8, letter sprites on every page, and the director's
// purge, memory warning and console.
#include <gtest/gtest.h>

#include <string>

#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Console.h"
#include "base/Log.h"
#include "FontAtlasTestSupport.h"
#include "platform/device/PngFile.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

using kite::FontAtlasPool;
using kite::Label;
using kitetest::RGB;
using kitetest::rgbAt;
using kitetest::rgbNear;

namespace {

class LabelTest : public fonttest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeFont("small", fonttest::smallFont());
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
    }

    // One frame; the pixels as RGBA rows from the top.
    std::vector<uint8_t> frame() {
        std::vector<uint8_t> pixels = app.tickAndCapture();
        EXPECT_FALSE(pixels.empty());
        return pixels;
    }
    RGB at(const std::vector<uint8_t>& pixels, int x, int y) { return rgbAt(pixels, 320, 240, x, y); }

    // Counts the pixels brighter than `level` in every channel.
    static int bright(const std::vector<uint8_t>& pixels, int level = 200) {
        int n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            if (pixels[i] > level && pixels[i + 1] > level && pixels[i + 2] > level) ++n;
        }
        return n;
    }

    kite::Scene* scene = nullptr;
};

} // namespace

TEST_F(LabelTest, BitmapFontLettersAreDrawnWhereTheLayoutPutsThem) {
    Label* label = Label::createWithBMFont("small.fnt", "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::SourceKind::BITMAP_FONT);
    label->setPosition(160, 120);
    label->setScale(4.0f);
    scene->addChild(label);
    EXPECT_EQ(label->getContentSize(), kite::Size(18, 16));

    // Label space (x, y) is at (160 + (x - 9) * 4, 120 + (y - 8) * 4).
    std::vector<uint8_t> pixels = frame();
    EXPECT_TRUE(rgbNear(at(pixels, 140, 120), RGB{255, 255, 255}, 8)); // inside A
    EXPECT_TRUE(rgbNear(at(pixels, 158, 120), RGB{0, 0, 0}, 8));       // between A and B
    EXPECT_TRUE(rgbNear(at(pixels, 176, 120), RGB{255, 255, 255}, 8)); // inside B
    EXPECT_TRUE(rgbNear(at(pixels, 140, 150), RGB{0, 0, 0}, 8));       // above the letters
    EXPECT_TRUE(rgbNear(at(pixels, 140, 86), RGB{0, 0, 0}, 8));        // below them

    label->setColor(kite::Color3B(255, 0, 0));
    pixels = frame();
    EXPECT_TRUE(rgbNear(at(pixels, 176, 120), RGB{255, 0, 0}, 8));
    kite::device::writePng(dir / "label.png", pixels, 320, 240);
}

TEST_F(LabelTest, TwoLabelsOnOneFontShareOneAtlas) {
    Label* a = Label::createWithBMFont("small.fnt", "A");
    Label* b = Label::createWithBMFont("small.fnt", "BV");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
    EXPECT_EQ(FontAtlasPool::atlasCount(), 1u);
    kitetest::drainPool();
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "A"), nullptr);
}

TEST_F(LabelTest, WrappedAndAlignedTextThroughTheLabel) {
    Label* label = Label::createWithBMFont("small.fnt", "AAA BBB", kite::TextHAlignment::RIGHT, 45);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getLayout().text, u"AAA\nBBB");
    EXPECT_EQ(label->getString(), "AAA BBB"); // the text as set
    label->setDimensions(100, 0);
    EXPECT_EQ(label->getContentSize().width, 100.0f);
    const auto& letters = label->getLayout().letters;
    EXPECT_EQ(letters[6].position.x + letters[6].contentSize.width, 100.0f);
}

TEST_F(LabelTest, TextThatIsNotUTF8KeepsThePreviousText) {
    Label* label = Label::createWithBMFont("small.fnt", "AB");
    ASSERT_NE(label, nullptr);
    kitetest::LogCapture log;
    label->setString("A\xC3");
    EXPECT_EQ(label->getString(), "AB");
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_TRUE(log.contains("not UTF-8"));
    label->setString("BA");
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = 'BA'>");
    // Lengths count UTF-16 units, not bytes: a two-byte letter and one
    // outside the basic plane (a surrogate pair).
    label->setString("A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(label->getTextLength(), 4);
    EXPECT_EQ(label->getString().size(), 7u);
}

TEST_F(LabelTest, TheShadowPassGivesBackTheLabelsOwnColour) {
    kite::Node* parent = kite::Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setColor(kite::Color3B(128, 128, 128));
    scene->addChild(parent);
    Label* label = Label::createWithBMFont("small.fnt", "AB");
    ASSERT_NE(label, nullptr);
    label->setColor(kite::Color3B(255, 0, 0));
    label->enableShadow(kite::Color4B(0, 0, 255, 255), kite::Size(3, -3));
    label->setPosition(160, 120);
    label->setScale(4.0f);
    parent->addChild(label);

    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(label->getColor(), kite::Color3B(255, 0, 0));
    EXPECT_EQ(label->getDisplayedColor(), kite::Color3B(128, 0, 0));
    std::vector<uint8_t> pixels = frame();
    EXPECT_TRUE(rgbNear(at(pixels, 140, 120), RGB{128, 0, 0}, 8)); // the letter over its shadow
    // A covers x 124..156, y 96..144 of the frame; its shadow lies 3 pixels
    // right and down and shows in the gap after A and just below it.
    EXPECT_TRUE(rgbNear(at(pixels, 157, 120), RGB{0, 0, 128}, 12));
    EXPECT_TRUE(rgbNear(at(pixels, 140, 94), RGB{0, 0, 128}, 20));
    EXPECT_TRUE(rgbNear(at(pixels, 140, 90), RGB{0, 0, 0}, 8)); // below the shadow
}

TEST_F(LabelTest, OutlineDistanceFieldAndSystemFontLabelsDrawTheirText) {
    struct Case {
        const char* what;
        Label* label;
    };
    kite::OutlineFontSpec plain(fonttest::kSansFont, 40);
    kite::OutlineFontSpec field(fonttest::kSansFont, 40, kite::GlyphSetKind::DYNAMIC, nullptr, true);
    Label* outlined = Label::createWithTTF(plain, "Hi");
    ASSERT_NE(outlined, nullptr);
    outlined->enableOutline(kite::Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(outlined->getEffect(), kite::TextEffect::OUTLINE);
    const Case cases[] = {
        {"outline font", Label::createWithTTF(plain, "Hi")},
        {"distance field", Label::createWithTTF(field, "Hi")},
        {"outlined", outlined},
        {"system font", Label::createWithSystemFont("Hi", "Helvetica", 40)},
    };
    for (const Case& c : cases) ASSERT_NE(c.label, nullptr);
    // Kept across the frames, which empty the autorelease pool.
    for (const Case& c : cases) c.label->retain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.label->setPosition(160, 120);
        scene->addChild(c.label);
        std::vector<uint8_t> pixels = frame();
        EXPECT_GT(bright(pixels), 150);
        // The ink lies inside the label's box.
        const kite::Rect box = c.label->getBoundingBox();
        EXPECT_GT(box.size.width, 20.0f);
        EXPECT_TRUE(rgbNear(at(pixels, 10, 10), RGB{0, 0, 0}, 8));
        kite::device::writePng(dir / (std::string(c.what) + ".png"), pixels, 320, 240);
        scene->removeChild(c.label);
    }
    for (const Case& c : cases) c.label->release();
}

TEST_F(LabelTest, LetterSpritesOnEveryPage) {
    Label* system = Label::createWithSystemFont("abc", "Helvetica", 20);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLetter(0), nullptr);

    Label* bitmap = Label::createWithBMFont("small.fnt", "A B");
    ASSERT_NE(bitmap, nullptr);
    kite::Sprite* a = bitmap->getLetter(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(bitmap->getLetter(0), a);
    EXPECT_EQ(bitmap->getLetter(7), nullptr);

    // A large outline font fills page 0; the last letters lie on page 1.
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c) text.push_back(c);
    for (char c = 'a'; c <= 'z'; ++c) text.push_back(c);
    Label* big = Label::createWithTTF(kite::OutlineFontSpec(fonttest::kSansFont, 90), text);
    ASSERT_NE(big, nullptr);
    scene->addChild(big);
    const int last = static_cast<int>(text.size()) - 1;
    big->getContentSize();
    ASSERT_GE(big->getLayout().letters[static_cast<size_t>(last)].definition.textureID, 1);
    kite::Sprite* z = big->getLetter(last);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(big->getLetter(last), z);
    EXPECT_NE(z->getParent(), big); // a child of its page's batch node
    frame();
}

TEST_F(LabelTest, MemoryWarningAndPurgeClearTheFontCaches) {
    kite::FontAtlas* atlas = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(atlas, nullptr);
    atlas->retain();
    FontAtlasPool::giveBack(atlas); // someone else still holds it: kept
    atlas->release();               // now only the pool does
    EXPECT_EQ(FontAtlasPool::atlasCount(), 1u);
    EXPECT_EQ(kite::fntConfigurationCount(), 1u);
    const std::string page = dir / "test.png";
    ASSERT_NE(app.director()->getTextureCache()->getTextureForKey(page), nullptr);

    app.director()->purgeCachedData();
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
    EXPECT_EQ(kite::fntConfigurationCount(), 0u);
    EXPECT_EQ(app.director()->getTextureCache()->getTextureForKey(page), nullptr);

    Label* label = Label::createWithTTF(kite::OutlineFontSpec(fonttest::kSansFont, 20), "x");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(kite::FontFreeType::isFreeTypeInitialized());
    kitetest::drainPool();
    app.director()->end();
    app.tick();
    EXPECT_FALSE(kite::FontFreeType::isFreeTypeInitialized());
}

TEST_F(LabelTest, TheDirectorsConsoleReceivesLogLines) {
    kite::Console* console = app.director()->getConsole();
    ASSERT_NE(console, nullptr);
    console->executeCommand(-1, "debugmsg on");
    kite::log("to the console %d", 7);
    const std::vector<std::string> lines = console->getPendingDebugStrings();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "to the console 7\n");
}
