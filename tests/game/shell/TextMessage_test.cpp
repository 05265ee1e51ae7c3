// Floating text messages: fading, drifting and handing themselves back, and
// the manager's pool of them across a language change.
#include <cmath>
#include <limits>
#include <vector>

#include "2d/Label.h"
#include "base/Scheduler.h"
#include "services/LocalizationManager.h"
#include "shell/TextMessage.h"
#include "ShellTestSupport.h"
#include "support/LogCapture.h"
#include "TextTestSupport.h"

namespace {

using shelltest::ShellTest;

// Each test starts on language 0 with the five game fonts in `folder` and a fresh parent node;
// `manager` and `folder` come from ShellTest. The parent is retained so that it outlives the
// autorelease pool drains the tests run.
class TextMessages : public ShellTest {
protected:
    // The localization reset and language 0 come before any message is shown, so the first label
    // loads font.fnt, the font of language 0 in the last case of the language test.
    void SetUp() override {
        ShellTest::SetUp();
        LocalizationManager::ResetForTesting();
        LocalizationManager::GetInstance()->SetCurrentLanguage(0);
        shelltest::writeGameFonts(folder);
        parent = kite::Node::create();
        parent->retain();
    }
    // Fonts are purged after the folder's test ends, so that cached atlases and configurations
    // built from this folder cannot be found by the next test.
    void TearDown() override {
        ShellTest::TearDown();
        if (parent != nullptr) parent->release();
        shelltest::forgetFonts();
        LocalizationManager::ResetForTesting();
    }

    // Drives the scheduler directly by `dt` seconds, so every message ages by exactly `dt` per
    // call and the expected ages can be compared with EXPECT_EQ.
    void step(float dt) { kite::Director::getInstance()->getScheduler()->update(dt); }
    // Every message is shown at (50, 60) under `parent` with z-order 7. A null result is recorded
    // as a failure but still returned.
    TextMessage* show(const std::string& text, float lifetime = 1.5f) {
        TextMessage* message = manager->ShowTextMessage(text, kite::Vec2(50, 60), parent, 7, lifetime);
        EXPECT_NE(message, nullptr);
        return message;
    }
    // Copies the list from `front` along `next`, so the vector keeps the list's own order and the
    // tests can check which end the pool adds to and takes from.
    static std::vector<TextMessage*> contents(const List<TextMessage*>& list) {
        std::vector<TextMessage*> out;
        for (auto* node = list.front; node != nullptr; node = node->next) out.push_back(node->value);
        return out;
    }
    // A message counts as shown exactly when the active list can find a node for it.
    bool isActive(TextMessage* m) const { return manager->GetActiveTextMessages().Find(m).GetNode() != nullptr; }

