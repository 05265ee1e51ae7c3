// kite::Component: the base of objects attached to a node by name and updated
// with it. A node keeps its components in a kite::ComponentContainer
// (Node::addComponent and friends); the container tells a component when it
// is attached and detached and updates it each time the owner's update runs
// (only while the owner's per-frame update is scheduled).
//
// Ownership: the container retains its components; a component does not
// retain its owner, which is set while the component is attached and null
// otherwise.
#pragma once

#include <string>

#include "base/Ref.h"

namespace kite {

class Node;

class Component : public Ref {
public:
    // An autoreleased component without a name; null when memory runs out.
    static Component* create();

    Component() = default;
    ~Component() override = default;

    // Returns true; subclasses do their set-up here.
    virtual bool init();

    // Attaching: onAdd, then onEnter, both with the owner already set.
    virtual void onAdd() {}
    virtual void onEnter() {}
    // Detaching: onExit, then onRemove, both with the owner still set.
    virtual void onExit() {}
    virtual void onRemove() {}
    // Called each time the owner's update runs, with its delta time.
    virtual void update(float dt) { (void)dt; }

    const std::string& getName() const { return _name; }
    // The name under which a container files the component; change it only
    // while the component is detached.
    void setName(const std::string& name) { _name = name; }

    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Node* _owner = nullptr;  // not retained
    std::string _name;
};

} // namespace kite
