// The retaining containers kite::Vector and kite::Map, and kite::ktArray.
#include <gtest/gtest.h>

#include <functional>

#include "base/Map.h"
#include "base/Vector.h"
#include "base/ktArray.h"
#include "support/TrackedRef.h"

using kite::Map;
using kite::Vector;
using kitetest::TrackedRef;

namespace {

// Creates n tracked objects, where object i records i in destroyed when it is deleted, so tests
// can check both whether and in what order objects died. Each object starts with one reference,
// held by the creator.
struct Objects {
    std::vector<int> destroyed;
    std::vector<TrackedRef*> refs;
    explicit Objects(int n) {
        for (int i = 0; i < n; ++i) refs.push_back(new TrackedRef(i, &destroyed));
    }
    // Drops the creator's references; objects then live only as long as owners do.
    void releaseCreatorRefs() {
        // After this, each object's count equals the number of containers holding it, so a count
        // of 1 means exactly one owner.
        for (auto* r : refs) r->release();
    }
};

// Runs a function from its destructor: an element whose last release
// reaches back into the container that held it.
class OnDestroy : public kite::Ref {
public:
    explicit OnDestroy(std::function<void()> fn) : _fn(std::move(fn)) {}
    // The function runs during the last release, while the container that held the object may
    // still be in the middle of removing it.
    ~OnDestroy() override { _fn(); }

private:
    std::function<void()> _fn;
};

} // namespace

TEST(Vector, PushBackRetainsAndClearReleasesOnce) {
    Objects o(3);
    Vector<TrackedRef*> v;
    for (auto* r : o.refs) v.pushBack(r);
    // pushBack retains each object, so the count goes from 1 to 2.
    for (auto* r : o.refs) EXPECT_EQ(r->getReferenceCount(), 2u);
    o.releaseCreatorRefs();
    EXPECT_TRUE(o.destroyed.empty());
    v.clear();
    EXPECT_EQ(o.destroyed, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(v.empty());
}

TEST(Vector, CopyRetainsMoveHandsOverDestructorReleases) {
    Objects o(2);
    {
        Vector<TrackedRef*> a{o.refs[0], o.refs[1]};
        // The copy retains each element, so the count goes 2 → 3. The move that follows hands the
        // references over without retaining, so the count stays 3.
        Vector<TrackedRef*> b(a);
        EXPECT_EQ(o.refs[0]->getReferenceCount(), 3u);
        Vector<TrackedRef*> c(std::move(b));
        EXPECT_EQ(o.refs[0]->getReferenceCount(), 3u);
        EXPECT_EQ(c.size(), 2);
        // a releases its own two elements and retains c's, which are the same objects, so the
        // counts end at 3. When the scope closes, a and c drop back to 1.
        a = c;  // self-consistent copy assignment
        EXPECT_EQ(o.refs[1]->getReferenceCount(), 3u);
    }
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 1u);
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 2u);
}

TEST(Vector, EraseByIndexReleasesAndShiftsLaterElements) {
    Objects o(3);
    Vector<TrackedRef*> v{o.refs[0], o.refs[1], o.refs[2]};
    o.releaseCreatorRefs();
    // This releases the last reference to object 0, so it is destroyed at once, and objects 1 and
    // 2 move down to indices 0 and 1.
    v.erase(0L);
    EXPECT_EQ(o.destroyed, std::vector<int>{0});
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(0), o.refs[1]);
    EXPECT_EQ(v.at(1), o.refs[2]);
}

TEST(Vector, EraseObjectInsertReplaceAndLookups) {
    Objects o(4);
    Vector<TrackedRef*> v;
    v.pushBack(o.refs[0]);
    v.pushBack(o.refs[1]);
    v.pushBack(o.refs[0]);
    v.insert(1, o.refs[2]);
    EXPECT_EQ(v.getIndex(o.refs[2]), 1);
    EXPECT_EQ(v.getIndex(o.refs[3]), -1);
    EXPECT_TRUE(v.contains(o.refs[1]));
    // The vector here is [0, 2, 1, 0]. The true flag removes every copy of object 0, leaving [2,
    // 1] and releasing both references.
    v.eraseObject(o.refs[0], true);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 1u);
    // replace releases the old element (object 2, count 2 → 1) and retains the new one (object 3,
    // count 1 → 2).
    v.replace(0, o.refs[3]);
    EXPECT_EQ(o.refs[2]->getReferenceCount(), 1u);
    EXPECT_EQ(o.refs[3]->getReferenceCount(), 2u);
    v.popBack();
    EXPECT_EQ(o.refs[1]->getReferenceCount(), 1u);
    v.clear();
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 4u);
}

