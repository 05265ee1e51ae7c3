#include "base/AutoreleasePool.h"

#include "base/Macros.h"
#include "base/Ref.h"

namespace kite {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    // Reserved up front so autoreleasing is an append without allocation.
    _managedObjectArray.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjectArray.push_back(object);
}

void AutoreleasePool::clear() {
    // Each round takes the entries out of the pool before releasing them: a
    // destructor run by a release may autorelease more objects (released by
    // the next round) or even clear this pool again, and no entry is ever
    // released twice.
    std::vector<Ref*> releasing;
    while (!_managedObjectArray.empty()) {
        releasing.swap(_managedObjectArray);
        for (Ref* object : releasing) object->release();
        releasing.clear();
    }
    // Keep the larger storage, so autoreleasing stays an append without
    // allocation frame after frame.
    if (releasing.capacity() > _managedObjectArray.capacity()) releasing.swap(_managedObjectArray);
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

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop(AutoreleasePool* pool) {
    KT_ASSERT(!_releasePoolStack.empty() && _releasePoolStack.back() == pool,
              "autorelease pools must be destroyed in the reverse order of their creation");
    KT_UNUSED_PARAM(pool);
    _releasePoolStack.pop_back();
}

} // namespace kite
