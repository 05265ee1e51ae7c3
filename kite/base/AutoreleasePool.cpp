#include "base/AutoreleasePool.h"

#include "base/Ref.h"

namespace kite {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    // Reserved up front so autoreleasing is an append without allocation.
    _managedObjectArray.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjectArray.push_back(object);
}

void AutoreleasePool::clear() {
    // Index-based walk: a destructor run by a release may autorelease more
    // objects, which appends (and may reallocate) while we iterate.
    for (size_t i = 0; i < _managedObjectArray.size(); ++i) {
        _managedObjectArray[i]->release();
    }
    _managedObjectArray.clear();
}

bool AutoreleasePool::contains(Ref* object) const {
    for (const Ref* obj : _managedObjectArray) {
        if (obj == object) return true;
    }
    return false;
}

namespace {
PoolManager* g_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance() {
    if (!g_poolManager) {
        // Store the manager before making the first pool: the pool's
        // constructor asks for the manager to push itself.
        g_poolManager = new PoolManager();
        new AutoreleasePool("kite autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance() {
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager() {
    _releasePoolStack.reserve(10);
}

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) {
        // The pool's destructor clears it and pops it.
        delete _releasePoolStack.back();
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    return _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack) {
        if (pool->contains(object)) return true;
    }
    return false;
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop() {
    _releasePoolStack.pop_back();
}

} // namespace kite
