// The component container: attaching and detaching by name or by object with
// their hooks, removing everything, updating, and what components may do to
// the container and its owner while they are updated.
#include <gtest/gtest.h>

#include <algorithm>

#include "2d/ComponentContainer.h"
#include "2d/Node.h"
#include "ComponentProbe.h"
#include "base/Scheduler.h"
#include "support/DrainPool.h"

using kite::ComponentContainer;
using kite::Node;
using kitetest::drainPool;
using kitetest::Journal;
using kitetest::ProbeComponent;

namespace {

// A node that counts the per-frame updates it gets.
class CountingNode : public Node {
public:
    // Counts before passing on to Node::update, so a test can tell from this counter alone whether
    // the scheduler still calls the owner each frame.
    void update(float dt) override {
        ++updates;
        Node::update(dt);
    }
    int updates = 0;
};

class Container : public ::testing::Test {
protected:
    // Builds the scheduler, then the owner attached to it, then a container bound to that owner.
    // Every test starts with an empty container and an empty journal.
    void SetUp() override {
        scheduler = new kite::Scheduler();
        owner = new CountingNode();
        owner->setScheduler(scheduler);
        container = new ComponentContainer(owner);
    }
    // Tears down in reverse: the container is deleted while its owner still exists, then the owner
    // is released. drainPool frees components no container kept, and the scheduler goes last.
    void TearDown() override {
        delete container;
        owner->release();
        drainPool();
        scheduler->release();
    }

    // Components come back autoreleased. Until drainPool runs, each holds one pending pool
    // reference besides any the container takes.
    ProbeComponent* make(const std::string& name) { return ProbeComponent::create(name, &journal); }

    kite::Scheduler* scheduler = nullptr;
    CountingNode* owner = nullptr;
    ComponentContainer* container = nullptr;
    Journal journal;
};

} // namespace

// The add hook comes before enter, and both already see the owner, which is why each journal line
// carries "(owned)".
TEST_F(Container, AddAttachesRetainsAndRunsTheAttachHooksWithTheOwnerSet) {
    auto* c = make("c");
    EXPECT_TRUE(container->isEmpty());
    EXPECT_TRUE(container->add(c));
    EXPECT_EQ(journal, (Journal{"c.add(owned)", "c.enter(owned)"}));
    EXPECT_EQ(c->getOwner(), owner);
    EXPECT_EQ(container->get("c"), c);
    EXPECT_FALSE(container->isEmpty());

    // After the pool is drained, only the container's reference is left. This shows that add
    // retained the component exactly once.
    drainPool();
    EXPECT_EQ(c->getReferenceCount(), 1u);  // the container's
}

TEST_F(Container, ASecondComponentWithATakenNameIsRefusedAndLeftUntouched) {
    auto* first = make("same");
    auto* second = make("same");
    EXPECT_TRUE(container->add(first));
    journal.clear();
    // A refused add runs no hook, sets no owner and takes no reference. The pool's reference is
    // the one still counted.
    EXPECT_FALSE(container->add(second));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);  // the pool's only
    EXPECT_EQ(container->get("same"), first);
}

TEST_F(Container, GetOfAnUnknownNameIsNullBeforeAndAfterTheFirstAdd) {
    EXPECT_EQ(container->get("x"), nullptr);
    container->add(make("c"));
    EXPECT_EQ(container->get("x"), nullptr);
}

TEST_F(Container, RemoveByNameDetachesWithHooksThenReleases) {
    container->add(make("c"));
    // Draining first leaves the container with the last reference, so the removal below ends in
    // the destructor, seen as "~c" after the exit and remove hooks.
    drainPool();
    journal.clear();

    EXPECT_TRUE(container->remove("c"));
    EXPECT_EQ(journal, (Journal{"c.exit(owned)", "c.remove(owned)", "~c"}));
    EXPECT_EQ(container->get("c"), nullptr);
    EXPECT_TRUE(container->isEmpty());
    EXPECT_FALSE(container->remove("c"));
}

TEST_F(Container, RemoveByObjectDetachesThatVeryComponentOnly) {
    auto* held = make("c");
    auto* stranger = make("c");  // same name, different object
    container->add(held);
    journal.clear();

    // Removal by object compares identity, so a different object with the same name is rejected
    // and the held one stays in place.
    EXPECT_FALSE(container->remove(stranger));
    EXPECT_EQ(container->get("c"), held);
    EXPECT_TRUE(journal.empty());

    // No "~c" follows here because the pool was not drained, so held keeps its autorelease
    // reference after the container lets go.
    EXPECT_TRUE(container->remove(held));
    EXPECT_EQ(journal, (Journal{"c.exit(owned)", "c.remove(owned)"}));
    EXPECT_EQ(held->getOwner(), nullptr);
    EXPECT_FALSE(container->remove(held));
}

