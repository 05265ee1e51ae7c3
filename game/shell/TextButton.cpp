/*
 * A text button built around a bitmap-font label. The button itself is never added to the scene:
 * it retains the label, adds it to a given parent and registers its own update with the scheduler.
 * After create, call Setup or SetupWithFont; that call resets both jitters, so set jitter and
 * style afterwards. Position and rotation jitter always offset from a stored base position and
 * angle, and IsTouched tests a fixed box around that base. Remove undoes the scheduling and the
 * parenting.
 */
#include "shell/TextButton.h"

#include <cstdlib>
#include <new>

#include "2d/Label.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/RefCreate.h"
#include "base/Scheduler.h"
#include "shell/GameManagerBase.h"

namespace {

// A fraction in [0, 1) from the C library's generator, as the game draws it.
double randomFraction() { return static_cast<double>(std::rand()) / 2147483648.0; }

// A sign drawn as the jitter draws it: `low` when rand() % 100 < 49.
float randomSign(float low) { return (std::rand() % 100 < 49) ? low : -low; }

// For example, min 0.5 and max 1.5 give 0.5 plus up to 1.0. If max is below min, the interval
// falls between them counting down from min.
float randomInterval(float minInterval, float maxInterval) {
    return minInterval + static_cast<float>((maxInterval - minInterval) * randomFraction());
}

} // namespace

TextButton* TextButton::create() { return kite::finishCreate(new (std::nothrow) TextButton()); }

// Drops the reference that SetupWithFont took. Remove also unparents the label; the destructor
// only releases it.
TextButton::~TextButton() { KT_SAFE_RELEASE_NULL(m_label); }

bool TextButton::init() {
    if (!kite::Node::init()) return false;
    m_label = nullptr;
    return true;
}

void TextButton::Setup(kite::Node* parent, int z, int updatePriority, float x, float y, float width, float height) {
    SetupWithFont(parent, z, updatePriority, x, y, width, height, "font.fnt");
}

void TextButton::SetupWithFont(kite::Node* parent, int z, int updatePriority, float x, float y, float width,
                               float height, const std::string& fontFile) {
    m_basePosition = kite::Vec2(x, y);
    m_boxSize = kite::Size(width, height);
    kite::Label* label =
        kite::Label::createWithBMFont(fontFile, "TEXT BUTTON", kite::TextHAlignment::LEFT, 0, kite::Vec2::ZERO);
    if (label == nullptr) {
        kite::log("TextButton::SetupWithFont: cannot load the font %s", fontFile.c_str());
    } else {
        // A second set-up lets the first label go.
        if (m_label != nullptr) Remove();
        // The retain keeps the label alive independently of its parent, so Remove and the
        // destructor can release it whether or not the parent still holds it.
        m_label = label;
        m_label->retain();
        m_label->setPosition(m_basePosition);
        // Long texts wrap at the box width; a negative width wraps nothing.
        const unsigned int wrap = width > 0.0f ? static_cast<unsigned int>(width) : 0u;
        // The label's current height is kept; only the wrap width changes.
        m_label->setDimensions(wrap, static_cast<unsigned int>(m_label->getDimensions().height));
        SetStyle(kStyleCentred);
        if (parent != nullptr) parent->addChild(m_label, z);
    }
    // The button is not in the scene: its update is registered directly.
    if (updatePriority != kNoUpdatePriority) getScheduler()->scheduleUpdate(this, updatePriority, false);

    // Zero intervals switch both jitters off in update. This reset runs even when the font failed,
    // so SetPositionJitter and SetRotationJitter must come after set-up.
    m_positionTimer = 0.0f;
    m_positionMinInterval = 0.0f;
    m_positionMaxInterval = 0.0f;
    m_maxOffsetX = 1.0f;
    m_maxOffsetY = 1.0f;
    m_rotationTimer = 0.0f;
    m_rotationMinInterval = 0.0f;
    m_rotationMaxInterval = 0.0f;
    m_baseAngle = 0.0f;
    m_maxAngleOffset = 1.0f;
}

void TextButton::Remove() {
    // Unscheduling comes first, so it happens even when no label was ever made.
    getScheduler()->unscheduleUpdate(this);
    if (m_label == nullptr) return;
    if (m_label->getParent() != nullptr) m_label->removeFromParent();
    m_label->release();
    m_label = nullptr;
}

