// The collision overlay: shown only for objects activated with the flag,
// on the play layer at z 85, drawing circles, boxes and polygons of any
// number of corners in translucent red, and gone with deactivation.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayTestSupport.h"
#include "play/CollisionBox.h"

using playtest::Probe;

namespace {

class Overlay : public playtest::PlayTest {
protected:
    // The colour at the design point (x, y) of a captured frame.
    const uint8_t* at(const std::vector<uint8_t>& rgba, float x, float y) const {
        const int width = static_cast<int>(app.glview()->getFrameSize().width);
        const int height = static_cast<int>(app.glview()->getFrameSize().height);
        const float scale = manager->GetScale();
        const int px = static_cast<int>(x * scale);
        const int py = height - 1 - static_cast<int>(y * scale);
        return &rgba[(static_cast<size_t>(py) * width + px) * 4];
    }
    static bool reddish(const uint8_t* p) { return p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
    static bool black(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
};

TEST_F(Overlay, ShowsEveryShapeOfAFlaggedObject) {
    // Held by the test: frames drain the autorelease pool.
    Probe* plain = Probe::create();
    plain->retain();
    plain->SetCircle(0, 30);
    plain->Activate(field, GameObject::kNoUpdatePriority);
    EXPECT_EQ(plain->GetCollisionBox(), nullptr);

    Probe* shown = Probe::create();
    shown->retain();
    shown->SetShowCollisionShapes(true);
    shown->SetCircle(0, 40, kite::Vec2(-300, 0));
    shown->SetBox(1, 120, 60, kite::Vec2(0, 0));
    // A 24-cornered polygon (a circle of radius 80) around (+300, 0).
    std::vector<kite::Vec2> round;
    for (int k = 0; k < 24; ++k) {
        const float a = 2 * 3.14159265f * k / 24;
        round.emplace_back(80 * std::cos(a), 80 * std::sin(a));
    }
    shown->SetPolygon(2, round, kite::Vec2(300, 0));
    shown->Activate(field, GameObject::kNoUpdatePriority);
    shown->SetPosition(600, 400);
    CollisionBox* box = shown->GetCollisionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), field);
    EXPECT_EQ(box->getLocalZOrder(), 85);
    EXPECT_EQ(box->GetOwner(), shown);

    const std::vector<uint8_t> rgba = app.tickAndCapture();
    ASSERT_FALSE(rgba.empty());
    EXPECT_TRUE(reddish(at(rgba, 300, 400))) << "circle";      // its centre
    EXPECT_TRUE(reddish(at(rgba, 300 - 35, 400 + 35))) << "circle's square corner";
    EXPECT_TRUE(reddish(at(rgba, 600 + 55, 400 - 25))) << "box";
    EXPECT_TRUE(reddish(at(rgba, 900 + 75, 400))) << "polygon";
    EXPECT_TRUE(black(at(rgba, 900 + 70, 400 + 70))) << "outside the polygon";
    EXPECT_TRUE(black(at(rgba, 600, 480))) << "between the shapes";

    // Deactivation takes the overlay off.
    box->retain();
    shown->Deactivate();
    EXPECT_EQ(shown->GetCollisionBox(), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(box->GetOwner(), nullptr);
    box->release();
    const std::vector<uint8_t> after = app.tickAndCapture();
    EXPECT_TRUE(black(at(after, 300, 400)));
    plain->Deactivate();
    plain->release();
    shown->release();
}

} // namespace
