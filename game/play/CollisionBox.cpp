/*
 * Debug overlay that fills the owner's collision shapes. draw only queues a custom render command;
 * DrawShapes runs later, when the renderer executes it. It loads the node's transform and reads
 * the owner's shapes as they are at that moment. The owner must clear m_owner before it goes,
 * because the command still dereferences it.
 */
#include "play/CollisionBox.h"

#include <vector>

#include "2d/DrawPrimitives.h"
#include "base/Director.h"
#include "play/GameObject.h"
#include "renderer/Renderer.h"

const kite::Color4F CollisionBox::kFillColour(1.0f, 0.2f, 0.2f, 0.4f);

CollisionBox* CollisionBox::create() { return kite::finishCreate(new (std::nothrow) CollisionBox()); }

bool CollisionBox::init() {
    m_owner = nullptr;
    return true;
}

void CollisionBox::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
    m_drawCommand.init(getGlobalZOrder());
    // The lambda copies the transform and captures the box itself, so the member command is
    // re-initialised and reused every frame.
    m_drawCommand.func = [this, transform, flags]() { DrawShapes(transform, flags); };
    renderer->addCommand(&m_drawCommand);
}

void CollisionBox::DrawShapes(const kite::Mat4& transform, uint32_t /*flags*/) {
    kite::Director* director = kite::Director::getInstance();
    director->pushMatrix(kite::MatrixStackType::MODELVIEW);
    director->loadMatrix(kite::MatrixStackType::MODELVIEW, transform);

    if (m_owner != nullptr) {
        const int count = m_owner->GetShapeCount();
        for (int i = 0; i < count; ++i) {
            const int type = m_owner->GetShapeType(i);
            if (type == GameObject::kShapePolygon) {
                const std::vector<kite::Vec2>& corners = m_owner->GetShapePolygon(i);
                kite::DrawPrimitives::drawSolidPoly(corners.data(), static_cast<unsigned int>(corners.size()),
                                                    kFillColour);
                continue;
            }
            kite::Rect r;
            if (type == GameObject::kShapeCircle) {
                const kite::Vec2 c = m_owner->GetShapeCenter(i);
                const float radius = m_owner->GetShapeRadius(i);
                // A circle is drawn as its bounding square: centre (100, 50) with radius 10 gives
                // x 90 to 110 and y 40 to 60.
                r = kite::Rect(c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
            } else if (type == GameObject::kShapeBox) {
                r = m_owner->GetShapeBounds(i);
            } else {
                // Shapes are read from index 0 up, and the first slot of any other type ends the
                // loop.
                break;
            }
            // The corners go top-left, bottom-left, bottom-right, top-right, one winding for every
            // box.
            const kite::Vec2 quad[4] = {kite::Vec2(r.getMinX(), r.getMaxY()), kite::Vec2(r.getMinX(), r.getMinY()),
                                        kite::Vec2(r.getMaxX(), r.getMinY()), kite::Vec2(r.getMaxX(), r.getMaxY())};
            kite::DrawPrimitives::drawSolidPoly(quad, 4, kFillColour);
        }
    }

    // Restores the stack for the commands that follow.
    director->popMatrix(kite::MatrixStackType::MODELVIEW);
}
