// Plain labels (bitmap font or character map, no shadow, no effect) go to the
// renderer as quad commands and are merged into one draw: the same pixels as
// through the label's own command, letter sprites from getLetter drawn where
// and how they were changed, labels with a shadow, an outline or a text
// colour of their own still drawn each by itself, nothing queued for a
// label without quads, and a label refreshed between its visit and the
// frame's rendering drawn with its new letters (never with freed ones).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "FontAtlasTestSupport.h"
#include "platform/device/PngFile.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "support/ImageFiles.h"
#include "support/Pixels.h"

using kite::Label;
using kitetest::RGB;
using kitetest::rgbNear;

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;

class LabelBatchingTest : public fonttest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeFont("small", fonttest::smallFont());
        writeGradientDigits();
        kite::Scene* scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        root = kite::Node::create();
        scene->addChild(root);
    }

    // A character map "0123" of 16 x 32 cells whose colours and alpha change
    // from texel to texel, so a letter drawn from the wrong place of its page
    // or in the wrong colour shows.
    void writeGradientDigits() {
        constexpr int w = 64;
        constexpr int h = 32;
        kitetest::Bytes rgba(static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 8);
                p[2] = static_cast<uint8_t>(60 + (x / 16) * 60);
                p[3] = static_cast<uint8_t>((x % 16) < 2 || y < 3 ? 0 : 128 + (x % 16) * 8);
            }
        }
        const kitetest::Bytes png = kitetest::encodeRgbaPng(w, h, rgba);
        dir.write("digits.png", std::string(png.begin(), png.end()));
    }

    Label* bitmapLabel(const std::string& text) {
        Label* label = Label::createWithBMFont("small.fnt", text);
        EXPECT_NE(label, nullptr);
        return label;
    }
    Label* digitsLabel(const std::string& text) {
        Label* label = Label::createWithCharMap("digits.png", 16, 32, '0');
        EXPECT_NE(label, nullptr);
        if (label) label->setString(text);
        return label;
    }
    void place(Label* label, float x, float y, float scale = 3.0f, float rotation = 0.0f) {
        label->setPosition(x, y);
        label->setScale(scale);
        label->setRotation(rotation);
        root->addChild(label);
    }

    // The label's own program in a program state of its own: the label then
    // draws through its own command, as a label that is not plain does, with
    // the same shader.
    static void useOwnCommand(Label* label) {
        auto* state = new kite::GLProgramState();
        ASSERT_TRUE(state->init(label->getGLProgram()));
        label->setGLProgramState(state);
        state->release();
    }

    // One frame; its pixels (RGBA rows from the top) and its draw calls.
    struct Frame {
        std::vector<uint8_t> pixels;
        uint64_t draws = 0;
    };
    Frame frame() {
        Frame f;
        f.pixels = app.tickAndCapture();
        EXPECT_EQ(f.pixels.size(), static_cast<size_t>(kFrameWidth * kFrameHeight * 4));
        f.draws = app.director()->getRenderer()->getDrawnBatches();
        return f;
    }
    RGB at(const Frame& f, int x, int y) const { return kitetest::rgbAt(f.pixels, kFrameWidth, kFrameHeight, x, y); }

    // Pixels whose colour differs by more than `tolerance` in some channel.
    static int differingPixels(const Frame& a, const Frame& b, int tolerance) {
        if (a.pixels.size() != b.pixels.size()) return -1;
        int n = 0;
        for (size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > tolerance) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
    // Pixels that are not black.
    static int inkedPixels(const Frame& f) {
        int n = 0;
        for (size_t i = 0; i + 3 < f.pixels.size(); i += 4) {
            if (f.pixels[i] > 8 || f.pixels[i + 1] > 8 || f.pixels[i + 2] > 8) ++n;
        }
        return n;
    }
    void save(const Frame& f, const std::string& name) {
        kite::device::writePng(dir / (name + ".png"), f.pixels, kFrameWidth, kFrameHeight);
    }

    kite::Node* root = nullptr;
};

} // namespace