TEST_F(Container, RemovalsOnAContainerThatNeverHadComponentsAreFalse) {
    auto* c = make("c");
    EXPECT_FALSE(container->remove("c"));
    EXPECT_FALSE(container->remove(c));
    container->removeAll();
    EXPECT_TRUE(container->isEmpty());
}

TEST_F(Container, RemoveAllDetachesEveryComponentAndUnschedulesTheOwnersUpdate) {
    // Entering and scheduling the owner makes the scheduler call its update. The first step proves
    // that path works before removeAll runs.
    owner->onEnter();
    owner->scheduleUpdate();
    scheduler->update(0.1f);
    ASSERT_EQ(owner->updates, 1);
    auto* a = make("a");
    auto* b = make("b");
    container->add(a);
    container->add(b);
    drainPool();
    journal.clear();

    container->removeAll();
    // After sorting, each component's exit line precedes its remove line, and the "~" lines come
    // last because '~' sorts after letters.
    std::sort(journal.begin(), journal.end());  // the map walks in no set order
    EXPECT_EQ(journal, (Journal{"a.exit(owned)", "a.remove(owned)", "b.exit(owned)", "b.remove(owned)", "~a", "~b"}));
    EXPECT_TRUE(container->isEmpty());
    EXPECT_EQ(container->get("a"), nullptr);

    scheduler->update(0.1f);
    EXPECT_EQ(owner->updates, 1);  // its per-frame update is gone

    // A later add starts afresh.
    EXPECT_TRUE(container->add(make("a")));
    // Balances the onEnter at the start of this test before TearDown runs.
    owner->onExit();
}

TEST_F(Container, VisitUpdatesEveryComponentWithTheDelta) {
    auto* a = make("a");
    auto* b = make("b");
    container->add(a);
    container->add(b);
    container->visit(0.25f);
    EXPECT_EQ(a->updates, (std::vector<float>{0.25f}));
    EXPECT_EQ(b->updates, (std::vector<float>{0.25f}));
}

TEST_F(Container, AComponentRemovedByAnotherDuringTheVisitIsNotUpdatedAfterwards) {
    auto* a = make("a");
    auto* b = make("b");
    container->add(a);
    container->add(b);
    // Whichever runs first removes the other one.
    a->onUpdate = [&](ProbeComponent*) { container->remove("b"); };
    b->onUpdate = [&](ProbeComponent*) { container->remove("a"); };
    drainPool();
    journal.clear();

    container->visit(0.1f);
    const auto updates = std::count_if(journal.begin(), journal.end(),
                                       [](const std::string& line) { return line.find(".update") != std::string::npos; });
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "~a") + std::count(journal.begin(), journal.end(), "~b"), 1);
}

TEST_F(Container, AComponentMayRemoveItselfOrAddOthersDuringTheVisit) {
    auto* self = make("self");
    container->add(self);
    self->onUpdate = [&](ProbeComponent* me) {
        container->remove(me);
        container->add(make("added"));
    };
    drainPool();
    journal.clear();

    // Self is removed in the middle of its own update, yet "~self" follows the added component's
    // hooks. Its destruction waits until the callback has returned.
    container->visit(0.1f);
    EXPECT_EQ(journal, (Journal{"self.update(owned)", "self.exit(owned)", "self.remove(owned)", "added.add(owned)",
                                "added.enter(owned)", "~self"}));
    ASSERT_NE(container->get("added"), nullptr);
    journal.clear();
    container->visit(0.1f);
    // The second visit sees only the added component.
    EXPECT_EQ(journal, (Journal{"added.update(owned)"}));
}

TEST_F(Container, DestroyingTheContainerReleasesWithoutHooksAndClearsOwners) {
    auto* kept = make("kept");
    // The extra retain keeps the component alive past the container's destruction, so its state
    // can still be checked afterwards.
    kept->retain();
    container->add(kept);
    drainPool();
    journal.clear();

    // Deleting the container drops its reference without exit or remove hooks. With the pool
    // drained, kept goes from two references to one, and only the release below destroys it.
    delete container;
    container = nullptr;
    EXPECT_TRUE(journal.empty());  // no exit or remove hook
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getOwner(), nullptr);
    kept->release();
    EXPECT_EQ(journal, (Journal{"~kept"}));
}

// Uses the base Component directly. A fresh one has an empty name and no owner, init reports
// success, and drainPool disposes of it.
TEST(ComponentBase, CreateGivesAnUnnamedDetachedComponent) {
    auto* c = kite::Component::create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName(), "");
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_TRUE(c->init());
    drainPool();
}
