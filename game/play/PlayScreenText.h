// The play screen's word buttons (pause menu, MENU) and floating score
// texts, set up the one way the screen uses them. Buttons made here are
// retained once for the caller, which gives them back with RemoveButton.
#pragma once

#include <string>

#include "base/Types.h"
#include "base/math/Vec2.h"

class TextButton;
namespace kite {
class Node;
} // namespace kite

namespace play_text {

// A button of `width` x 81 centred on (x, y) in `parent` at z, text hidden,
// shivering slightly; null when it cannot be made.
TextButton* MakeButton(kite::Node* parent, int z, const char* text, float x, float y, float width,
                       const kite::Color3B& colour, float textScale);
void SetButtonTextVisible(TextButton* button, bool visible);
bool IsButtonTouched(TextButton* button, const kite::Vec2& point);
// Takes the label off its parent and releases the button.
void RemoveButton(TextButton* button);
// A floating text at `position` in `parent` (z, lifetime 1.5 s), drifting
// up and fading over its last half second.
void ShowPopup(const std::string& text, const kite::Vec2& position, kite::Node* parent, int z);

} // namespace play_text
