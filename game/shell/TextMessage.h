// TextMessage: a short-lived line of bitmap-font text over the game (score
// popups, kill bonuses). Shown at a point, it may drift, fades out over the
// last part of its life and then hands itself back to the game manager's
// pool (GameManagerBase::ShowTextMessage / ReleaseTextMessage).
//
// The message node is never in the scene: only its label is, added to the
// parent given to Show and taken off again by Remove. Its per-frame update is
// registered with the scheduler directly, so it runs whatever the parent's
// state.
//
// Ownership: create() returns an autoreleased message; the manager's pool
// retains every message it makes. The message holds one reference to its
// label from init() until Destroy() (or its own destruction), so the label
// outlives any parent it is shown in. Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/math/Vec2.h"

namespace kite {
class Label;
} // namespace kite

class TextMessage : public kite::Node {
public:
    // Null when the current language's font cannot be loaded (logged).
    static TextMessage* create();

    ~TextMessage() override;

    // The label from the current language's font, its text centred.
    bool init() override;

    // Resets age, fade start (= lifetime, no fade), drift, scale and opacity
    // (not the colour), sets text and position and adds the label to `parent`
    // at z; the update starts at priority 0.
    virtual void Show(const std::string& text, const kite::Vec2& position, kite::Node* parent, int z,
                      float lifetime);
    // Unregisters the update and takes the label off its parent.
    virtual void Remove();
    // Takes the label off its parent and lets it go; the message shows
    // nothing from then on.
    virtual void Destroy();

    void SetTextScale(float scale);
    // Drift per second = direction x speed; the direction is not normalised.
    void SetVelocity(const kite::Vec2& direction, float speed);
    // Channels in 0..1; below 0 (or not a number) gives 0, above 1 gives 255.
    void SetColor(float red, float green, float blue);
    // Age at which the fade starts, clamped between 0 and the lifetime.
    void SetFadeStart(float seconds);

    // Ages the message by dt (uncapped). At the end of its life it goes back
    // to the pool, untouched that frame; otherwise it fades and drifts.
    void update(float dt) override;

    kite::Label* GetLabel() const { return m_label; }
    float GetFadeStart() const { return m_fadeStart; }
    float GetLifetime() const { return m_lifetime; }
    float GetAge() const { return m_age; }

protected:
    TextMessage() = default;

private:
    kite::Label* m_label = nullptr;  // retained
    float m_fadeStart = 0.0f;
    float m_lifetime = 0.0f;
    float m_age = 0.0f;
    kite::Vec2 m_direction;
    float m_speed = 0.0f;
};
