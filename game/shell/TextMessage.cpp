/*
 * Implements a pooled popup label. init loads a label in the game manager's font and keeps its own
 * reference to it. Show resets the timing, moves the label under the given parent and schedules
 * the message's update. Each update ages the message, fades the label linearly from the fade start
 * to the lifetime, drifts it, and at the end hands the message to ReleaseTextMessage. Remove
 * detaches the label but keeps it for the next Show; Destroy, which the destructor also runs, lets
 * the label go.
 */
#include "shell/TextMessage.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "2d/Label.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/Scheduler.h"
#include "shell/GameManagerBase.h"

namespace {

// 0..1 to a colour byte; negative and NaN give 0.
uint8_t channelByte(float value) {
    // Written as a negated comparison so NaN, for which every comparison is false, also gives 0.
    // For example, 0.5 gives 127, since 127.5 is truncated.
    if (!(value >= 0.0f)) return 0;
    return static_cast<uint8_t>(std::min(value, 1.0f) * 255.0f);
}

} // namespace

TextMessage* TextMessage::create() { return kite::finishCreate(new (std::nothrow) TextMessage()); }

TextMessage::~TextMessage() { Destroy(); }

bool TextMessage::init() {
    if (!kite::Node::init()) return false;
    const std::string font = GameManagerBase::GetInstance()->GetFontName();
    // The placeholder text is replaced by Show, and the centre alignment set just below overrides
    // the left alignment given here.
    m_label = kite::Label::createWithBMFont(font, "text message", kite::TextHAlignment::LEFT, 0, kite::Vec2::ZERO);
    if (m_label == nullptr) {
        kite::log("TextMessage::init: cannot load the font %s", font.c_str());
        return false;
    }
    m_label->setHorizontalAlignment(kite::TextHAlignment::CENTER);
    // This reference keeps the label alive while it is off every parent between messages; only
    // Destroy drops it.
    m_label->retain();
    return true;
}

void TextMessage::Show(const std::string& text, const kite::Vec2& position, kite::Node* parent, int z,
                       float lifetime) {
    m_lifetime = lifetime;
    m_age = 0.0f;
    // A fade start equal to the lifetime means no fade, because update hands the message back
    // before it ever reaches the fade branch; SetFadeStart must come after Show.
    m_fadeStart = lifetime;
    m_direction = kite::Vec2::ZERO;
    m_speed = 0.0f;
    if (m_label != nullptr) {
        m_label->setString(text);
        m_label->setPosition(position);
        m_label->setOpacity(255);
        m_label->setScale(1.0f);
        // A label still shown elsewhere moves rather than being in two parents.
        if (m_label->getParent() != nullptr) m_label->removeFromParent();
        if (parent != nullptr) parent->addChild(m_label, z);
    }
    getScheduler()->scheduleUpdate(this, 0, false);
}

void TextMessage::Remove() {
    // The label reference is kept, so the same message can be shown again.
    getScheduler()->unscheduleUpdate(this);
    if (m_label != nullptr && m_label->getParent() != nullptr) m_label->removeFromParent();
}

void TextMessage::Destroy() {
    if (m_label == nullptr) return;
    if (m_label->getParent() != nullptr) m_label->removeFromParent();
    // The label is detached first, so the parent's reference goes before this one.
    m_label->release();
    m_label = nullptr;
}

void TextMessage::SetTextScale(float scale) {
    if (m_label != nullptr) m_label->setScale(scale);
}

void TextMessage::SetVelocity(const kite::Vec2& direction, float speed) {
    m_direction = direction;
    m_speed = speed;
}

void TextMessage::SetColor(float red, float green, float blue) {
    if (m_label != nullptr) m_label->setColor(kite::Color3B(channelByte(red), channelByte(green), channelByte(blue)));
}

void TextMessage::SetFadeStart(float seconds) {
    // The bounds are ordered so that a negative lifetime still gives a valid range. With a
    // lifetime of 2, a value of 3 gives 2 and a value of -1 gives 0.
    const float low = std::min(0.0f, m_lifetime);
    const float high = std::max(0.0f, m_lifetime);
    m_fadeStart = std::max(low, std::min(seconds, high));
}

void TextMessage::update(float dt) {
    m_age += dt;
    // Nothing else of the message is touched after the hand-back that frame.
    if (m_age >= m_lifetime) {
        GameManagerBase::GetInstance()->ReleaseTextMessage(this);
        return;
    }
    if (m_label == nullptr) return;
    if (m_age >= m_fadeStart) {
        // Past the lifetime check, age < lifetime and fade start <= age, so
        // the span is positive.
        const float v = (m_lifetime - m_age) / (m_lifetime - m_fadeStart);
        m_label->setOpacity(v < 0.0f ? 0 : static_cast<uint8_t>(std::min(v, 1.0f) * 255.0f));
    }
    // A direction of (1, 0) at speed 30 over dt 0.5 moves the label 15 units. A speed of zero or
    // below leaves it in place.
    if (m_speed > 0.0f) m_label->setPosition(m_label->getPosition() + m_direction * (m_speed * dt));
}
