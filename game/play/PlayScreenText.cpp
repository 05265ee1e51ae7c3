/*
 * Thin wrappers that build, query and dispose of the play screen's TextButtons and show its
 * floating popup texts with fixed styling. MakeButton retains each button once, RemoveButton is
 * the matching release, and the other helpers accept null buttons without effect.
 */
#include "play/PlayScreenText.h"

#include "shell/GameManager.h"
#include "shell/TextButton.h"
#include "shell/TextMessage.h"

namespace play_text {

TextButton* MakeButton(kite::Node* parent, int z, const char* text, float x, float y, float width,
                       const kite::Color3B& colour, float textScale) {
    TextButton* button = TextButton::create();
    if (button == nullptr) return nullptr;
    // The retain is what keeps the button alive for the caller until RemoveButton releases it.
    // Every button gets the same 81 height, the same jitter and hidden text, so callers only vary
    // position, width, colour and scale.
    button->retain();
    button->Setup(parent, z, 0, x, y, width, 81.0f);
    button->SetText(text);
    button->SetColor(colour);
    button->SetTextScale(textScale);
    button->SetPositionJitter(0.1f, 0.2f, 1.0f, 1.0f);
    button->SetRotationJitter(0.1f, 0.2f, 0.0f, 1.0f);
    button->SetTextVisible(false);
    return button;
}

void SetButtonTextVisible(TextButton* button, bool visible) {
    if (button != nullptr) button->SetTextVisible(visible);
}

bool IsButtonTouched(TextButton* button, const kite::Vec2& point) {
    return button != nullptr && button->IsTouched(point);
}

void RemoveButton(TextButton* button) {
    if (button == nullptr) return;
    button->Remove();
    button->release();
}

void ShowPopup(const std::string& text, const kite::Vec2& position, kite::Node* parent, int z) {
    TextMessage* message = GameManager::GetInstance()->ShowTextMessage(text, position, parent, z, 1.5f);
    // When GameManager gives no message there is nothing to style, so the popup is skipped.
    if (message == nullptr) return;
    message->SetTextScale(1.1f);
    message->SetColor(0.8f, 1.0f, 0.1f);
    message->SetFadeStart(1.0f);
    message->SetVelocity(kite::Vec2(0.0f, 1.0f), 55.0f);
}


} // namespace play_text
