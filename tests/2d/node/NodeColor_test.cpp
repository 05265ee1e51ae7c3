// Colour and opacity: a node's own values, the displayed values after
// cascading, and the updateColor hook.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "NodeProbe.h"

using kite::Color3B;
using kitetest::NodeTest;
using kitetest::ProbeNode;

TEST_F(NodeTest, CascadedOpacityMultipliesAndTruncates) {
    ProbeNode* parent = probe("parent");
    ProbeNode* child = probe("child");
    ProbeNode* grandchild = probe("grandchild");
    parent->addChild(child);
    child->addChild(grandchild);
    // With no cascading parent, the displayed opacity equals the node's own opacity.
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(parent->getOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 128) << "the own value is untouched";
    EXPECT_EQ(child->getDisplayedOpacity(), 64) << "128 x 128 / 255 = 64.25, truncated";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "the child does not cascade";

    child->setCascadeOpacityEnabled(true);
    // The child now passes on its displayed 64 rather than its own 128: 255 x 64 / 255 = 64.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setCascadeOpacityEnabled(false);
    // With the parent's cascade off, the child goes back to its own 128, and the grandchild, still
    // fed by the cascading child, gets 255 x 128 / 255 = 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, CascadedColourMultipliesPerChannel) {
    ProbeNode* parent = probe("parent");
    ProbeNode* child = probe("child");
    parent->addChild(child);
    child->setColor(Color3B(200, 100, 255));
    parent->setColor(Color3B(128, 255, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 255)) << "cascading is off";

    parent->setCascadeColorEnabled(true);
    // Per channel: red 200 x 128 / 255 = 100.39 becomes 100, green 100 x 255 / 255 = 100, and blue
    // 255 x 0 / 255 = 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 100, 0));  // 200*128/255 = 100.39
    EXPECT_EQ(child->getColor(), Color3B(200, 100, 255));

    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 255));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 255, 0)) << "the parent's own displayed colour stays";
}

TEST_F(NodeTest, AddingToACascadingParentUpdatesTheNewChild) {
    ProbeNode* parent = probe("parent");
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 51 is a fifth of 255, so a child with opacity 200 shows exactly 200 x 51 / 255 = 40 once
    // added.
    parent->setOpacity(51);
    parent->setColor(Color3B(0, 255, 128));
    ProbeNode* child = probe("child");
    child->setOpacity(200);
    // ProbeNode's updateColor only counts calls, so the counter shows whether addChild pushed
    // fresh displayed values into the child.
    const int updatesBefore = child->colorUpdates;
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 40);  // 200 * 51 / 255
    // The child's own colour is white, so its displayed colour equals the parent's.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(0, 255, 128));
    EXPECT_GT(child->colorUpdates, updatesBefore) << "drawing nodes refresh their vertex colours";
}

TEST_F(NodeTest, DisplayedValuesReachTheWholeCascadingSubtree) {
    ProbeNode* root = probe("root");
    root->setCascadeOpacityEnabled(true);
    ProbeNode* level = root;
    std::vector<ProbeNode*> chain;
    for (int i = 0; i < 4; ++i) {
        ProbeNode* next = probe("n");
        next->setCascadeOpacityEnabled(true);
        level->addChild(next);
        chain.push_back(next);
        level = next;
    }
    // Each of the four levels cascades, so the parent's opacity reaches the deepest node in one
    // call, and 255 restores every level because each own opacity is 255.
    root->setOpacity(0);
    for (ProbeNode* n : chain) EXPECT_EQ(n->getDisplayedOpacity(), 0);
    root->setOpacity(255);
    for (ProbeNode* n : chain) EXPECT_EQ(n->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, PlainNodeIgnoresOpacityModifiesRGB) {
    kite::Node* node = kite::Node::create();
    // A plain Node refuses the flag, so the query still reads false after setting it to true.
    node->setOpacityModifyRGB(true);
    EXPECT_FALSE(node->isOpacityModifyRGB());
}
