// kite::__Dictionary: ownership of stored objects, insertion order, the two
// key kinds and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Dictionary.h"
#include "support/LogCapture.h"
#include "support/TrackedRef.h"

using kite::__Dictionary;
using kitetest::LogCapture;
using kitetest::TrackedRef;

namespace {

// A tracked object that can copy itself; the copy's tag is the original's + 100.
class ClonableRef : public TrackedRef, public kite::Clonable {
public:
    // Keeps the log so a clone can record its destruction in the same list as the original.
    ClonableRef(int tag, std::vector<int>* log) : TrackedRef(tag, log), _log(log) {}
    // The copy comes back autoreleased, so the caller does not own it outright and a pool must be
    // in place; tag 1 gives a clone with tag 101.
    ClonableRef* clone() const override {
        auto* copy = new ClonableRef(tag() + 100, _log);
        copy->autorelease();
        return copy;
    }

private:
    std::vector<int>* _log;
};

// Holds the only reference to another object until it is destroyed.
class Holder : public TrackedRef {
public:
    Holder(int tag, std::vector<int>* log, kite::Ref* held) : TrackedRef(tag, log), _held(held) {}
    // Destroying the holder releases the held object, which then dies too unless someone else has
    // retained it.
    ~Holder() override { _held->release(); }

private:
    kite::Ref* _held;
};

// Stored keys in insertion order, as text.
std::vector<std::string> keysInOrder(const __Dictionary& dict) {
    // For an INT dictionary each key is turned into decimal text, so keys of both kinds compare as
    // strings of one vector type.
    std::vector<std::string> keys;
    for (const kite::DictElement& e : dict.getElements()) {
        keys.push_back(dict.getKeyType() == __Dictionary::KeyType::INT ? std::to_string(e.getIntKey())
                                                                       : e.getStrKey());
    }
    return keys;
}

// Tracks destruction order by tag in destroyed and keeps one reference to each object made through
// make.
class DictionaryTest : public ::testing::Test {
protected:
    // Objects owned by the test; each starts with the test's one reference.
    TrackedRef* make(int tag) {
        // The new object starts with one reference held by the test, so any count above one during
        // a test comes from a dictionary.
        auto* r = new TrackedRef(tag, &destroyed);
        owned.push_back(r);
        return r;
    }
    void TearDown() override {
        // Runs after the test body, when local dictionaries have already released their
        // references, so this is the last release of each object.
        for (auto* r : owned) r->release();
    }

    std::vector<int> destroyed;
    std::vector<TrackedRef*> owned;
};

} // namespace

TEST_F(DictionaryTest, NewDictionaryFindsNothingAndHasNoKeyKind) {
    __Dictionary dict;
    // A fresh dictionary has not chosen a key kind, so lookups of either kind just give null.
    EXPECT_EQ(dict.objectForKey("a"), nullptr);
    EXPECT_EQ(dict.objectForKey(static_cast<intptr_t>(1)), nullptr);
    EXPECT_EQ(dict.getKeyType(), __Dictionary::KeyType::UNDEFINED);
    EXPECT_EQ(dict.count(), 0u);
}

TEST_F(DictionaryTest, StoresRetainsAndFindsByEitherKeyKind) {
    {
        __Dictionary byName;
        TrackedRef* a = make(1);
        TrackedRef* b = make(2);
        // The first key fixes the kind to STRING; a C string and a std::string are the same kind.
        byName.setObject(a, "a");
        byName.setObject(b, std::string("b"));
        EXPECT_EQ(byName.getKeyType(), __Dictionary::KeyType::STRING);
        EXPECT_EQ(byName.objectForKey("a"), a);
        EXPECT_EQ(byName.objectForKey("b"), b);
        EXPECT_EQ(byName.objectForKey("c"), nullptr);
        // One reference from the test and one from byName.
        EXPECT_EQ(a->getReferenceCount(), 2u);

        __Dictionary byNumber;
        byNumber.setObject(a, static_cast<intptr_t>(-7));
        // 1 << 40 needs more than 32 bits, so intptr_t keys must be stored without narrowing.
        byNumber.setObject(b, static_cast<intptr_t>(1) << 40);
        EXPECT_EQ(byNumber.getKeyType(), __Dictionary::KeyType::INT);
        EXPECT_EQ(byNumber.objectForKey(static_cast<intptr_t>(-7)), a);
        EXPECT_EQ(byNumber.objectForKey(static_cast<intptr_t>(1) << 40), b);
        EXPECT_EQ(byNumber.objectForKey(static_cast<intptr_t>(0)), nullptr);
        // Now held by the test, byName and byNumber.
        EXPECT_EQ(a->getReferenceCount(), 3u);
    }
    // Both dictionaries released what they held.
    EXPECT_EQ(owned[0]->getReferenceCount(), 1u);
    EXPECT_EQ(owned[1]->getReferenceCount(), 1u);
}

