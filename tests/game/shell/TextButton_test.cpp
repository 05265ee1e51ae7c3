// The text button: its hit box at the manager's scale, the shiver drawn from
// the C library's generator, and the button's hold on its label.
#include <array>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "2d/Label.h"
#include "base/Scheduler.h"
#include "shell/TextButton.h"
#include "shell/TextMessage.h"
#include "support/ImageFiles.h"
#include "support/Pixels.h"
#include "ShellTestSupport.h"
#include "TextTestSupport.h"

namespace {

using shelltest::ShellTest;

class TextButtons : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shelltest::writeGameFonts(folder);
        parent = kite::Node::create();
        parent->retain();
        button = TextButton::create();
        ASSERT_NE(button, nullptr);
        button->retain();
    }
    void TearDown() override {
        if (button != nullptr) button->release();
        if (parent != nullptr) parent->release();
        ShellTest::TearDown();
        shelltest::forgetFonts();
    }

    void step(float dt) { kite::Director::getInstance()->getScheduler()->update(dt); }

    // The generator's sequence for a seed, drawn before the button draws
    // from the same generator, then handed out in order.
    struct Draws {
        explicit Draws(unsigned seed) {
            std::srand(seed);
            for (int& v : values) v = std::rand();
            std::srand(seed);
        }
        int next() { return values.at(used++); }
        double fraction() { return static_cast<double>(next()) / 2147483648.0; }
        float sign(float low) { return (next() % 100 < 49) ? low : -low; }
        std::array<int, 4096> values{};
        size_t used = 0;
    };

    kite::Node* parent = nullptr;
    TextButton* button = nullptr;
};

TEST_F(TextButtons, IsTouchedCoversTheFixedBoxAtTheManagersScale) {
    // No label before set-up: nothing to touch.
    EXPECT_FALSE(button->IsTouched(kite::Vec2(100, 45)));
    button->Setup(parent, 94, 0, 100, 45, 200, 81);
    ASSERT_NE(button->GetLabel(), nullptr);
    button->SetText("A VERY LONG TEXT THAT IS WIDER THAN THE BOX");

    struct Case {
        float frameWidth, frameHeight;  // scale = frame height / 768
        int style;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        // Centred, scale 1: from (0, 4.5) to (200, 85.5), edges included.
        {1024, 768, 1, 0, 4.5f, true},
        {1024, 768, 1, 200, 85.5f, true},
        {1024, 768, 1, 100, 45, true},
        {1024, 768, 1, -0.01f, 45, false},
        {1024, 768, 1, 200.01f, 45, false},
        {1024, 768, 1, 100, 4.49f, false},
        {1024, 768, 1, 100, 85.51f, false},
        // Scale 2: twice the box around (200, 90).
        {2048, 1536, 1, 0, 9, true},
        {2048, 1536, 1, 400, 171, true},
        {2048, 1536, 1, 200, 90, true},
        {2048, 1536, 1, -0.1f, 90, false},
        {2048, 1536, 1, 400.1f, 90, false},
        {2048, 1536, 1, 200, 8.9f, false},
        // Left-aligned: the box starts at the base position.
        {1024, 768, 2, 100, 45, true},
        {1024, 768, 2, 300, 45, true},
        {1024, 768, 2, 99.9f, 45, false},
        // Right-aligned: the box ends there.
        {1024, 768, 3, -100, 45, true},
        {1024, 768, 3, 100, 45, true},
        {1024, 768, 3, 100.1f, 45, false},
    };
    for (const Case& c : cases) {
        setFrame(c.frameWidth, c.frameHeight);
        button->SetStyle(c.style);
        EXPECT_EQ(button->IsTouched(kite::Vec2(c.x, c.y)), c.inside)
            << "frame height " << c.frameHeight << " style " << c.style << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(TextButtons, SetUpPlacesAWrappedCentredLabelInTheParent) {
    // The base position is only stored before set-up.
    button->SetTextPosition(kite::Vec2(7, 8));
    EXPECT_EQ(button->GetBasePosition(), kite::Vec2(7, 8));
    button->Setup(parent, 94, 0, 100, 45, 200, 81);
    kite::Label* label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), parent);
    EXPECT_EQ(label->getLocalZOrder(), 94);
    EXPECT_EQ(label->getString(), "TEXT BUTTON");
    EXPECT_EQ(label->getBMFontFilePath(), "font.fnt");
    EXPECT_EQ(label->getPosition(), kite::Vec2(100, 45));
    EXPECT_EQ(label->getDimensions().width, 200.0f);
    EXPECT_EQ(label->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::CENTER);

    button->SetStyle(3);
    EXPECT_EQ(label->getAnchorPoint(), kite::Vec2(1.0f, 0.5f));
    EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::RIGHT);
    // An unknown style is stored and changes nothing.
    button->SetStyle(4);
    EXPECT_EQ(button->GetStyle(), 4);
    EXPECT_EQ(label->getAnchorPoint(), kite::Vec2(1.0f, 0.5f));
    EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::RIGHT);
    button->SetStyle(2);
    EXPECT_EQ(label->getAnchorPoint(), kite::Vec2(0.0f, 0.5f));
    EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::LEFT);

    button->SetTextPosition(kite::Vec2(300, 200));
    EXPECT_EQ(label->getPosition(), kite::Vec2(300, 200));
    button->SetColor(kite::Color3B(10, 20, 30));
    button->SetTextScale(1.5f);
    button->SetTextVisible(false);
    EXPECT_EQ(label->getColor(), kite::Color3B(10, 20, 30));
    EXPECT_EQ(label->getScale(), 1.5f);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(TextButtons, PositionJitterDrawsInOrderAndStaysInItsSquare) {
    button->Setup(parent, 94, 0, 100, 45, 200, 81);
    kite::Label* label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    // The button's draws in order: the first interval, then per move x sign,
    // x, y sign, y, the next interval.
    Draws draws(1234);
    button->SetPositionJitter(0.1f, 0.2f, 1, 1);
    float timer = 0.1f + static_cast<float>(0.1f * draws.fraction());
    int moves = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const kite::Vec2 before = label->getPosition();
        step(1.0f / 60.0f);
        timer -= 1.0f / 60.0f;
        if (timer > 0.0f) {
            ASSERT_EQ(label->getPosition(), before) << "frame " << frame;
            continue;
        }
        const float sx = draws.sign(1.0f);
        const float x = sx * static_cast<float>(1.0f * draws.fraction());
        const float sy = draws.sign(1.0f);
        const float y = sy * static_cast<float>(1.0f * draws.fraction());
        timer = 0.1f + static_cast<float>(0.1f * draws.fraction());
        ASSERT_GE(timer, 0.1f);
        ASSERT_LE(timer, 0.2f);
        ++moves;
        const kite::Vec2 p = label->getPosition();
        ASSERT_EQ(p, kite::Vec2(100 + x, 45 + y)) << "move " << moves;
        ASSERT_LE(std::abs(p.x - 100), 1.0f);
        ASSERT_LE(std::abs(p.y - 45), 1.0f);
    }
    // 10 s at 0.1 to 0.2 s a move.
    EXPECT_GE(moves, 50);
    EXPECT_LE(moves, 100);
    // The rotation jitter was never set: the angle stays.
    EXPECT_EQ(label->getRotation(), 0.0f);
}

