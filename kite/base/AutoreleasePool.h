// Autorelease pools: deferred release of objects made by create functions.
//
// kite::PoolManager keeps a stack of pools; in this system it holds exactly
// one pool for the whole run, cleared by the director's main loop after every
// frame. A pool does not retain what it is given: autorelease hands the
// caller's reference to the pool, and clear() releases each entry once.
//
// Lifetimes: the manager owns the pools on its stack and deletes them in
// PoolManager::destroyInstance. A pool made by hand (tests make scoped ones)
// becomes the current pool until it is destroyed, which must happen in the
// reverse order of creation and before the manager goes. getCurrentPool()
// stays valid until that pool is destroyed. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace kite {

class Ref;

class AutoreleasePool {
public:
    // Pushes itself on the pool manager's stack.
    explicit AutoreleasePool(const std::string& name = "");
    // Clears the pool and pops it from the stack.
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // No retain; an object added twice is released twice.
    void addObject(Ref* object);
    // Releases every entry once, first added first. Objects autoreleased while
    // the pool is being cleared are released by this same clearing, once; a
    // destructor it runs may even clear the pool again. Entries being released
    // no longer count as in the pool.
    void clear();
    bool contains(Ref* object) const;
    size_t size() const { return _managedObjectArray.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjectArray;
    std::string _name;
};

class PoolManager {
public:
    // Creates the manager and its first pool, "kite autorelease pool", on first use.
    static PoolManager* getInstance();
    // Deletes every pool (releasing what they hold) and the manager.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    size_t getPoolCount() const { return _releasePoolStack.size(); }

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool);
    // Removes `pool`, which must be the current one.
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace kite
