// List<T>: the game's doubly linked list of non-owning element pointers, used
// by the object pools (an active list and a free list per kind).
//
// Each element sits in a node of its own, allocated when it is added and
// freed when it is removed, so an object can be in any number of lists and
// needs no link fields. The list owns its nodes, never the objects the values
// point to: removing a node or destroying the list touches no element.
//
// There is no count and no lookup: callers walk from `front` along `next`
// (to find an object, stop at the first node whose value equals it).
// Misuse (an empty iterator on a non-empty list, removing nothing, removing
// from an empty list, destroying a node still linked) stops the program with
// the failed condition's text. Main thread only; no locking.
#pragma once

#include "shell/GameCheck.h"

template <typename T>
class List {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        T value;

        explicit Node(const T& v) : value(v) {}
        // Only an unlinked node may be destroyed.
        ~Node() {
            GAME_CHECK(0 == this->next, "List::Node::~Node");
            GAME_CHECK(0 == this->prev, "List::Node::~Node");
        }
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
    };

    // A position in a list: one node, or none (empty).
    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(Node* node) : m_node(node) {}
        Node* GetNode() const { return m_node; }

    private:
        Node* m_node = nullptr;
    };

    Node* front = nullptr;
    Node* back = nullptr;

    List() = default;
    // Frees every node; the elements are not touched.
    ~List() {
        while (this->back != nullptr) RemoveBack();
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Links a new node holding `value` right after the iterator's node and
    // returns an iterator to it. An empty iterator is only valid on an empty
    // list, whose only node the new one becomes; so appending is
    // AddAfter(Iterator(back), value) whether or not the list is empty.
    Iterator AddAfter(Iterator iter, const T& value) {
        Node* r = iter.GetNode();
        if (r == nullptr) {
            GAME_CHECK((0 == this->front) && (0 == this->back), "List::AddAfter");
            Node* q = new Node(value);
            this->front = this->back = q;
            return Iterator(q);
        }
        Node* q = new Node(value);
        if (r == this->back) this->back = q;
        if (r->next != nullptr) r->next->prev = q;
        q->next = r->next;
        r->next = q;
        q->prev = r;
        return Iterator(q);
    }

    // Appends at the back; returns an iterator to the new node.
    Iterator PushBack(const T& value) { return AddAfter(Iterator(this->back), value); }

    // Unlinks and frees the iterator's node (which must belong to this list)
    // and returns its value.
    T Remove(Iterator iter) {
        GAME_CHECK(iter.GetNode(), "List::Remove");
        Node* b = iter.GetNode();
        if (b->prev != nullptr) b->prev->next = b->next;
        if (b->next != nullptr) b->next->prev = b->prev;
        if (b == this->front) this->front = b->next;
        if (b == this->back) this->back = b->prev;
        b->next = nullptr;
        b->prev = nullptr;
        T value = b->value;
        delete b;
        return value;
    }

    // Removes the back node; the list must not be empty.
    T RemoveBack() {
        GAME_CHECK(0 != this->back, "List::RemoveBack");
        return Remove(Iterator(this->back));
    }

    bool IsEmpty() const { return this->front == nullptr; }

    // The first node holding `value`, walking from the front; empty when none.
    Iterator Find(const T& value) const {
        for (Node* n = this->front; n != nullptr; n = n->next) {
            if (n->value == value) return Iterator(n);
        }
        return Iterator();
    }
};
