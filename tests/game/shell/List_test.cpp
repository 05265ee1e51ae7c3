// The pools' linked list: links after each add and remove (front, back and
// both directions checked against the expected order), values never owned,
// and the guards that stop the program on misuse with the condition's text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/List.h"

namespace {

// An Item holds only an id, so a walk can report the order as plain numbers.
struct Item {
    int id;
};

using ItemList = List<Item*>;

// The ids from front to back, checking every back link on the way.
std::vector<int> walk(const ItemList& list) {
    std::vector<int> ids;
    // prev follows the walk one node behind, so each node's back link is checked against it; the
    // front's back link must be null.
    const ItemList::Node* prev = nullptr;
    for (const ItemList::Node* n = list.front; n != nullptr; n = n->next) {
        EXPECT_EQ(n->prev, prev) << "broken back link at " << n->value->id;
        ids.push_back(n->value->id);
        prev = n;
    }
    // After the loop, prev is the last node, or null for an empty list, so an empty list must also
    // have a null back.
    EXPECT_EQ(list.back, prev) << "back is not the last node";
    return ids;
}

TEST(List, OperationsKeepBothDirectionsLinked) {
    Item items[6] = {{0}, {1}, {2}, {3}, {4}, {5}};
    ItemList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.front, nullptr);
    EXPECT_EQ(list.back, nullptr);

    // Appending to an empty list: the iterator made from a null back.
    ItemList::Iterator first = list.AddAfter(ItemList::Iterator(list.back), &items[0]);
    EXPECT_EQ(first.GetNode(), list.front);
    EXPECT_EQ(first.GetNode(), list.back);
    EXPECT_EQ(walk(list), (std::vector<int>{0}));

    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<int> expected;
    };
    // Keeps the iterator returned for item 3, so a later step can remove that inner node through
    // it.
    ItemList::Iterator inner;
    // The steps share one list and run in order; each expected vector lists ids from front to back
    // after its step. For example, inserting 3 after front->next (item 1) turns 0,1,2 into
    // 0,1,3,2.
    const Step steps[] = {
        {"append at back", [&] { list.AddAfter(ItemList::Iterator(list.back), &items[1]); }, {0, 1}},
        {"append again", [&] { list.PushBack(&items[2]); }, {0, 1, 2}},
        {"insert after an inner node",
         [&] { inner = list.AddAfter(ItemList::Iterator(list.front->next), &items[3]); },
         {0, 1, 3, 2}},
        {"insert after the front", [&] { list.AddAfter(ItemList::Iterator(list.front), &items[4]); }, {0, 4, 1, 3, 2}},
        {"remove an inner node", [&] { EXPECT_EQ(list.Remove(inner)->id, 3); }, {0, 4, 1, 2}},
        {"remove the front", [&] { EXPECT_EQ(list.Remove(ItemList::Iterator(list.front))->id, 0); }, {4, 1, 2}},
        {"remove the back", [&] { EXPECT_EQ(list.RemoveBack()->id, 2); }, {4, 1}},
        {"remove the back again", [&] { EXPECT_EQ(list.RemoveBack()->id, 1); }, {4}},
        {"remove the only node", [&] { EXPECT_EQ(list.RemoveBack()->id, 4); }, {}},
        {"append after emptying", [&] { list.PushBack(&items[5]); }, {5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(walk(list), step.expected);
    }
    // After appending to the emptied list, the single node has neither link set.
    const ItemList::Node* only = list.front;
    EXPECT_EQ(only->next, nullptr);
    EXPECT_EQ(only->prev, nullptr);
}

// Removing the front must clear the new front's back link, which still pointed to the freed node.
TEST(List, RemovingTheFrontClearsTheSuccessorsBackLink) {
    Item a{1}, b{2};
    ItemList list;
    list.PushBack(&a);
    list.PushBack(&b);
    list.Remove(ItemList::Iterator(list.front));
    ASSERT_NE(list.front, nullptr);
    EXPECT_EQ(list.front->value, &b);
    EXPECT_EQ(list.front->prev, nullptr);
    EXPECT_EQ(list.front, list.back);
}

// Duplicates are allowed, and Find scans from the front. The first a is the second node and the
// first b is the front, while an absent value gives a null-node iterator.
TEST(List, TheSameObjectMayBeAddedTwiceAndFindStopsAtTheFirst) {
    Item a{1}, b{2};
    ItemList list;
    list.PushBack(&b);
    ItemList::Iterator firstA = list.PushBack(&a);
    list.PushBack(&b);
    list.PushBack(&a);
    EXPECT_EQ(list.Find(&a).GetNode(), firstA.GetNode());
    EXPECT_EQ(list.Find(&b).GetNode(), list.front);
    Item stranger{9};
    EXPECT_EQ(list.Find(&stranger).GetNode(), nullptr);
    EXPECT_EQ(walk(list), (std::vector<int>{2, 1, 2, 1}));
}

// The list frees its nodes and nothing else: the values' objects are left as
// they were (the sanitizer build reports a freed value or a leaked node).
TEST(List, DestroyingTheListFreesNodesButNotValues) {
    // The values are kept outside the list's scope, so they can be read after the list is
    // destroyed.
    std::vector<Item*> owned;
    {
        ItemList list;
        for (int i = 0; i < 5; ++i) {
            owned.push_back(new Item{i});
            list.PushBack(owned.back());
        }
    }
    // The ids are still readable after the list's destructor has run, so the values were not
    // deleted.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(owned[i]->id, i);
    for (Item* item : owned) delete item;
}

using ListDeathTest = ::testing::Test;

// Each expected message is a regular expression, so the parentheses in the condition's text are
// escaped.
TEST_F(ListDeathTest, MisuseStopsWithTheFailedCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Item a{1};
    // AddAfter with a null iterator on a non-empty list fails the empty-list assertion.
    EXPECT_DEATH(
        {
            ItemList list;
            list.PushBack(&a);
            list.AddAfter(ItemList::Iterator(), &a);
        },
        "List::AddAfter: assertion failed: \\(0 == this->front\\) && \\(0 == this->back\\)");
    EXPECT_DEATH(
        {
            ItemList list;
            list.Remove(ItemList::Iterator());
        },
        "List::Remove: assertion failed: iter.GetNode\\(\\)");
    EXPECT_DEATH(
        {
            ItemList list;
            list.RemoveBack();
        },
        "List::RemoveBack: assertion failed: 0 != this->back");
    // The front node still links to its successor, so deleting it fails the check on next.
    EXPECT_DEATH(
        {
            ItemList list;
            list.PushBack(&a);
            list.PushBack(&a);
            ItemList::Node* linked = list.front;
            delete linked;
        },
        "List::Node::~Node: assertion failed: 0 == this->next");
    // Cutting the forward link leaves the back node's prev set, so its destructor fails the check
    // on prev.
    EXPECT_DEATH(
        {
            ItemList list;
            list.PushBack(&a);
            list.PushBack(&a);
            ItemList::Node* last = list.back;
            last->prev->next = nullptr;  // only the back link remains
            delete last;
        },
        "List::Node::~Node: assertion failed: 0 == this->prev");
}

} // namespace