TEST_F(LabelBatchingTest, TwoLabelsOfOneFontSideBySideGoOutInOneDraw) {
    Label* left = bitmapLabel("AB");
    Label* right = bitmapLabel("BA");
    ASSERT_TRUE(left && right);
    place(left, 100, 120);
    place(right, 220, 120);
    right->setColor(kite::Color3B(255, 0, 0));

    const Frame merged = frame();
    EXPECT_EQ(merged.draws, 1u);
    // Label space (x, y) is at (centre + (x - 9) * 3, 120 + (y - 8) * 3):
    // A spans x 73..97 and B 100..124 around the left label's centre 100.
    EXPECT_TRUE(rgbNear(at(merged, 85, 120), kitetest::kWhite, 8));   // left A
    EXPECT_TRUE(rgbNear(at(merged, 98, 120), kitetest::kBlack, 8));   // between its letters
    EXPECT_TRUE(rgbNear(at(merged, 205, 120), kitetest::kRed, 8));    // right B, red
    EXPECT_TRUE(rgbNear(at(merged, 85, 150), kitetest::kBlack, 8));   // above the letters
    save(merged, "merged");

    useOwnCommand(left);
    useOwnCommand(right);
    const Frame own = frame();
    EXPECT_EQ(own.draws, 2u);
    EXPECT_EQ(differingPixels(merged, own, 2), 0);
    save(own, "own");
}

