// The object factory makes "Layout" by name in a program that never names the
// container class: the registration survives linking the static engine
// library, which leaves out object files nothing references. This file must
// not include or mention the class itself.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "base/ObjectFactory.h"
#include "support/DrainPool.h"

TEST(LayoutFactory, LayoutIsMadeByNameFromStartUpOn) {
    kite::ObjectFactory* factory = kite::ObjectFactory::getInstance();
    ASSERT_TRUE(factory->isRegistered("Layout"));

    auto* node = dynamic_cast<kite::Node*>(factory->createObject("Layout"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDescription(), "Layout");
    // A container's own defaults: no size, placed by its lower-left corner.
    EXPECT_EQ(node->getContentSize(), kite::Size::ZERO);
    EXPECT_EQ(node->getAnchorPoint(), kite::Vec2::ZERO);
    // Autoreleased, as every create function's object.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    kitetest::drainPool();

    EXPECT_EQ(factory->createObject("Widget"), nullptr);  // no other class is registered
}