TEST_F(TextButtons, RotationJitterDrawsInOrderAroundTheBaseAngle) {
    button->Setup(parent, 94, 0, 100, 45, 200, 81);
    kite::Label* label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    Draws draws(99);
    button->SetRotationJitter(0.1f, 0.2f, 5, 1);
    float timer = 0.1f + static_cast<float>(0.1f * draws.fraction());
    int moves = 0;
    for (int frame = 0; frame < 300; ++frame) {
        step(1.0f / 60.0f);
        timer -= 1.0f / 60.0f;
        if (timer > 0.0f) continue;
        // Magnitude, then its sign (negative when rand() % 100 < 49), then
        // the next interval.
        const float magnitude = static_cast<float>(1.0f * draws.fraction());
        const float angle = draws.sign(-1.0f) * magnitude;
        timer = 0.1f + static_cast<float>(0.1f * draws.fraction());
        ++moves;
        ASSERT_EQ(label->getRotation(), 5 + angle) << "move " << moves;
        ASSERT_GE(label->getRotation(), 4.0f);
        ASSERT_LE(label->getRotation(), 6.0f);
        // The position jitter was never set: the label stays at its base.
        ASSERT_EQ(label->getPosition(), kite::Vec2(100, 45));
    }
    EXPECT_GE(moves, 25);
}

TEST_F(TextButtons, LowestPriorityNeverMovesAndRemoveStopsTheShiver) {
    TextButton* still = TextButton::create();
    ASSERT_NE(still, nullptr);
    still->retain();
    still->Setup(parent, 1, TextButton::kNoUpdatePriority, 10, 20, 100, 50);
    still->SetPositionJitter(0.1f, 0.2f, 5, 5);
    still->SetRotationJitter(0.1f, 0.2f, 0, 5);
    button->Setup(parent, 2, 0, 100, 45, 200, 81);
    button->SetPositionJitter(0.01f, 0.02f, 5, 5);
    // A hidden parent does not stop the shiver.
    parent->setVisible(false);
    for (int frame = 0; frame < 120; ++frame) step(1.0f / 60.0f);
    EXPECT_EQ(still->GetLabel()->getPosition(), kite::Vec2(10, 20));
    EXPECT_EQ(still->GetLabel()->getRotation(), 0.0f);
    EXPECT_NE(button->GetLabel()->getPosition(), kite::Vec2(100, 45));

    kite::Label* label = button->GetLabel();
    label->retain();
    button->Remove();
    EXPECT_EQ(button->GetLabel(), nullptr);
    EXPECT_EQ(label->getParent(), nullptr);
    const kite::Vec2 last = label->getPosition();
    for (int frame = 0; frame < 60; ++frame) step(1.0f / 60.0f);
    EXPECT_EQ(label->getPosition(), last);
    label->release();
    still->release();
}