TEST_F(LabelBatchingTest, PlainLabelsDrawTheSamePixelsAsThroughTheirOwnCommand) {
    struct Case {
        const char* name;
        std::function<Label*()> make;
        float scale;
        float rotation;
    };
    const Case cases[] = {
        {"bitmap font", [this] { return bitmapLabel("ABVA"); }, 3.0f, 0.0f},
        {"bitmap font rotated", [this] { return bitmapLabel("VAB"); }, 2.5f, 30.0f},
        {"bitmap font scaled off the pixel grid", [this] { return bitmapLabel("AB"); }, 1.7f, 0.0f},
        {"coloured and half transparent",
         [this] {
             Label* label = bitmapLabel("BAV");
             if (label) {
                 label->setColor(kite::Color3B(255, 60, 0));
                 label->setOpacity(160);
             }
             return label;
         },
         3.0f, 0.0f},
        {"opacity in the colours",
         [this] {
             Label* label = bitmapLabel("AV");
             if (label) {
                 label->setOpacityModifyRGB(true);
                 label->setOpacity(100);
             }
             return label;
         },
         3.0f, 0.0f},
        {"character map", [this] { return digitsLabel("0123"); }, 1.5f, 0.0f},
        {"character map rotated", [this] { return digitsLabel("3210"); }, 1.3f, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        // Two of each: the second must join the first's draw.
        Label* labels[2] = {c.make(), c.make()};
        ASSERT_TRUE(labels[0] && labels[1]);
        place(labels[0], 90.5f, 150.25f, c.scale, c.rotation);
        place(labels[1], 230.0f, 80.0f, c.scale, c.rotation);

        const Frame merged = frame();
        EXPECT_EQ(merged.draws, 1u);
        EXPECT_GT(inkedPixels(merged), 500);
        for (Label* label : labels) useOwnCommand(label);
        const Frame own = frame();
        EXPECT_EQ(own.draws, 2u);
        // Positions are moved into view space on the CPU instead of the GPU:
        // at most a rounding step on a few edge pixels.
        EXPECT_EQ(differingPixels(merged, own, 2), 0);
        if (HasFailure()) {
            save(merged, std::string(c.name) + "-merged");
            save(own, std::string(c.name) + "-own");
        }
    }
}

TEST_F(LabelBatchingTest, LetterSpritesAreDrawnAsTheyWereChangedInEveryFrame) {
    Label* label = bitmapLabel("AB");
    ASSERT_NE(label, nullptr);
    place(label, 160, 120, 4.0f);
    // A spans frame x 124..156, B 160..192, both y 96..144.
    kite::Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    const kite::Vec2 home = b->getPosition();
    b->setPosition(home + kite::Vec2(0, 12)); // 48 pixels up
    b->setColor(kite::Color3B(0, 255, 0));

    Frame f = frame();
    EXPECT_EQ(f.draws, 1u);
    EXPECT_TRUE(rgbNear(at(f, 176, 170), kitetest::kGreen, 8)); // where B went
    EXPECT_TRUE(rgbNear(at(f, 176, 110), kitetest::kBlack, 8)); // where it was
    EXPECT_TRUE(rgbNear(at(f, 140, 120), kitetest::kWhite, 8)); // A stays
    save(f, "letter-moved");

    // Changed again after it was drawn: the next frame shows the change.
    b->setPosition(home);
    b->setColor(kite::Color3B(255, 0, 0));
    f = frame();
    EXPECT_TRUE(rgbNear(at(f, 176, 110), kitetest::kRed, 8));
    EXPECT_TRUE(rgbNear(at(f, 176, 170), kitetest::kBlack, 8));

    // A letter of a character map, made transparent.
    Label* digits = digitsLabel("0123");
    ASSERT_NE(digits, nullptr);
    place(digits, 160, 40, 1.0f);
    const Frame before = frame();
    kite::Sprite* two = digits->getLetter(2);
    ASSERT_NE(two, nullptr);
    two->setOpacity(0);
    f = frame();
    // "2" spans x 160..176, y 24..56; its top rows and first columns are
    // transparent in the image.
    EXPECT_GT(inkedPixels(before), inkedPixels(f));
    EXPECT_NE(at(before, 170, 40).r, 0);
    EXPECT_TRUE(rgbNear(at(f, 170, 40), kitetest::kBlack, 8));
}

TEST_F(LabelBatchingTest, ShadowOutlineAndTextColourLabelsAreEachDrawnByThemselves) {
    // Two shadows of different colours: each label's shadow pass keeps its
    // own colour.
    Label* blue = bitmapLabel("A");
    Label* green = bitmapLabel("A");
    ASSERT_TRUE(blue && green);
    blue->enableShadow(kite::Color4B(0, 0, 255, 255), kite::Size(3, -3));
    green->enableShadow(kite::Color4B(0, 255, 0, 255), kite::Size(3, -3));
    place(blue, 100, 120);
    place(green, 220, 120);
    Frame f = frame();
    EXPECT_EQ(f.draws, 4u); // shadow and letters, per label
    // A (content 9 wide) spans x 86.5..110.5, y 102..138 around each
    // centre; the shadow, 3 pixels right and down, shows just right of it.
    EXPECT_TRUE(rgbNear(at(f, 100, 120), kitetest::kWhite, 8));
    EXPECT_TRUE(rgbNear(at(f, 112, 110), kitetest::kBlue, 8));
    EXPECT_TRUE(rgbNear(at(f, 232, 110), kitetest::kGreen, 8));
    EXPECT_TRUE(rgbNear(at(f, 115, 110), kitetest::kBlack, 8));
    save(f, "shadows");

    // Outline-font labels set their text and effect colours as uniforms:
    // merged, one colour would win.
    root->removeAllChildren();
    const kite::OutlineFontSpec spec(fonttest::kSansFont, 60);
    Label* red = Label::createWithTTF(spec, "H");
    Label* cyan = Label::createWithTTF(spec, "H");
    Label* redOutline = Label::createWithTTF(spec, "H");
    Label* greenOutline = Label::createWithTTF(spec, "H");
    ASSERT_TRUE(red && cyan && redOutline && greenOutline);
    red->setTextColor(kite::Color4B(255, 0, 0, 255));
    cyan->setTextColor(kite::Color4B(0, 255, 255, 255));
    redOutline->enableOutline(kite::Color4B(255, 0, 0, 255), 3);
    greenOutline->enableOutline(kite::Color4B(0, 255, 0, 255), 3);
    place(red, 60, 170, 1.0f);
    place(cyan, 200, 170, 1.0f);
    place(redOutline, 60, 70, 1.0f);
    place(greenOutline, 200, 70, 1.0f);
    f = frame();
    save(f, "outline-fonts");
    // Counts pixels near a colour in a box around a label's centre.
    const auto count = [&](int cx, int cy, const RGB& colour) {
        int n = 0;
        for (int y = cy - 40; y <= cy + 40; ++y) {
            for (int x = cx - 40; x <= cx + 40; ++x) {
                if (rgbNear(at(f, x, y), colour, 40)) ++n;
            }
        }
        return n;
    };
    EXPECT_GT(count(60, 170, kitetest::kRed), 100);
    EXPECT_EQ(count(60, 170, RGB{0, 255, 255}), 0);
    EXPECT_GT(count(200, 170, RGB{0, 255, 255}), 100);
    EXPECT_EQ(count(200, 170, kitetest::kRed), 0);
    EXPECT_GT(count(60, 70, kitetest::kRed), 50);
    EXPECT_EQ(count(60, 70, kitetest::kGreen), 0);
    EXPECT_GT(count(200, 70, kitetest::kGreen), 50);
    EXPECT_EQ(count(200, 70, kitetest::kRed), 0);
}

TEST_F(LabelBatchingTest, ALabelWithoutQuadsQueuesNothing) {
    kite::Renderer* renderer = app.director()->getRenderer();
    struct Case {
        const char* name;
        Label* label;
        size_t commands;
    };
    const Case cases[] = {
        {"letters the font lacks", bitmapLabel("ZZ"), 0},
        {"letters the map lacks", digitsLabel("::"), 0},
        {"a letter of the font (the check itself)", bitmapLabel("A"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.label, nullptr);
        c.label->setPosition(160, 120);
        c.label->getContentSize(); // lays the letters out
        ASSERT_EQ(c.label->getTextureAtlas()->getTotalQuads(), static_cast<int64_t>(c.commands));
        renderer->clean();
        c.label->visit(renderer, kite::Mat4::IDENTITY, kite::Node::FLAGS_TRANSFORM_DIRTY);
        EXPECT_EQ(renderer->getRenderQueue(0)->size(), c.commands);
        renderer->clean();
    }
}

TEST_F(LabelBatchingTest, ALabelRefreshedAfterItWasQueuedIsRenderedWithItsNewLetters) {
    kite::Renderer* renderer = app.director()->getRenderer();
    struct Case {
        const char* name;
        std::function<void(Label*)> change;
        uint64_t quads; // drawn afterwards
    };
    const Case cases[] = {
        // Past the label's first capacity: its quads move to a larger array.
        {"text grown", [](Label* l) { l->setString(std::string(45, 'A')); }, 45},
        {"text shortened", [](Label* l) { l->setString("B"); }, 1},
        {"font dropped", [](Label* l) { l->setSystemFontName("Helvetica Neue"); }, 0},
        {"font changed",
         [](Label* l) {
             l->setCharMap("digits.png", 16, 32, '0');
             l->setString("0123");
         },
         4},
        // Drawn by its own command from the next frame on.
        {"outline enabled", [](Label* l) { l->enableOutline(kite::Color4B(255, 0, 0, 255), 2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = bitmapLabel("AVA");
        ASSERT_NE(label, nullptr);
        label->setPosition(160, 120);
        renderer->clean();
        label->visit(renderer, kite::Mat4::IDENTITY, kite::Node::FLAGS_TRANSFORM_DIRTY);
        ASSERT_EQ(renderer->getRenderQueue(0)->size(), 1u);
        // Changed and refreshed (a size query) before the frame is rendered.
        c.change(label);
        label->getContentSize();
        renderer->clearDrawStats();
        renderer->render();
        EXPECT_EQ(renderer->getDrawnVertices(), c.quads * 6);
    }
}
