#include "play/HudNumber.h"

#include <cstdio>

#include "2d/Label.h"

void HudNumber::Show(kite::Label* label, int value) {
    // The label ignores a text equal to its own, so skipping is exact when
    // it still shows what this value was formatted to.
    if (m_shown && value == m_value && label->getString() == m_text) return;
    char text[32];
    std::snprintf(text, sizeof text, "%s%i", m_prefix, value);
    label->setString(text);
    m_shown = true;
    m_value = value;
    m_text = text;
}
