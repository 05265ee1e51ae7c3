// B2ShapeCache: a process-wide cache of named physics shapes for Box2D. Each
// named shape holds a list of fixture definitions, in the order in which
// they are added to a body, and a normalised anchor point; the cache holds
// one pixel-to-metre ratio. It serves physics-shaped sprites, which no kind
// of the game uses: the game never fills it or asks it for a shape; AddShape
// exists for tests and for a future loader.
//
// Ownership: the cache is the one instance, made by the first GetInstance
// and kept until DestroyInstance (tests). The dictionary retains each shape
// object; a shape object owns copies of its fixture definitions' shapes, so
// the caller's definitions and shapes may go once AddShape returns. Bodies
// given fixtures get their own copies (Box2D clones shapes). A second
// construction, and a name the cache does not hold, stop the program.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "base/Dictionary.h"
#include "base/math/Vec2.h"

class B2ShapeCache : public kite::__Dictionary {
public:
    static B2ShapeCache* GetInstance();
    // Releases the instance; the next GetInstance makes a new one. Tests.
    static void DestroyInstance();

    // Becomes the instance; a second one while it exists is an error.
    B2ShapeCache();
    ~B2ShapeCache() override;

    // Adds the named shape's fixtures to the body, in their order.
    void AddFixturesToBody(b2Body* body, const std::string& shapeName);
    // The named shape's anchor point.
    kite::Vec2 AnchorPointForShape(const std::string& shapeName);
    // Stores (or replaces) a shape: copies of the definitions, each with a
    // copy of its shape (a definition without a shape is left out).
    void AddShape(const std::string& shapeName, const std::vector<b2FixtureDef>& fixtures,
                  const kite::Vec2& anchorPoint);

    // Pixels per metre for bodies built from these shapes.
    float ptmRatio = 1.0f;
};
