// The protected node: drawing order of the two child lists, the shared order
// of arrival, entering and exiting, colour and opacity with cascading off,
// removal, refusals and destruction.
#include <gtest/gtest.h>

#include "2d/node/NodeProbe.h"
#include "support/LogCapture.h"
#include "ui/ProtectedNode.h"

using kite::Color3B;
using kite::Mat4;
using kite::Node;
using kite::ProtectedNode;
using kitetest::entries;
using kitetest::Journal;
using kitetest::NodeTest;
using kitetest::ProbeNode;

using Labels = std::vector<std::string>;

namespace {

// A protected node that journals its own drawing and lifecycle calls.
class Holder : public ProtectedNode {
public:
    // The constructor is private, so tests make a Holder only through create, which autoreleases
    // it so the pool holds the only reference until a parent retains it.
    static Holder* create(Journal* journal) {
        auto* h = new Holder(journal);
        h->autorelease();
        return h;
    }
    // Renderer and transform are ignored; the line only records where the node's own draw falls
    // among its children's draws during a visit.
    void draw(kite::Renderer*, const Mat4&, uint32_t) override { _journal->push_back("draw holder"); }
    // The entry is pushed before the base call, so "enter holder" always comes ahead of every
    // child's enter entry.
    void onEnter() override {
        _journal->push_back("enter holder");
        ProtectedNode::onEnter();
    }
    // As in onEnter, "exit holder" is recorded before the base call passes the exit on to the
    // children.
    void onExit() override {
        _journal->push_back("exit holder");
        ProtectedNode::onExit();
    }

private:
    explicit Holder(Journal* journal) : _journal(journal) {}
    // Not owned: it points at the fixture's journal, which must outlive every Holder.
    Journal* _journal;
};

class ProtectedNodeTest : public NodeTest {
protected:
    Holder* holder() { return Holder::create(&journal); }
    // The renderer passed is null, which Holder::draw never touches; flags 0 and the identity
    // matrix keep the visit plain.
    void visit(Node* n) { n->visit(nullptr, Mat4::IDENTITY, 0); }
};

} // namespace

// Within each list children are sorted by z, so prot-7 draws before prot-1 although it was added
// later.
TEST_F(ProtectedNodeTest, ProtectedChildrenDrawAroundTheNodeInsideTheOrdinaryOnes) {
    Holder* h = holder();
    h->addChild(probe("ord-5"), -5);
    h->addChild(probe("ord0"), 0);
    h->addChild(probe("ord+3"), 3);
    h->addProtectedChild(probe("prot-1"), -1);
    h->addProtectedChild(probe("prot+10"), 10);
    h->addProtectedChild(probe("prot-7"), -7);

    visit(h);
    // Ordinary below 0, protected below 0, the node, protected from 0,
    // ordinary from 0: an ordinary child at 0 covers a protected one at 10.
    EXPECT_EQ(entries(journal, "draw"),
              (Labels{"ord-5", "prot-7", "prot-1", "holder", "prot+10", "ord0", "ord+3"}));

    // Clearing the journal makes the second check see only what the hidden visit draws.
    journal.clear();
    // A hidden node skips its whole subtree, so neither list of children draws either.
    h->setVisible(false);
    visit(h);
    EXPECT_TRUE(entries(journal, "draw").empty());
}

