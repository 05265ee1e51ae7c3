/*
 * Keeps the process-wide factory behind a lazily created pointer, registers a copy of every
 * TypeInfo built with a name and a function, and creates objects by looking that name up.
 */
#include "base/ObjectFactory.h"

#include <new>

#include "base/Log.h"

namespace kite {

namespace {
// Plain pointer, constant-initialised: registrations made by static objects
// of other files during start-up find it ready.
ObjectFactory* s_factory = nullptr;
} // namespace

// When the factory cannot be made, the registration is skipped, and this TypeInfo still holds the
// name and function.
ObjectFactory::TypeInfo::TypeInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
    if (ObjectFactory* factory = ObjectFactory::getInstance()) factory->registerType(*this);
}

ObjectFactory::TypeInfo::TypeInfo(const std::string& type, InstanceFunc func)
    : _class(type), _func(std::move(func)) {
    if (ObjectFactory* factory = ObjectFactory::getInstance()) factory->registerType(*this);
}

ObjectFactory* ObjectFactory::getInstance() {
    if (!s_factory) {
        // With nothrow a failure leaves s_factory null, so the next call tries again.
        s_factory = new (std::nothrow) ObjectFactory();
        if (!s_factory) log("kite::ObjectFactory: out of memory");
    }
    return s_factory;
}

void ObjectFactory::destroyInstance() {
    delete s_factory;
    s_factory = nullptr;
}

ObjectFactory::~ObjectFactory() = default;

void ObjectFactory::registerType(const TypeInfo& t) {
    // try_emplace copies t only when the name is absent; a bad_alloc from that copy or its node is
    // logged and the type stays unregistered.
    try {
        // Leaves an existing entry of the same name as it is.
        _typeMap.try_emplace(t._class, t);
    } catch (const std::bad_alloc&) {
        log("kite::ObjectFactory: out of memory registering \"%s\"", t._class.c_str());
    }
}

bool ObjectFactory::isRegistered(const std::string& type) const {
    return _typeMap.count(type) != 0;
}

Ref* ObjectFactory::createObject(const std::string& type) const {
    auto it = _typeMap.find(type);
    if (it == _typeMap.end()) return nullptr;
    const TypeInfo& info = it->second;
    // A plain function pointer is tried before the std::function; an entry with neither yields
    // null.
    if (info._fun) return info._fun();
    if (info._func) return info._func();
    return nullptr;
}

} // namespace kite