TEST_F(DictionaryTest, StoringTheSameObjectAgainChangesNothing) {
    __Dictionary dict;
    TrackedRef* a = make(1);
    dict.setObject(a, "a");
    dict.setObject(make(2), "b");
    // Storing the same object under the same key must neither retain it again nor move its key.
    dict.setObject(a, "a");
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DictionaryTest, ReplacingReleasesTheOldObjectOnceAndMovesTheKeyToTheEnd) {
    __Dictionary dict;
    TrackedRef* old = make(1);
    TrackedRef* fresh = make(2);
    dict.setObject(old, "a");
    dict.setObject(make(3), "b");
    dict.setObject(fresh, "a");
    // The old object is back to the test's single reference, so it was released exactly once.
    EXPECT_EQ(old->getReferenceCount(), 1u);
    EXPECT_EQ(fresh->getReferenceCount(), 2u);
    EXPECT_EQ(dict.objectForKey("a"), fresh);
    // The replaced key is now last, after "b".
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"b", "a"}));
}

TEST_F(DictionaryTest, ReplacementSurvivesWhenOnlyTheOldObjectKeptItAlive) {
    __Dictionary dict;
    auto* inner = new TrackedRef(10, &destroyed);
    auto* holder = new Holder(11, &destroyed, inner);  // takes over inner's reference
    dict.setObject(holder, "k");
    // The dictionary now holds the only reference to holder, and holder the only reference to
    // inner.
    holder->release();

    // The test requires inner to be retained before holder is released; in the other order,
    // destroying holder would drop inner's last reference and the dictionary would store a freed
    // object.
    dict.setObject(inner, "k");
    // Only the holder (tag 11) is destroyed; inner (tag 10) lives on with the dictionary's
    // reference.
    EXPECT_EQ(destroyed, std::vector<int>{11});
    EXPECT_EQ(dict.objectForKey("k"), inner);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
}

TEST_F(DictionaryTest, KeyOfTheOtherKindIsRefusedAndLogged) {
    TrackedRef* a = make(1);
    TrackedRef* b = make(2);

    __Dictionary byName;
    byName.setObject(a, "a");
    {
        // The capture collects what is logged while it is alive, and the block ends it before the
        // checks below.
        LogCapture log;
        byName.setObject(b, static_cast<intptr_t>(5));
        EXPECT_TRUE(log.contains("refused"));
    }
    // The refused object is neither stored nor retained.
    EXPECT_EQ(byName.count(), 1u);
    EXPECT_EQ(byName.objectForKey(static_cast<intptr_t>(5)), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u);

    __Dictionary byNumber;
    byNumber.setObject(a, static_cast<intptr_t>(5));
    {
        LogCapture log;
        byNumber.setObject(b, "5");
        EXPECT_TRUE(log.contains("refused"));
    }
    EXPECT_EQ(byNumber.count(), 1u);
    EXPECT_EQ(byNumber.objectForKey("5"), nullptr);
    // A refused key leaves the kind already chosen in place.
    EXPECT_EQ(byNumber.getKeyType(), __Dictionary::KeyType::INT);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

TEST_F(DictionaryTest, RemovingAKeyReleasesItsObjectOnce) {
    __Dictionary dict;
    dict.setObject(make(1), static_cast<intptr_t>(1));
    dict.setObject(make(2), static_cast<intptr_t>(2));
    dict.setObject(make(3), static_cast<intptr_t>(3));
    dict.removeObjectForKey(static_cast<intptr_t>(2));
    dict.removeObjectForKey(static_cast<intptr_t>(99));  // absent: nothing
    dict.removeObjectForKey("2");                        // other kind: nothing
    // Only key 2 was removed, so owned[1] is back to one reference while owned[0] still has two.
    EXPECT_EQ(owned[1]->getReferenceCount(), 1u);
    EXPECT_EQ(owned[0]->getReferenceCount(), 2u);
    EXPECT_EQ(dict.objectForKey(static_cast<intptr_t>(2)), nullptr);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"1", "3"}));

    __Dictionary byName;
    // owned[0] is also held by dict, so after its removal from byName the count is back to two.
    byName.setObject(owned[0], "x");
    byName.removeObjectForKey("x");
    EXPECT_EQ(byName.objectForKey("x"), nullptr);
    EXPECT_EQ(owned[0]->getReferenceCount(), 2u);
}

TEST_F(DictionaryTest, RemoveAllReleasesInInsertionOrderAndKeepsTheKeyKind) {
    __Dictionary dict;
    // Tags go in out of numeric order so the destruction log shows insertion order rather than
    // sorted order; dropping each local reference leaves the dictionary with the last one.
    for (int tag : {3, 1, 2}) {
        auto* r = new TrackedRef(tag, &destroyed);
        dict.setObject(r, "k" + std::to_string(tag));
        r->release();
    }
    dict.removeAllObjects();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(dict.count(), 0u);
    // The kind survives emptying, so a later integer key would still be refused.
    EXPECT_EQ(dict.getKeyType(), __Dictionary::KeyType::STRING);
}