// An unknown style is stored but leaves the label's anchor and alignment as they were.
void TextButton::SetStyle(int style) {
    m_style = style;
    if (m_label == nullptr) return;
    switch (style) {
    case kStyleCentred:
        m_label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        m_label->setHorizontalAlignment(kite::TextHAlignment::CENTER);
        break;
    case kStyleLeft:
        m_label->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
        m_label->setHorizontalAlignment(kite::TextHAlignment::LEFT);
        break;
    case kStyleRight:
        m_label->setAnchorPoint(kite::Vec2(1.0f, 0.5f));
        m_label->setHorizontalAlignment(kite::TextHAlignment::RIGHT);
        break;
    default: break;
    }
}

void TextButton::SetText(const std::string& text) {
    if (m_label != nullptr) m_label->setString(text);
}

void TextButton::SetColor(const kite::Color3B& colour) {
    if (m_label != nullptr) m_label->setColor(colour);
}

void TextButton::SetTextScale(float scale) {
    if (m_label != nullptr) m_label->setScale(scale);
}

void TextButton::SetTextVisible(bool visible) {
    if (m_label != nullptr) m_label->setVisible(visible);
}

void TextButton::SetTextPosition(const kite::Vec2& position) {
    // The base moves too, so later jitter offsets and IsTouched follow the new position.
    m_basePosition = position;
    if (m_label != nullptr) m_label->setPosition(position);
}

void TextButton::SetPositionJitter(float minInterval, float maxInterval, float maxX, float maxY) {
    m_positionMinInterval = minInterval;
    m_positionMaxInterval = maxInterval;
    m_maxOffsetX = maxX;
    m_maxOffsetY = maxY;
    // The first jitter waits a randomly drawn interval.
    m_positionTimer = randomInterval(minInterval, maxInterval);
}

void TextButton::SetRotationJitter(float minInterval, float maxInterval, float baseAngle, float maxOffset) {
    m_rotationMinInterval = minInterval;
    m_rotationMaxInterval = maxInterval;
    m_baseAngle = baseAngle;
    m_maxAngleOffset = maxOffset;
    m_rotationTimer = randomInterval(minInterval, maxInterval);
}

// The box comes from the base position, the set-up size and the label's anchor, not from the
// text's size, so jitter and rotation do not move it. For base (100, 50), a 200 by 40 box, scale 1
// and centred style, x runs 0 to 200 and y 30 to 70, edges included.
bool TextButton::IsTouched(const kite::Vec2& point) {
    if (m_label == nullptr) return false;
    const float s = GameManagerBase::GetInstance()->GetScale();
    const float w = m_boxSize.width * s;
    const float h = m_boxSize.height * s;
    const kite::Vec2& anchor = m_label->getAnchorPoint();
    const float x0 = m_basePosition.x * s - w * anchor.x;
    const float y0 = m_basePosition.y * s - h * anchor.y;
    return x0 <= point.x && point.x <= x0 + w && y0 <= point.y && point.y <= y0 + h;
}

void TextButton::update(float dt) {
    // Each jitter runs only when both of its intervals are positive.
    if (m_positionMinInterval > 0.0f && m_positionMaxInterval > 0.0f) {
        m_positionTimer -= dt;
        if (m_positionTimer <= 0.0f) {
            // The draws come in this order: x sign, x, y sign, y, interval.
            const float signX = randomSign(1.0f);
            const float x = signX * static_cast<float>(m_maxOffsetX * randomFraction());
            const float signY = randomSign(1.0f);
            const float y = signY * static_cast<float>(m_maxOffsetY * randomFraction());
            m_positionTimer = randomInterval(m_positionMinInterval, m_positionMaxInterval);
            // The offset is applied to the base, not to the current position, so the label stays
            // within maxX and maxY of its base.
            if (m_label != nullptr) m_label->setPosition(m_basePosition + kite::Vec2(x, y));
        }
    }
    if (m_rotationMinInterval > 0.0f && m_rotationMaxInterval > 0.0f) {
        m_rotationTimer -= dt;
        if (m_rotationTimer <= 0.0f) {
            // Magnitude, sign (negative when rand() % 100 < 49), interval.
            const float magnitude = static_cast<float>(m_maxAngleOffset * randomFraction());
            const float angle = randomSign(-1.0f) * magnitude;
            // The timer restarts at a fresh interval, dropping any overshoot, so at most one
            // change happens per update.
            m_rotationTimer = randomInterval(m_rotationMinInterval, m_rotationMaxInterval);
            if (m_label != nullptr) m_label->setRotation(m_baseAngle + angle);
        }
    }
}
