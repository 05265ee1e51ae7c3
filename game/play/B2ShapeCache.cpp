/*
 * Keeps named Box2D shapes in a dictionary, each as a ShapeObject that owns cloned shapes and
 * fixture definitions that point at them. AddShape builds and stores one, and the lookups stop the
 * program through GAME_CHECK when a name is absent. The constructor registers the one instance in
 * s_instance and the destructor clears it, so GetInstance and DestroyInstance never assign the
 * pointer themselves.
 */
#include "play/B2ShapeCache.h"

#include <list>

#include "shell/GameCheck.h"

namespace {

B2ShapeCache* s_instance = nullptr;

// One named shape: its fixture definitions in order, the shapes they point
// to (allocated from the shape's own allocator) and the anchor point.
class ShapeObject : public kite::Ref {
public:
    // Runs each shape's destructor without freeing it; the memory belongs to m_allocator, whose
    // own destructor runs after this body.
    ~ShapeObject() override {
        // Box2D shapes are destroyed in place; the allocator frees the memory.
        for (b2Shape* shape : m_shapes) shape->~b2Shape();
    }

    void Add(const b2FixtureDef& definition) {
        // Clone copies the shape into this object's allocator, and the stored definition is
        // pointed at that copy, so the caller's shape may go afterwards.
        b2Shape* copy = definition.shape->Clone(&m_allocator);
        m_shapes.push_back(copy);
        m_fixtures.push_back(definition);
        m_fixtures.back().shape = copy;
    }

    std::list<b2FixtureDef> m_fixtures;
    kite::Vec2 m_anchorPoint;

private:
    b2BlockAllocator m_allocator;
    std::vector<b2Shape*> m_shapes;
};

} // namespace

B2ShapeCache* B2ShapeCache::GetInstance() {
    // The constructor stores itself in s_instance; the reference the object starts with is the one
    // DestroyInstance releases.
    if (s_instance == nullptr) new B2ShapeCache();
    return s_instance;
}

void B2ShapeCache::DestroyInstance() {
    if (s_instance != nullptr) s_instance->release();
}

B2ShapeCache::B2ShapeCache() {
    const void* Singleton = s_instance;
    GAME_CHECK(0 == Singleton, "B2ShapeCache::B2ShapeCache");
    s_instance = this;
    ptmRatio = 1.0f;
}

B2ShapeCache::~B2ShapeCache() {
    if (s_instance == this) s_instance = nullptr;
}

void B2ShapeCache::AddFixturesToBody(b2Body* body, const std::string& shapeName) {
    auto* pShapeObj = static_cast<ShapeObject*>(objectForKey(shapeName));
    GAME_CHECK(pShapeObj, "B2ShapeCache::AddFixturesToBody");
    for (const b2FixtureDef& fixture : pShapeObj->m_fixtures) body->CreateFixture(&fixture);
}

kite::Vec2 B2ShapeCache::AnchorPointForShape(const std::string& shapeName) {
    auto* pShapeObj = static_cast<ShapeObject*>(objectForKey(shapeName));
    GAME_CHECK(pShapeObj, "B2ShapeCache::AnchorPointForShape");
    return pShapeObj->m_anchorPoint;
}

void B2ShapeCache::AddShape(const std::string& shapeName, const std::vector<b2FixtureDef>& fixtures,
                            const kite::Vec2& anchorPoint) {
    auto* shape = new ShapeObject();
    shape->m_anchorPoint = anchorPoint;
    for (const b2FixtureDef& fixture : fixtures) {
        if (fixture.shape != nullptr) shape->Add(fixture);
    }
    setObject(shape, shapeName);
    // setObject holds its own reference, so after this release the dictionary is the shape
    // object's only owner.
    shape->release();
}
