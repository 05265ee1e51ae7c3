// TextButton: a word button of the menus and the play screen ("BACK",
// "CREDITS", ...): a bitmap-font label placed in a parent node, hit-tested
// against a fixed box given at set-up (not the text's extent), and able to
// shiver in place by small random shifts of position and angle.
//
// The button node itself is never in the scene: SetupWithFont adds only its
// label to the parent, and registers the button's update with the scheduler
// directly, so it keeps running (and shivering) while the parent is hidden.
//
// Ownership: create() returns an autoreleased button; its owner retains it
// for as long as it uses it. The parent owns the label as a child; the button
// also holds a reference to it from set-up until Remove (or the button's
// destruction), so a label whose parent went away is never used freed.
// Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/Types.h"
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"

namespace kite {
class Label;
} // namespace kite

class TextButton : public kite::Node {
public:
    // The update priority that registers no update: the button never shivers.
    static constexpr int kNoUpdatePriority = -2147483647;

    enum Style { kStyleCentred = 1, kStyleLeft = 2, kStyleRight = 3 };

    static TextButton* create();

    ~TextButton() override;

    // No label yet.
    bool init() override;

    // SetupWithFont with "font.fnt".
    virtual void Setup(kite::Node* parent, int z, int updatePriority, float x, float y, float width, float height);
    // Makes the label (placeholder "TEXT BUTTON", wrapped at the box width),
    // places it at (x, y) centred, adds it to the parent at z and, unless the
    // priority is kNoUpdatePriority, starts the update at that priority.
    // The box is width x height in the parent's units. Jitter starts off.
    // A font that cannot be loaded leaves the button without a label (logged).
    virtual void SetupWithFont(kite::Node* parent, int z, int updatePriority, float x, float y, float width,
                               float height, const std::string& fontFile);
    // Stops the update and takes the label off its parent; the button shows
    // nothing from then on.
    virtual void Remove();

    // 1 centred, 2 left-aligned, 3 right-aligned: the label's anchor and line
    // alignment. Other values are stored and change nothing.
    void SetStyle(int style);
    // The label setters do nothing while there is no label.
    void SetText(const std::string& text);
    void SetColor(const kite::Color3B& colour);
    void SetTextScale(float scale);
    void SetTextVisible(bool visible);
    // The new base position; the label moves there at once when it exists.
    void SetTextPosition(const kite::Vec2& position);
    // A new offset of up to (maxX, maxY) every minInterval to maxInterval
    // seconds; either interval at 0 or below switches it off.
    void SetPositionJitter(float minInterval, float maxInterval, float maxX, float maxY);
    // A new angle of baseAngle +- up to maxOffset degrees every minInterval
    // to maxInterval seconds; either interval at 0 or below switches it off.
    void SetRotationJitter(float minInterval, float maxInterval, float baseAngle, float maxOffset);

    // Whether the screen point lies in the box (edges included), scaled by
    // the game manager's scale around the base position by the label's
    // anchor. The jitter offset does not count. False without a label.
    bool IsTouched(const kite::Vec2& point);

    void update(float dt) override;

    kite::Label* GetLabel() const { return m_label; }
    const kite::Vec2& GetBasePosition() const { return m_basePosition; }
    const kite::Size& GetBoxSize() const { return m_boxSize; }
    int GetStyle() const { return m_style; }

protected:
    TextButton() = default;

private:
    kite::Label* m_label = nullptr;  // retained while set
    kite::Vec2 m_basePosition;
    kite::Size m_boxSize;
    int m_style = kStyleCentred;

    float m_positionTimer = 0.0f;
    float m_positionMinInterval = 0.0f;
    float m_positionMaxInterval = 0.0f;
    float m_maxOffsetX = 1.0f;
    float m_maxOffsetY = 1.0f;

    float m_rotationTimer = 0.0f;
    float m_rotationMinInterval = 0.0f;
    float m_rotationMaxInterval = 0.0f;
    float m_baseAngle = 0.0f;
    float m_maxAngleOffset = 1.0f;
};