TEST(Vector, AppendingAVectorToItselfDoublesIt) {
    Objects o(2);
    Vector<TrackedRef*> v{o.refs[0], o.refs[1]};
    v.shrinkToFit();  // so the append has to move the storage
    // Each element of the source is retained again as it is appended: 1 creator reference plus 2
    // in the vector gives 3.
    v.pushBack(v);
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v.data(), (std::vector<TrackedRef*>{o.refs[0], o.refs[1], o.refs[0], o.refs[1]}));
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 3u);
    v.clear();
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 2u);
}

// The last release of a removed element may run a destructor that changes the
// container; the removal must be finished by then.
TEST(Vector, ElementWhoseDestructorChangesTheVectorIsRemovedSafely) {
    Objects o(1);
    TrackedRef* added = o.refs[0];
    Vector<kite::Ref*> v;
    auto* dying = new OnDestroy([&] {
        for (int i = 0; i < 16; ++i) v.pushBack(added);  // moves the storage
    });
    v.pushBack(dying);
    v.pushBack(dying);
    v.shrinkToFit();
    // dying starts at 1 and is retained twice, giving 3. After this release it is at 2, and the
    // second removal ends it.
    dying->release();  // the vector's two references are the only ones left

    v.eraseObject(dying, true);
    EXPECT_EQ(v.size(), 16);
    EXPECT_FALSE(v.contains(dying));
    // Creator reference 1 plus the 16 references pushed by the destructor gives 17.
    EXPECT_EQ(added->getReferenceCount(), 17u);

    // Erasing through an iterator: the returned position is valid after the
    // destructor has moved the storage.
    v.clear();
    v.pushBack(added);
    v.pushBack(new OnDestroy([&] {
        for (int i = 0; i < 16; ++i) v.pushBack(added);
    }));
    v.back()->release();
    v.shrinkToFit();
    // The destructor grows the vector from 1 to 17 elements and moves the storage, so the returned
    // iterator has to be rebuilt in the new storage at index 1.
    auto next = v.erase(v.begin() + 1);
    ASSERT_EQ(v.size(), 17);
    EXPECT_EQ(next, v.begin() + 1);
    EXPECT_EQ(*next, added);
    next = v.erase(v.begin(), v.begin() + 17);
    EXPECT_EQ(next, v.end());
    EXPECT_TRUE(v.empty());

    // Moving another vector in: the replaced elements are released after the
    // new ones are in place, so what their destructors add is kept.
    Vector<kite::Ref*> replacement;
    replacement.pushBack(added);
    v.clear();
    v.pushBack(new OnDestroy([&] { v.pushBack(added); }));
    v.back()->release();
    // v takes replacement's single element first, and only then releases the old element, whose
    // destructor appends a second copy of added. The count is creator 1 plus 2 in v, which is 3.
    v = std::move(replacement);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(added->getReferenceCount(), 3u);
    v.clear();
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 1u);
}

TEST(Vector, ReserveGrowsCapacityWithoutTouchingElements) {
    Objects o(1);
    Vector<TrackedRef*> v;
    v.pushBack(o.refs[0]);
    // Only the capacity grows; the element keeps its one extra reference.
    v.reserve(64);
    EXPECT_GE(v.capacity(), 64);
    EXPECT_EQ(v.size(), 1);
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 2u);
    v.clear();
    o.releaseCreatorRefs();
}