TEST_F(ProtectedNodeTest, OrderOfArrivalIsSharedAndReorderMovesBehindEquals) {
    Holder* h = holder();
    ProbeNode* first = probe("first");
    ProbeNode* ordinary = probe("ordinary");
    ProbeNode* second = probe("second");
    // Both protected children share z 2, so only their order of arrival decides which draws first.
    h->addProtectedChild(first, 2);
    h->addChild(ordinary);
    h->addProtectedChild(second, 2);
    // One counter for both lists, as the node's own children use.
    EXPECT_LT(first->getOrderOfArrival(), ordinary->getOrderOfArrival());
    EXPECT_LT(ordinary->getOrderOfArrival(), second->getOrderOfArrival());

    // The ordinary child at the default z 0 draws after both protected ones at z 2, because
    // ordinary children from 0 come after every protected child.
    visit(h);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"holder", "first", "second", "ordinary"}));

    journal.clear();
    h->reorderProtectedChild(first, 2);  // unchanged z-order: newest arrival now
    visit(h);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"holder", "second", "first", "ordinary"}));

    journal.clear();
    // A negative z moves first into the protected group drawn before the holder itself.
    h->reorderProtectedChild(first, -3);
    EXPECT_EQ(first->getLocalZOrder(), -3);
    visit(h);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"first", "holder", "second", "ordinary"}));
    EXPECT_EQ(h->getChildrenCount(), 1);  // the ordinary list never saw it
}

TEST_F(ProtectedNodeTest, AddingToARunningNodeEntersTheChild) {
    Holder* h = holder();
    // Calling onEnter without onEnterTransitionDidFinish leaves the holder running but
    // mid-transition, so a child added now is entered but not finished.
    h->onEnter();  // running, transition not finished
    ProbeNode* early = probe("early");
    h->addProtectedChild(early);
    EXPECT_TRUE(early->isRunning());
    EXPECT_EQ(entries(journal, "enter"), (Labels{"holder", "early"}));
    EXPECT_TRUE(entries(journal, "finish").empty());

    // Once the transition has finished, a newly added child receives both calls straight away.
    h->onEnterTransitionDidFinish();
    journal.clear();
    h->addProtectedChild(probe("late"));
    EXPECT_EQ(entries(journal, "enter"), (Labels{"late"}));
    EXPECT_EQ(entries(journal, "finish"), (Labels{"late"}));
    h->onExit();
}

// The children are added as p1, o, p2, yet every lifecycle call reaches the ordinary list before
// the protected one, whatever the arrival order.
TEST_F(ProtectedNodeTest, LifecycleReachesOrdinaryChildrenFirstThenProtectedOnes) {
    Holder* h = holder();
    h->addProtectedChild(probe("p1"));
    h->addChild(probe("o"));
    h->addProtectedChild(probe("p2"));

    h->onEnter();
    h->onEnterTransitionDidFinish();
    h->onExitTransitionDidStart();
    h->onExit();
    // Holder records no cleanup entry of its own, so only the three children appear under
    // "cleanup".
    h->cleanup();
    EXPECT_EQ(entries(journal, "enter"), (Labels{"holder", "o", "p1", "p2"}));
    EXPECT_EQ(entries(journal, "finish"), (Labels{"o", "p1", "p2"}));
    EXPECT_EQ(entries(journal, "exitstart"), (Labels{"o", "p1", "p2"}));
    EXPECT_EQ(entries(journal, "exit"), (Labels{"holder", "o", "p1", "p2"}));
    EXPECT_EQ(entries(journal, "cleanup"), (Labels{"o", "p1", "p2"}));
}

TEST_F(ProtectedNodeTest, ProtectedChildrenFollowOpacityAndColourWithCascadingOff) {
    Holder* h = holder();
    ProbeNode* ordinary = probe("o");
    ProbeNode* prot = probe("p");
    h->addChild(ordinary);
    h->addProtectedChild(prot);
    ASSERT_FALSE(h->isCascadeOpacityEnabled());

    // With cascading off, opacity still reaches the protected child but not the ordinary one.
    h->setOpacity(128);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
    EXPECT_EQ(prot->getDisplayedOpacity(), 128);
    h->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(ordinary->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(prot->getDisplayedColor(), Color3B(255, 128, 0));

    // Cascading on reaches both, multiplied: 128 x 200 / 255 truncates to 100.
    h->setCascadeOpacityEnabled(true);
    prot->setOpacity(200);
    ordinary->setOpacity(200);
    // This recomputes the holder's displayed opacity as 128 and passes it down: 128 × 200 / 255 is
    // 100.39, stored as 100.
    h->updateDisplayedOpacity(255);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 100);
    EXPECT_EQ(prot->getDisplayedOpacity(), 100);

    // Switching it off again resets both lists' children to their own value.
    h->setCascadeOpacityEnabled(false);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 200);
    EXPECT_EQ(prot->getDisplayedOpacity(), 200);
    EXPECT_EQ(h->getDisplayedOpacity(), 128);
}

