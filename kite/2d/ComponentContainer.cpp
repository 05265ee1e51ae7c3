#include "2d/ComponentContainer.h"

#include <new>
#include <vector>

#include "2d/Component.h"
#include "2d/Node.h"  // the owner is retained during a visit and unscheduled by removeAll
#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {}

ComponentContainer::~ComponentContainer() {
    if (!_components) return;
    // No hooks here, but no component is left pointing at an owner that may
    // be about to die.
    for (auto& entry : *_components) {
        if (entry.second->getOwner() == _owner) entry.second->setOwner(nullptr);
    }
    KT_SAFE_DELETE(_components);
}

Component* ComponentContainer::get(const std::string& name) const {
    return _components ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component) {
    KT_ASSERT(component != nullptr, "ComponentContainer::add: component must not be null");
    if (!component) return false;

    if (!_components) {
        _components = new (std::nothrow) Map<std::string, Component*>();
        if (!_components) {
            log("ComponentContainer: out of memory adding component \"%s\"", component->getName().c_str());
            return false;
        }
    }
    if (_components->at(component->getName()) != nullptr) {
        return false;
    }

    try {
        _components->insert(component->getName(), component);
    } catch (const std::bad_alloc&) {
        component->release();  // insert retained before it failed to store
        log("ComponentContainer: out of memory adding component \"%s\"", component->getName().c_str());
        return false;
    }
    component->setOwner(_owner);
    component->onAdd();
    component->onEnter();
    return true;
}

void ComponentContainer::detach(Component* component) {
    component->onExit();
    component->onRemove();
    component->setOwner(nullptr);
}

bool ComponentContainer::remove(const std::string& name) {
    if (!_components) return false;
    auto found = _components->find(name);
    if (found == _components->end()) return false;

    // Out of the map before the hooks run, so a hook that changes this
    // container cannot invalidate what is being removed.
    Component* component = found->second;
    component->retain();
    _components->erase(found);
    detach(component);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    if (!_components || !component) return false;
    for (auto it = _components->begin(); it != _components->end(); ++it) {
        if (it->second == component) {
            component->retain();
            _components->erase(it);
            detach(component);
            component->release();
            return true;
        }
    }
    return false;
}

void ComponentContainer::removeAll() {
    if (_components) {
        // The container is empty from the first hook on; components a hook
        // adds meanwhile stay attached.
        Map<std::string, Component*>* components = _components;
        _components = nullptr;
        for (auto& entry : *components) {
            detach(entry.second);
        }
        delete components;
    }
    if (_owner) {
        _owner->unscheduleUpdate();
    }
}

void ComponentContainer::visit(float dt) {
    if (!_components) return;

    // Walk a retained snapshot: an update may add or remove components.
    std::vector<Component*> snapshot;
    try {
        snapshot.reserve(static_cast<size_t>(_components->size()));
    } catch (const std::bad_alloc&) {
        log("ComponentContainer: out of memory updating components");
        return;
    }
    for (auto& entry : *_components) {
        entry.second->retain();
        snapshot.push_back(entry.second);
    }

    Node* owner = _owner;
    if (owner) owner->retain();
    for (Component* component : snapshot) {
        // Skip one removed by an earlier update of this visit. The container
        // itself may have gone with the owner only if the owner was not
        // retained, which it is here.
        if (_components && _components->at(component->getName()) == component) {
            component->update(dt);
        }
    }
    for (Component* component : snapshot) component->release();
    if (owner) owner->release();
}

bool ComponentContainer::isEmpty() const {
    return !_components || _components->empty();
}

} // namespace kite