TEST(Map, InsertRetainsReplacesAndEraseReleases) {
    Objects o(3);
    Map<int, TrackedRef*> m;
    m.insert(1, o.refs[0]);
    m.insert(2, o.refs[1]);
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 2u);
    // Inserting under an existing key retains the new value and releases the old one.
    m.insert(1, o.refs[2]);  // replaces: old value released
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 1u);
    EXPECT_EQ(m.at(1), o.refs[2]);
    // A missing key returns nullptr rather than inserting an entry.
    EXPECT_EQ(m.at(5), nullptr);
    // The return value counts the removed entries: 1 for the first erase, 0 for a key that is
    // already gone.
    EXPECT_EQ(m.erase(2), 1u);
    EXPECT_EQ(m.erase(2), 0u);
    EXPECT_EQ(o.refs[1]->getReferenceCount(), 1u);
    {
        // The copy retains each value (2 → 3), and its destruction releases them again.
        Map<int, TrackedRef*> copy(m);
        EXPECT_EQ(o.refs[2]->getReferenceCount(), 3u);
    }
    EXPECT_EQ(o.refs[2]->getReferenceCount(), 2u);
    m.clear();
    EXPECT_EQ(o.refs[2]->getReferenceCount(), 1u);
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 3u);
}

TEST(Map, InsertingTheSameValueUnderItsOwnKeyKeepsIt) {
    Objects o(1);
    Map<std::string, TrackedRef*> m;
    m.insert("a", o.refs[0]);
    o.releaseCreatorRefs();
    // The map holds the only reference here, so releasing before retaining would destroy the
    // object. The count stays at 1.
    m.insert("a", o.refs[0]);  // retain before release: must not be destroyed
    EXPECT_TRUE(o.destroyed.empty());
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 1u);
}

TEST(Map, ValuesReplacedByAMoveAreReleasedAfterTheNewOnesAreIn) {
    Objects o(1);
    TrackedRef* added = o.refs[0];
    Map<int, kite::Ref*> m;
    // As with Vector, the move installs the replacement before releasing dying, so the entry its
    // destructor inserts survives.
    auto* dying = new OnDestroy([&] { m.insert(2, added); });
    m.insert(1, dying);
    dying->release();
    Map<int, kite::Ref*> replacement;
    replacement.insert(3, added);
    m = std::move(replacement);
    EXPECT_EQ(m.size(), 2);
    EXPECT_EQ(m.at(2), added);
    EXPECT_EQ(m.at(3), added);
    m.clear();
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 1u);
}

TEST(ktArray, NewWithZeroCapacityGivesSeven) {
    kite::ktArray* arr = kite::ktArrayNew(0);
    ASSERT_NE(arr, nullptr);
    // A requested capacity of 0 is replaced by 7.
    EXPECT_EQ(arr->max, 7);
    EXPECT_EQ(arr->num, 0);
    // ktArrayFree takes the pointer by reference and nulls it, so the second call sees null and
    // does nothing.
    kite::ktArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    kite::ktArrayFree(arr);  // null: nothing
}

TEST(ktArray, EnsureExtraCapacityDoubles) {
    Objects o(1);
    kite::ktArray* arr = kite::ktArrayNew(0);
    for (int i = 0; i < 7; ++i) kite::ktArrayAppendObject(arr, o.refs[0]);
    // With num 7 and max 7, one more slot doubles max to 14. The second call fits, since 7 + 1 ≤
    // 14.
    kite::ktArrayEnsureExtraCapacity(arr, 1);
    EXPECT_EQ(arr->max, 14);
    kite::ktArrayEnsureExtraCapacity(arr, 1);
    EXPECT_EQ(arr->max, 14);
    kite::ktArrayFree(arr);

    arr = kite::ktArrayNew(0);
    for (int i = 0; i < 7; ++i) kite::ktArrayAppendObject(arr, o.refs[0]);
    // Capacity doubles until it fits: 7 → 14 is short of the 21 needed, so it goes on to 28.
    kite::ktArrayEnsureExtraCapacity(arr, 14);
    EXPECT_EQ(arr->max, 28);
    kite::ktArrayFree(arr);
    // Free releases each of the 7 appended references, leaving only the creator's.
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 1u);
    o.releaseCreatorRefs();
}