TEST_F(ProtectedNodeTest, RemovalFindsOnlyProtectedChildren) {
    Holder* h = holder();
    ProbeNode* ordinary = probe("o");
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    h->addChild(ordinary);
    // Both children share tag 7, and lookup by tag returns the first one added, a.
    h->addProtectedChild(a, 0, 7);
    h->addProtectedChild(b, 0, 7);
    h->onEnter();

    h->removeProtectedChild(ordinary, true);  // not protected: nothing
    EXPECT_EQ(ordinary->getParent(), h);
    EXPECT_EQ(h->getProtectedChildByTag(7), a);
    EXPECT_EQ(h->getChildByTag(7), nullptr);  // out of the ordinary operations' reach

    journal.clear();
    // Only the first match, a, is removed; because the holder is running, a gets an exit call, and
    // cleanup as well since true was passed.
    h->removeProtectedChildByTag(7, true);
    EXPECT_EQ(entries(journal, "exit"), (Labels{"a"}));
    EXPECT_EQ(entries(journal, "cleanup"), (Labels{"a"}));
    EXPECT_EQ(h->getProtectedChildByTag(7), b);
    h->removeProtectedChildByTag(99, true);  // no such tag: nothing

    journal.clear();
    // Passing false skips cleanup, but b still gets an exit call because the holder is running.
    h->removeAllProtectedChildrenWithCleanup(false);
    EXPECT_EQ(entries(journal, "exit"), (Labels{"b"}));
    EXPECT_TRUE(entries(journal, "cleanup").empty());
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(h->getProtectedChildren().empty());
    h->onExit();
}

TEST_F(ProtectedNodeTest, RefusesNullParentedAndAncestorChildrenWithALogLine) {
    Holder* h = holder();
    Holder* inner = holder();
    // Here h becomes inner's parent, so h is an ancestor that inner must refuse to take as a
    // child.
    h->addProtectedChild(inner);
    ProbeNode* owned = probe("owned");
    h->addChild(owned);

    struct Case {
        const char* what;
        Node* child;
        const char* logged;
    };
    const Case cases[] = {
        {"null", nullptr, "null"},
        {"already parented", owned, "already has a parent"},
        {"ancestor", h, "itself or to one of its descendants"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case means each contains check sees only that case's log.
        kitetest::LogCapture log;
        inner->addProtectedChild(c.child, 0, 1);
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
        EXPECT_TRUE(inner->getProtectedChildren().empty()) << c.what;
    }
    Holder* lone = holder();
    kitetest::LogCapture log;
    lone->addProtectedChild(lone);
    EXPECT_TRUE(log.contains("itself")) << "self";
    EXPECT_TRUE(lone->getProtectedChildren().empty());
}

TEST_F(ProtectedNodeTest, DestructionReleasesProtectedChildrenWithoutExitCalls) {
    Holder* h = holder();
    // The extra reference keeps h alive through drainPool, so the later release is what destroys
    // it.
    h->retain();
    ProbeNode* kept = probe("kept");
    // kept holds its own reference so it outlives h and its parent pointer can be checked
    // afterwards.
    kept->retain();
    h->addProtectedChild(kept);
    h->addProtectedChild(probe("dropped"));
    // Draining the pool removes the autorelease references, leaving dropped held only by h.
    kitetest::drainPool();
    journal.clear();

    // h was never entered, so destroying it releases its protected children without exit calls;
    // dropped, held only by h, is destroyed.
    h->release();
    EXPECT_EQ(entries(journal, "~"), (Labels{"dropped"}));
    EXPECT_TRUE(entries(journal, "exit").empty());
    EXPECT_EQ(kept->getParent(), nullptr);
    kept->release();
}