TEST_F(DictionaryTest, DestructionReleasesEveryObject) {
    auto* dict = new __Dictionary();
    for (int tag : {1, 2}) {
        auto* r = new TrackedRef(tag, &destroyed);
        dict->setObject(r, static_cast<intptr_t>(tag));
        r->release();
    }
    // The last release destroys the heap dictionary, which must release each stored object in
    // turn.
    dict->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST_F(DictionaryTest, LongKeysAreStoredWhole) {
    __Dictionary dict;
    // 44 'h' plus 256 letters makes 300 characters; the lookup of the last 256 alone must fail, so
    // the key is not cut to its tail.
    std::string longKey(44, 'h');
    for (int i = 0; i < 256; ++i) longKey += static_cast<char>('a' + i % 26);
    ASSERT_EQ(longKey.size(), 300u);
    dict.setObject(make(1), longKey);
    EXPECT_EQ(dict.objectForKey(longKey), owned[0]);
    EXPECT_EQ(dict.objectForKey(longKey.substr(longKey.size() - 256)), nullptr);
    EXPECT_EQ(dict.getElements().front().getStrKey(), longKey);
}

TEST_F(DictionaryTest, CloneCopiesClonableObjectsUnderTheSameKeysInOrder) {
    std::vector<int> log;
    kite::AutoreleasePool pool;
    {
        __Dictionary dict;
        auto* first = new ClonableRef(1, &log);
        auto* plain = new TrackedRef(2, &log);
        auto* last = new ClonableRef(3, &log);
        // Inserted as z, p, a, so the copy's order shows it follows insertion rather than sorting
        // keys.
        dict.setObject(last, "z");
        dict.setObject(plain, "p");
        dict.setObject(first, "a");
        first->release();
        plain->release();
        last->release();

        // Only objects that implement Clonable are copied; "p" is a plain TrackedRef and is left
        // out.
        __Dictionary* copy = dict.clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(keysInOrder(*copy), (std::vector<std::string>{"z", "a"}));
        auto* zc = dynamic_cast<TrackedRef*>(copy->objectForKey("z"));
        ASSERT_NE(zc, nullptr);
        // The clone of tag 3 carries 3 + 100.
        EXPECT_EQ(zc->tag(), 103);
        EXPECT_EQ(dynamic_cast<TrackedRef*>(copy->objectForKey("a"))->tag(), 101);
        EXPECT_EQ(copy->objectForKey("p"), nullptr);
        // Held by the copy and by the pool until it is cleared.
        EXPECT_EQ(zc->getReferenceCount(), 2u);
        // Clearing the pool removes the last references to the copy and its clones, so 103 and 101
        // die while the originals stay held by dict.
        pool.clear();
        EXPECT_EQ(log, (std::vector<int>{103, 101}));
    }
    // Leaving the scope destroys dict and the three originals: two clones plus three originals
    // make five entries.
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(DictionaryTest, CloneWithIntegerKeysKeepsThem) {
    std::vector<int> log;  // outlives the pool, which releases the clone last
    kite::AutoreleasePool pool;
    __Dictionary dict;
    auto* r = new ClonableRef(1, &log);
    dict.setObject(r, static_cast<intptr_t>(42));
    r->release();
    // The copy is never released here; the pool owns it.
    __Dictionary* copy = dict.clone();
    EXPECT_EQ(copy->getKeyType(), __Dictionary::KeyType::INT);
    EXPECT_EQ(dynamic_cast<TrackedRef*>(copy->objectForKey(static_cast<intptr_t>(42)))->tag(), 101);
}

TEST_F(DictionaryTest, CloneOfUnclonableObjectsIsEmptyWithNoKeyKind) {
    kite::AutoreleasePool pool;
    __Dictionary dict;
    dict.setObject(make(1), "a");
    // Nothing is clonable, so the copy stays empty and never fixes a key kind.
    __Dictionary* copy = dict.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count(), 0u);
    EXPECT_EQ(copy->getKeyType(), __Dictionary::KeyType::UNDEFINED);
    // The original entry is untouched: test plus dict.
    EXPECT_EQ(owned[0]->getReferenceCount(), 2u);
}

TEST_F(DictionaryTest, CreateHandsTheDictionaryToTheAutoreleasePool) {
    kite::AutoreleasePool pool;
    // create autoreleases, so the pool holds the only reference and clearing it destroys the
    // dictionary, which drops its object.
    __Dictionary* dict = __Dictionary::create();
    ASSERT_NE(dict, nullptr);
    EXPECT_TRUE(pool.contains(dict));
    dict->setObject(make(1), "a");
    EXPECT_EQ(owned[0]->getReferenceCount(), 2u);
    pool.clear();
    EXPECT_EQ(owned[0]->getReferenceCount(), 1u);
}

TEST_F(DictionaryTest, VisitorReceivesTheDictionary) {
    // Only the dictionary overload is overridden; acceptVisitor must dispatch to it with this
    // exact object.
    struct Recorder : kite::DataVisitor {
        const __Dictionary* seen = nullptr;
        void visit(const __Dictionary* dict) override { seen = dict; }
    } recorder;
    __Dictionary dict;
    dict.acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, &dict);
}