TEST(ktArray, AppendGrowsWhenFull) {
    Objects o(1);
    kite::ktArray* arr = kite::ktArrayNew(2);
    for (int i = 0; i < 5; ++i) kite::ktArrayAppendObject(arr, o.refs[0]);
    EXPECT_EQ(arr->num, 5);
    EXPECT_GE(arr->max, 5);
    // Each append retains: 1 creator reference plus 5 appends gives 6.
    EXPECT_EQ(o.refs[0]->getReferenceCount(), 6u);
    kite::ktArrayFree(arr);
    o.releaseCreatorRefs();
    EXPECT_EQ(o.destroyed.size(), 1u);
}

TEST(ktArray, RemoveAtIndexWithAndWithoutRelease) {
    Objects o(3);
    kite::ktArray* arr = kite::ktArrayNew(4);
    for (auto* r : o.refs) kite::ktArrayAppendObject(arr, r);
    o.releaseCreatorRefs();

    kite::ktArrayRemoveObjectAtIndex(arr, 0, true);
    EXPECT_EQ(o.destroyed, std::vector<int>{0});
    ASSERT_EQ(arr->num, 2);
    EXPECT_EQ(arr->arr[0], o.refs[1]);
    EXPECT_EQ(arr->arr[1], o.refs[2]);

    // Without the flag the reference passes to the caller.
    kite::ktArrayRemoveObjectAtIndex(arr, 1, false);
    EXPECT_EQ(arr->num, 1);
    EXPECT_EQ(o.refs[2]->getReferenceCount(), 1u);
    o.refs[2]->release();
    kite::ktArrayFree(arr);
    // Object 2 dies at its manual release; object 1 dies when the array is freed.
    EXPECT_EQ(o.destroyed, (std::vector<int>{0, 2, 1}));
}

// A release that reaches back into the array (a destructor removing a
// sibling, as an action's may) must find it already without the slot.
TEST(ktArray, RemovedObjectIsReleasedOnlyAfterItsSlotIsClosed) {
    Objects o(2);
    kite::ktArray* arr = kite::ktArrayNew(4);
    std::vector<int64_t> seenCount;
    auto* first = new OnDestroy([&] {
        seenCount.push_back(arr->num);
        kite::ktArrayRemoveObjectAtIndex(arr, kite::ktArrayGetIndexOfObject(arr, o.refs[0]), true);
    });
    kite::ktArrayAppendObject(arr, o.refs[0]);
    kite::ktArrayAppendObject(arr, first);
    kite::ktArrayAppendObject(arr, o.refs[1]);
    first->release();
    o.releaseCreatorRefs();

    // The slot is closed before the release, so the destructor sees num already at 2 and removes
    // object 0 from what is left. Only object 1 remains.
    kite::ktArrayRemoveObjectAtIndex(arr, 1, true);
    EXPECT_EQ(seenCount, std::vector<int64_t>{2});
    EXPECT_EQ(o.destroyed, std::vector<int>{0});
    ASSERT_EQ(arr->num, 1);
    EXPECT_EQ(arr->arr[0], o.refs[1]);
    kite::ktArrayFree(arr);
    EXPECT_EQ(o.destroyed, (std::vector<int>{0, 1}));
}

TEST(ktArray, LookupGivesFirstIndexAndFreeReleasesLastFirst) {
    Objects o(3);
    kite::ktArray* arr = kite::ktArrayNew(8);
    kite::ktArrayAppendObject(arr, o.refs[0]);
    kite::ktArrayAppendObject(arr, o.refs[1]);
    kite::ktArrayAppendObject(arr, o.refs[1]);
    kite::ktArrayAppendObject(arr, o.refs[2]);
    // The lookup returns the first of the two matches.
    EXPECT_EQ(kite::ktArrayGetIndexOfObject(arr, o.refs[1]), 1);
    EXPECT_FALSE(kite::ktArrayContainsObject(arr, nullptr));
    // Index 2 is the second copy of object 1. After the creator references are released, free
    // releases from the last slot to the first, giving the order 2, 1, 0.
    kite::ktArrayRemoveObjectAtIndex(arr, 2, true);
    o.releaseCreatorRefs();
    kite::ktArrayFree(arr);
    EXPECT_EQ(o.destroyed, (std::vector<int>{2, 1, 0}));
}