TEST_F(TextButtons, ALabelWhoseParentWentStaysValidForTheButton) {
    button->Setup(parent, 94, 0, 100, 45, 200, 81);
    button->SetPositionJitter(0.01f, 0.02f, 1, 1);
    // The layer goes first, as when a scene is torn down around a button
    // its owner still holds.
    parent->release();
    parent = nullptr;
    kitetest::drainPool();
    for (int frame = 0; frame < 10; ++frame) step(1.0f / 60.0f);
    ASSERT_NE(button->GetLabel(), nullptr);
    EXPECT_EQ(button->GetLabel()->getParent(), nullptr);
    button->SetText("STILL HERE");
    EXPECT_EQ(button->GetLabel()->getString(), "STILL HERE");
    button->Remove();
}

TEST_F(TextButtons, AMissingFontLeavesAButtonWithoutLabel) {
    button->SetupWithFont(parent, 1, 0, 100, 45, 200, 81, "missing.fnt");
    EXPECT_EQ(button->GetLabel(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    button->SetText("X");
    button->SetPositionJitter(0.01f, 0.02f, 1, 1);
    for (int frame = 0; frame < 10; ++frame) step(1.0f / 60.0f);
    EXPECT_FALSE(button->IsTouched(kite::Vec2(100, 45)));
}

} // namespace

namespace {

using shelltest::ShellTest;

// Drawn with the game's generated fonts: a red button word and a green
// floating text land where they are placed, and nothing else is lit.
class TextDrawing : public ShellTest {
protected:
    void TearDown() override {
        ShellTest::TearDown();
        shelltest::forgetFonts();
    }

    // Lit pixels (any channel above 100) of the colour's main channel in the
    // rectangle, frame pixels from the bottom left.
    static int lit(const std::vector<uint8_t>& rgba, int w, int h, int channel, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const kitetest::RGB c = kitetest::rgbAt(rgba, w, h, x, y);
                const int v[3] = {c.r, c.g, c.b};
                if (v[channel] > 100) ++count;
            }
        }
        return count;
    }
};

TEST_F(TextDrawing, ButtonAndMessageAreDrawnWhereTheyArePlaced) {
    kite::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR "/"});
    kite::Scene* scene = app.runEmptyScene();
    ASSERT_NE(scene, nullptr);
    TextButton* button = TextButton::create();
    ASSERT_NE(button, nullptr);
    button->retain();
    button->Setup(scene, 1, TextButton::kNoUpdatePriority, 300, 320, 300, 81);
    ASSERT_NE(button->GetLabel(), nullptr);
    button->SetText("PLAY");
    button->SetColor(kite::Color3B(255, 0, 0));
    TextMessage* message = manager->ShowTextMessage("+100", kite::Vec2(800, 320), scene, 2, 5.0f);
    ASSERT_NE(message, nullptr);
    message->SetColor(0, 1, 0);

    const std::vector<uint8_t> rgba = app.tickAndCapture();
    const int w = static_cast<int>(GameManagerBase::GetFrameWidth());
    const int h = static_cast<int>(GameManagerBase::GetFrameHeight());
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
    if (const char* dir = std::getenv("KITE_TEST_SNAPSHOTS")) {
        const kitetest::Bytes png = kitetest::encodeRgbaPng(w, h, kitetest::Bytes(rgba.begin(), rgba.end()));
        std::ofstream(std::string(dir) + "/text_drawing.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // Red letters around the button's place, green ones around the message.
    EXPECT_GT(lit(rgba, w, h, 0, 200, 280, 400, 360), 200);
    EXPECT_GT(lit(rgba, w, h, 1, 700, 280, 900, 360), 200);
    // Nothing red by the message, nothing green by the button, nothing lit
    // far from both.
    EXPECT_EQ(lit(rgba, w, h, 0, 700, 280, 900, 360), 0);
    EXPECT_EQ(lit(rgba, w, h, 1, 200, 280, 400, 360), 0);
    EXPECT_EQ(lit(rgba, w, h, 0, 0, 0, w, 200) + lit(rgba, w, h, 1, 0, 0, w, 200), 0);

    button->Remove();
    button->release();
}

} // namespace
