// HudNumber: one HUD label showing a number after a fixed prefix ("", "BEST:",
// "x"). The HUD is refreshed every frame and its numbers rarely change, so
// the text is formatted and handed to the label only when the number differs
// from the one last shown or the label no longer shows that text (someone
// else set it); otherwise Show costs one comparison.
//
// The label is not owned or retained: the caller passes a live label to
// each Show (the play layer's HUD labels are its children).
#pragma once

#include <string>

namespace kite {
class Label;
} // namespace kite

class HudNumber {
public:
    // `prefix` must outlive the HudNumber (a string literal).
    explicit HudNumber(const char* prefix) : m_prefix(prefix) {}

    // Makes `label` show the prefix and `value`.
    void Show(kite::Label* label, int value);

private:
    const char* m_prefix;
    bool m_shown = false;
    int m_value = 0;
    std::string m_text;  // what the label was given for m_value
};
