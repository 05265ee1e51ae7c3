// kite::ComponentContainer: a node's components by name. The node creates its
// container on the first addComponent, owns it and deletes it when it dies;
// Node::update visits it.
//
// Ownership: the container retains each component it holds and points the
// component's owner link at its own owner node. The owner node is not
// retained, except for the length of a visit, so that a component's update may
// remove the owner from the tree safely. Destroying the container releases
// what it still holds, without the detach hooks but with the owner links
// cleared.
#pragma once

#include <string>

#include "base/Map.h"

namespace kite {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    virtual ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The component under the name, or null.
    virtual Component* get(const std::string& name) const;
    // Attaches the component under its name: owner set, retained, onAdd,
    // onEnter. False (and nothing changes) when the name is taken or the
    // component is null.
    virtual bool add(Component* component);
    // Detaches the component under the name: onExit, onRemove, owner cleared,
    // released. False when there is none.
    virtual bool remove(const std::string& name);
    // Detaches that very component. False when the container does not hold it.
    virtual bool remove(Component* component);
    // Detaches every component, then unschedules the owner's per-frame update
    // (components only run with it, and the owner no longer needs it for them).
    virtual void removeAll();
    // Calls update(dt) on every component held when the visit starts and still
    // held when its turn comes.
    virtual void visit(float dt);

    bool isEmpty() const;
    Node* getOwner() const { return _owner; }

private:
    // Runs the detach hooks of a component already taken out of the map.
    static void detach(Component* component);

    Map<std::string, Component*>* _components = nullptr;  // owned; created by the first add
    Node* _owner;  // not retained
};

} // namespace kite
