// Reference counting, autorelease pools and the script-manager hook.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
#include "support/TrackedRef.h"

using kite::AutoreleasePool;
using kite::PoolManager;
using kitetest::TrackedRef;

namespace {

AutoreleasePool* pool() { return PoolManager::getInstance()->getCurrentPool(); }

// An object whose destructor autoreleases another object, as a destructor
// run by a pool clearing may do.
class AutoreleasingOnDestroy : public kite::Ref {
public:
    explicit AutoreleasingOnDestroy(std::vector<int>* log) : _log(log) {}
    ~AutoreleasingOnDestroy() override { (new TrackedRef(99, _log))->autorelease(); }

private:
    std::vector<int>* _log;
};

// An object whose destructor empties the current pool, as a teardown run
// from a destructor might.
class ClearingOnDestroy : public kite::Ref {
public:
    explicit ClearingOnDestroy(std::vector<int>* log) : _log(log) {}
    ~ClearingOnDestroy() override {
        _log->push_back(0);
        pool()->clear();
    }

private:
    std::vector<int>* _log;
};

} // namespace

TEST(Ref, NewObjectHasOneReferenceAndRetainReleaseCount) {
    std::vector<int> destroyed;
    auto* obj = new TrackedRef(1, &destroyed);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    obj->retain();
    EXPECT_EQ(obj->getReferenceCount(), 2u);
    obj->release();
    EXPECT_TRUE(destroyed.empty());
    obj->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(Ref, ObjectIdsAreConsecutiveInConstructionOrder) {
    auto* a = new TrackedRef();
    auto* b = new TrackedRef();
    auto* c = new TrackedRef();
    EXPECT_EQ(b->_ID, a->_ID + 1);
    EXPECT_EQ(c->_ID, b->_ID + 1);
    EXPECT_GE(a->_ID, 1u);
    a->release();
    b->release();
    c->release();
}

TEST(AutoreleasePool, ManagerStartsWithOneNamedPool) {
    PoolManager* manager = PoolManager::getInstance();
    EXPECT_EQ(manager->getPoolCount(), 1u);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "kite autorelease pool");
    EXPECT_EQ(PoolManager::getInstance(), manager);
}

TEST(AutoreleasePool, ClearingReleasesUnretainedAndKeepsRetainedObjects) {
    std::vector<int> destroyed;
    auto* loose = new TrackedRef(1, &destroyed);
    auto* kept = new TrackedRef(2, &destroyed);
    EXPECT_EQ(loose->autorelease(), loose);
    kept->autorelease();
    kept->retain();
    pool()->clear();
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(pool()->size(), 0u);
    kept->release();
}

TEST(AutoreleasePool, ObjectAutoreleasedTwiceIsReleasedTwice) {
    auto* obj = new TrackedRef();
    obj->retain();
    obj->retain();  // count 3
    obj->autorelease();
    obj->autorelease();
    pool()->clear();
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    obj->release();
}

TEST(AutoreleasePool, ClearingReleasesInOrderOfAddition) {
    std::vector<int> destroyed;
    for (int i = 1; i <= 4; ++i) (new TrackedRef(i, &destroyed))->autorelease();
    pool()->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AutoreleasePool, ObjectAutoreleasedDuringClearingIsReleasedExactlyOnce) {
    std::vector<int> destroyed;
    (new AutoreleasingOnDestroy(&destroyed))->autorelease();
    pool()->clear();
    EXPECT_EQ(destroyed, std::vector<int>{99});
    EXPECT_EQ(pool()->size(), 0u);
    pool()->clear();  // nothing left to release a second time
    EXPECT_EQ(destroyed, std::vector<int>{99});
}

TEST(AutoreleasePool, ClearingThePoolAgainFromADestructorReleasesNothingTwice) {
    std::vector<int> destroyed;
    (new TrackedRef(1, &destroyed))->autorelease();
    (new ClearingOnDestroy(&destroyed))->autorelease();
    (new TrackedRef(2, &destroyed))->autorelease();
    pool()->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(pool()->size(), 0u);
}

TEST(AutoreleasePool, DestroyingTheManagerReleasesEverythingPooled) {
    std::vector<int> destroyed;
    (new TrackedRef(7, &destroyed))->autorelease();
    (new TrackedRef(8, &destroyed))->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(destroyed, (std::vector<int>{7, 8}));
    PoolManager::destroyInstance();  // no manager: nothing happens
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
}

TEST(ScriptEngineManager, HasNoEngineAndHooksDoNothing) {
    kite::ScriptEngineManager* manager = kite::ScriptEngineManager::getInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    EXPECT_FALSE(kite::ScriptEngineManager::sendNodeEventToScript(nullptr, kite::kNodeOnEnter));
    EXPECT_FALSE(kite::ScriptEngineManager::sendNodeEventToScriptExtended(nullptr, kite::kNodeOnExit));
    kite::ScriptEngineManager::destroyInstance();
    kite::ScriptEngineManager::destroyInstance();
    EXPECT_NE(kite::ScriptEngineManager::getInstance(), nullptr);
}
