// In a window, the keyboard's and input method's text (SDL text events)
// flows only while a text field edits, and reaches the queue as committed
// and provisional text.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/EventQueue.h"
#include "platform/device/Surface.h"
#include "support/XvfbServer.h"

using namespace kite::device;

namespace {

// Each test is skipped when the display helper says so, fails when the display is not ready, and
// otherwise gets a 200 by 100 window surface. TearDown releases the surface before the display it
// was opened on.
class WindowTextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        display.reset(new kitetest::WindowDisplay());
        if (display->shouldSkip()) GTEST_SKIP() << display->message();
        ASSERT_TRUE(display->ready()) << display->message();
        SurfaceConfig config;
        config.pixelWidth = 200;
        config.pixelHeight = 100;
        config.title = "kite text input test";
        surface = createWindowSurface(config);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override {
        surface.reset();
        display.reset();
    }

    std::unique_ptr<kitetest::WindowDisplay> display;
    std::unique_ptr<Surface> surface;
};

// Turns each text callback into an "input" or "editing" string, dropping the timestamp, so the
// delivery order can be compared as one list.
struct TextRecorder : InputHandler {
    std::vector<std::string> seen;
    void textInput(const std::string& text, double) override { seen.push_back("input " + text); }
    void textEditing(const std::string& text, double) override { seen.push_back("editing " + text); }
};

} // namespace

TEST_F(WindowTextInputTest, TextEventsFlowWhileAFieldEdits) {
    // Text input starts off both in SDL and on the surface. startTextInput is expected to turn
    // both on.
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(surface->isTextInputActive());

    surface->startTextInput(10, 20, 50, 15);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(surface->isTextInputActive());

    EventQueue queue;
    // This first poll and the clear drop any events already pending, so the queue ends up holding
    // only the two events pushed below.
    surface->pollEvents(queue);
    queue.clear();
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::strcpy(editing.edit.text, "n");
    SDL_PushEvent(&editing);
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    // The text is UTF-8 bytes and is expected to reach the handler unchanged.
    std::strcpy(input.text.text, "\xC3\xA9t\xC3\xA9");
    SDL_PushEvent(&input);
    // Pushed events may not all arrive in one poll, so this polls up to 50 times until both are
    // queued.
    for (int i = 0; i < 50 && queue.size() < 2; ++i) surface->pollEvents(queue);

    TextRecorder recorder;
    // A deadline one second past now makes every queued event due, and they are expected to be
    // delivered in push order: editing, then input.
    queue.deliverDue(kite::device::clock().now() + 1.0, &recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"editing n", "input \xC3\xA9t\xC3\xA9"}));

    surface->stopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(surface->isTextInputActive());
}