    kite::Node* parent = nullptr;
};

// "PLAIN" has no fade start set and stays fully opaque until both reach the 1.5 s lifetime
// together.
TEST_F(TextMessages, FadeOverTheLastPartOfTheLifeThenBackToThePool) {
    TextMessage* faded = show("FADED");
    faded->SetFadeStart(1.0f);
    TextMessage* plain = show("PLAIN");
    ASSERT_NE(faded, plain);
    kite::Label* label = faded->GetLabel();
    EXPECT_EQ(label->getParent(), parent);
    EXPECT_EQ(label->getLocalZOrder(), 7);
    EXPECT_EQ(label->getString(), "FADED");
    EXPECT_EQ(label->getPosition(), kite::Vec2(50, 60));

    struct Row {
        float age;
        int fadedOpacity;  // -1: handed back
        int plainOpacity;
    };
    // With a fade start of 1.0 s and a lifetime of 1.5 s, age 1.25 gives 255 × (1 − 0.25 / 0.5) =
    // 127.5, kept as 127. At age 1.5 both messages leave the screen in the same step.
    const Row rows[] = {
        {0.25f, 255, 255}, {0.5f, 255, 255}, {0.75f, 255, 255}, {1.0f, 255, 255},
        {1.25f, 127, 255}, {1.5f, -1, -1},
    };
    for (const Row& row : rows) {
        step(0.25f);
        SCOPED_TRACE(row.age);
        EXPECT_EQ(faded->GetAge(), row.age);
        if (row.fadedOpacity < 0) {
            EXPECT_FALSE(isActive(faded));
            EXPECT_FALSE(isActive(plain));
            EXPECT_EQ(faded->GetLabel()->getParent(), nullptr);
            EXPECT_EQ(plain->GetLabel()->getParent(), nullptr);
        } else {
            EXPECT_EQ(faded->GetLabel()->getOpacity(), row.fadedOpacity);
            EXPECT_EQ(plain->GetLabel()->getOpacity(), row.plainOpacity);
        }
    }
    // Handed back in the order they were shown, they stand in the free list in that order.
    EXPECT_EQ(contents(manager->GetFreeTextMessages()), (std::vector<TextMessage*>{faded, plain}));
    // Handed back, the message no longer ages.
    step(0.25f);
    // The age stays at 1.5 s because a handed-back message is no longer updated by the step.
    EXPECT_EQ(faded->GetAge(), 1.5f);
}

TEST_F(TextMessages, ColourAndFadeStartAreClamped) {
    TextMessage* message = show("COLOUR");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct ColourCase {
        float r, g, b;
        kite::Color3B bytes;
    };
    const ColourCase colours[] = {
        {1.2f, -0.5f, 0.5f, kite::Color3B(255, 0, 127)},
        {0.0f, 1.0f, 0.999f, kite::Color3B(0, 255, 254)},
        {nan, 0.2f, -nan, kite::Color3B(0, 51, 0)},
    };
    for (const ColourCase& c : colours) {
        message->SetColor(c.r, c.g, c.b);
        EXPECT_EQ(message->GetLabel()->getColor(), c.bytes) << c.r << " " << c.g << " " << c.b;
    }

    struct FadeCase {
        float lifetime, requested, stored;
    };
    const FadeCase fades[] = {
        {1.5f, -1.0f, 0.0f}, {1.5f, 2.0f, 1.5f}, {1.5f, 0.7f, 0.7f},
        // A negative lifetime clamps from the lifetime up to 0.
        {-1.0f, 0.5f, 0.0f}, {-1.0f, -2.0f, -1.0f}, {-1.0f, -0.5f, -0.5f},
    };
    for (const FadeCase& f : fades) {
        // Showing a message that is already shown starts it again with the new lifetime. The fade
        // start is then clamped to that lifetime: 2.0 becomes 1.5 and −1.0 becomes 0.
        message->Show("FADE", kite::Vec2(0, 0), parent, 1, f.lifetime);
        message->SetFadeStart(f.requested);
        EXPECT_EQ(message->GetFadeStart(), f.stored) << "lifetime " << f.lifetime << " asked " << f.requested;
    }
    message->Remove();
}

// Four steps of 0.25 s make one second, so the distance moved equals direction × speed per second.
TEST_F(TextMessages, DriftFollowsDirectionTimesSpeed) {
    struct Case {
        kite::Vec2 direction;
        float speed;
        kite::Vec2 perSecond;
    };
    const Case cases[] = {
        {kite::Vec2(0, 1), 55, kite::Vec2(0, 55)},
        {kite::Vec2(0, 1), 0, kite::Vec2(0, 0)},
        {kite::Vec2(0, 1), -10, kite::Vec2(0, 0)},
        // Not normalised.
        {kite::Vec2(2, 0), 10, kite::Vec2(20, 0)},
    };
    for (const Case& c : cases) {
        TextMessage* message = show("DRIFT", 5.0f);
        message->SetVelocity(c.direction, c.speed);
        for (int i = 0; i < 4; ++i) step(0.25f);
        const kite::Vec2 moved = message->GetLabel()->getPosition() - kite::Vec2(50, 60);
        EXPECT_NEAR(moved.x, c.perSecond.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.perSecond.y, 1e-4f);
        // Each case hands its message back, so the next case can reuse it from the pool.
        manager->ReleaseTextMessage(message);
    }
}

// At age 0.5 with a fade from 0 over a 1 s life, opacity is 127 (from 127.5) and x is 50 + 100 ×
// 0.5 = 100. The 0.6 s step passes the lifetime, and the message is handed back without that
// step's fade or drift being applied.
TEST_F(TextMessages, TheFramePastTheLifetimeNeitherFadesNorMoves) {
    TextMessage* message = show("LAST", 1.0f);
    message->SetFadeStart(0.0f);
    message->SetVelocity(kite::Vec2(1, 0), 100);
    step(0.5f);
    kite::Label* label = message->GetLabel();
    EXPECT_EQ(label->getOpacity(), 127);
    EXPECT_EQ(label->getPosition(), kite::Vec2(100, 60));
    step(0.6f);
    EXPECT_FALSE(isActive(message));
    EXPECT_EQ(label->getOpacity(), 127);
    EXPECT_EQ(label->getPosition(), kite::Vec2(100, 60));
}

// The free list gains at its back and gives out from its back, so the message released last is the
// first to be shown again.
TEST_F(TextMessages, ThePoolHandsBackTheLastReleasedFirst) {
    TextMessage* a = show("A");
    TextMessage* b = show("B");
    TextMessage* c = show("C");
    EXPECT_EQ(contents(manager->GetActiveTextMessages()), (std::vector<TextMessage*>{a, b, c}));
    a->SetColor(1, 0, 0);
    a->SetTextScale(3);
    manager->ReleaseTextMessage(a);
    manager->ReleaseTextMessage(b);
    manager->ReleaseTextMessage(c);
    EXPECT_TRUE(manager->GetActiveTextMessages().IsEmpty());
    EXPECT_EQ(contents(manager->GetFreeTextMessages()), (std::vector<TextMessage*>{a, b, c}));

    EXPECT_EQ(show("1"), c);
    EXPECT_EQ(show("2"), b);
    TextMessage* third = show("3");
    EXPECT_EQ(third, a);
    EXPECT_TRUE(manager->GetFreeTextMessages().IsEmpty());
    // A reused message keeps its colour; scale and opacity start afresh.
    EXPECT_EQ(a->GetLabel()->getColor(), kite::Color3B(255, 0, 0));
    EXPECT_EQ(a->GetLabel()->getScale(), 1.0f);
    EXPECT_EQ(a->GetLabel()->getString(), "3");

    // All of them back, the last shown first.
    manager->ReleaseAllTextMessages();
    EXPECT_EQ(contents(manager->GetFreeTextMessages()), (std::vector<TextMessage*>{a, b, c}));
}

// A second release of the same message logs and leaves both lists unchanged, so the message is
// never held twice in the free list.
TEST_F(TextMessages, ReleasingAMessageThatIsNotShownChangesNothing) {
    TextMessage* a = show("A");
    TextMessage* b = show("B");
    manager->ReleaseTextMessage(a);
    kitetest::LogCapture log;
    manager->ReleaseTextMessage(a);
    EXPECT_TRUE(log.contains("GameManagerBase::ReleaseTextMessage: the message is not shown"));
    EXPECT_EQ(contents(manager->GetFreeTextMessages()), (std::vector<TextMessage*>{a}));
    EXPECT_EQ(contents(manager->GetActiveTextMessages()), (std::vector<TextMessage*>{b}));
    // Handed out once only.
    EXPECT_EQ(show("C"), a);
    // The free list is empty after "C" takes `a`, so "D" gets a different message.
    EXPECT_NE(show("D"), a);
}

// Each language is paired with the font file the next message's label must load. The last case
// returns to language 0 and font.fnt.
TEST_F(TextMessages, ALanguageChangeEmptiesThePoolAndTheNextMessageTakesItsFont) {
    const struct {
        int language;
        const char* font;
    } cases[] = {{1, "font_cn.fnt"}, {7, "font_ru.fnt"}, {8, "font_kr.fnt"}, {9, "font_jp.fnt"}, {0, "font.fnt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TextMessage* kept = show("KEPT");
        manager->ReleaseTextMessage(show("FREE"));
        // The extra retain keeps `kept` alive through the pool drain and the language change, so
        // its state can be read afterwards.
        kept->retain();
        kitetest::drainPool();
        manager->SetLanguage(c.language);
        EXPECT_EQ(LocalizationManager::GetInstance()->GetCurrentLanguage(), c.language);
        EXPECT_TRUE(manager->GetActiveTextMessages().IsEmpty());
        EXPECT_TRUE(manager->GetFreeTextMessages().IsEmpty());
        // Taken off the screen and let go of its label.
        EXPECT_EQ(kept->GetLabel(), nullptr);
        // A count of 1 means only the test's own retain is left: the manager holds on to none of
        // its messages after the change.
        EXPECT_EQ(kept->getReferenceCount(), 1u);
        kept->release();
        EXPECT_EQ(parent->getChildrenCount(), 0);

        TextMessage* next = show("NEXT");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetLabel()->getBMFontFilePath(), c.font);
        manager->ReleaseAllTextMessages();
    }
}

// The search path points at a folder with no fonts, and the caches are purged, so font.fnt cannot
// be found even though an earlier load may have cached it.
TEST_F(TextMessages, NoFontNoMessage) {
    kite::FileUtils::getInstance()->setSearchPaths({folder / "nowhere/"});
    shelltest::forgetFonts();
    kitetest::LogCapture log;
    EXPECT_EQ(manager->ShowTextMessage("LOST", kite::Vec2(0, 0), parent, 1, 1.0f), nullptr);
    EXPECT_TRUE(log.contains("TextMessage::init: cannot load the font font.fnt"));
    EXPECT_TRUE(manager->GetActiveTextMessages().IsEmpty());
    EXPECT_TRUE(manager->GetFreeTextMessages().IsEmpty());
}

} // namespace
