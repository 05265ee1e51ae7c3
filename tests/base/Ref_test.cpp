// Reference counting, autorelease pools and the script-manager hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
#include "support/TrackedRef.h"

using kite::AutoreleasePool;
using kite::PoolManager;
using kitetest::TrackedRef;

namespace {

// Every test below autoreleases into and clears this one pool, which is the current pool of the
// manager singleton.
AutoreleasePool* pool() { return PoolManager::getInstance()->getCurrentPool(); }

// An object whose destructor autoreleases another object, as a destructor
// run by a pool clearing may do.
class AutoreleasingOnDestroy : public kite::Ref {
public:
    explicit AutoreleasingOnDestroy(std::vector<int>* log) : _log(log) {}
    // This runs while the pool is clearing, so the new object with id 99 joins the pool during a
    // clear. The test below expects that same clear to release it, and only once.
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
        // The 0 marks where this destructor ran among the destroyed ids, before the pool is
        // cleared again from inside its own clear.
        _log->push_back(0);
        pool()->clear();
    }

private:
    std::vector<int>* _log;
};

} // namespace

// A new object starts with a count of 1. After retain the count is 2, the first release brings it
// back to 1, and the second release destroys the object.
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
    // Ids start at 1 or more, so 0 is never a live object's id.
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

// Here loose has a count of 1, which the clear drops to 0, so it is destroyed. The retain raised
// kept to 2, and the clear leaves it at 1, so the test releases it by hand.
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

// Each autorelease adds one pool entry, so the clear releases twice and takes the count from 3 to
// 1.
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

// The clear destroys the object, whose destructor pools id 99. The same clear then destroys 99, so
// the second clear finds an empty pool and the log stays at one entry.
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
    // Object 1 is destroyed first, then ClearingOnDestroy logs 0 and clears again. Object 2 is
    // destroyed once, whichever clear reaches it, and the expected log is 1, 0, 2.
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
    // Here destroyInstance has no manager to act on. The getInstance call that follows builds a
    // fresh manager with its single pool.
    PoolManager::destroyInstance();  // no manager: nothing happens
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
}

TEST(ScriptEngineManager, HasNoEngineAndHooksDoNothing) {
    kite::ScriptEngineManager* manager = kite::ScriptEngineManager::getInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    // With no engine installed, both hooks report false even when given a null node.
    EXPECT_FALSE(kite::ScriptEngineManager::sendNodeEventToScript(nullptr, kite::kNodeOnEnter));
    EXPECT_FALSE(kite::ScriptEngineManager::sendNodeEventToScriptExtended(nullptr, kite::kNodeOnExit));
    kite::ScriptEngineManager::destroyInstance();
    kite::ScriptEngineManager::destroyInstance();
    EXPECT_NE(kite::ScriptEngineManager::getInstance(), nullptr);
}

namespace {

// A script engine that records what the hooks ask of it.
class RecordingEngine : public kite::ScriptEngineProtocol {
public:
    RecordingEngine(kite::ScriptType type, std::vector<std::string>* calls) : _type(type), _calls(calls) {}
    // This entry lets the test see exactly when the manager deletes the engine.
    ~RecordingEngine() override { _calls->push_back("deleted"); }
    kite::ScriptType getScriptType() const override { return _type; }
    void removeScriptObjectByObject(kite::Ref* obj) override {
        // The destroyed object's id is logged so the test can tell which object the engine heard
        // of.
        _calls->push_back("remove " + std::to_string(obj->_ID));
    }
    bool sendNodeEvent(kite::Node*, int event) override {
        _calls->push_back("event " + std::to_string(event));
        return true;
    }
    bool isCalledFromScript() const override { return _fromScript; }
    void setCalledFromScript(bool fromScript) override { _fromScript = fromScript; }

private:
    kite::ScriptType _type;
    std::vector<std::string>* _calls;
    bool _fromScript = false;
};

} // namespace

// No engine is ever installed by the engine itself; these are the hooks a
// binding would rely on.
TEST(ScriptEngineManager, InstalledEngineHearsOfDestroyedPeersAndNodeEvents) {
    using kite::ScriptEngineManager;
    std::vector<std::string> calls;
    // The manager keeps this engine and deletes it on replacement or on destroyInstance, as the
    // checks below show.
    ScriptEngineManager::getInstance()->setScriptEngine(new RecordingEngine(kite::kScriptTypeLua, &calls));

    // A Lua engine hears only of objects bound to it (non-zero script id).
    auto* plain = new TrackedRef();
    auto* bound = new TrackedRef();
    // A non-zero script id binds the object to a Lua engine. The plain object keeps its default id
    // and produces no entry.
    bound->_luaID = 5;
    const unsigned int boundID = bound->_ID;
    plain->release();
    bound->release();
    EXPECT_EQ(calls, std::vector<std::string>{"remove " + std::to_string(boundID)});
    calls.clear();

    // The checked form swallows (and resets) a call that came from script;
    // the unchecked form always sends; the extended one only checks.
    auto* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    engine->setCalledFromScript(true);
    // The extended form only checks the flag and leaves it set. The plain form that follows also
    // clears it, so its next call goes through.
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScriptExtended(nullptr, kite::kNodeOnEnter));
    EXPECT_TRUE(engine->isCalledFromScript());
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScript(nullptr, kite::kNodeOnEnter));
    EXPECT_FALSE(engine->isCalledFromScript());
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToScript(nullptr, kite::kNodeOnExit));
    engine->setCalledFromScript(true);
    // The unchecked form sends even with the flag set. Together with the checked call above, that
    // makes exactly two recorded events.
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToScriptUnchecked(nullptr, kite::kNodeOnEnterTransitionDidFinish));
    EXPECT_EQ(calls, (std::vector<std::string>{"event 1", "event 2"}));
    calls.clear();

    // A JavaScript engine hears of every object; destroying the manager
    // deletes the engine.
    ScriptEngineManager::getInstance()->setScriptEngine(new RecordingEngine(kite::kScriptTypeJavascript, &calls));
    // Installing a new engine deletes the one it replaces.
    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});  // the previous engine
    calls.clear();
    auto* any = new TrackedRef();
    const unsigned int anyID = any->_ID;
    any->release();
    ScriptEngineManager::destroyInstance();
    // On destroyInstance the engine first hears of any's removal and is only then deleted. A later
    // getInstance then has no engine.
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + std::to_string(anyID), "deleted"}));
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}
