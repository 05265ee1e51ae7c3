// kite::ObjectFactory: a process-wide registry from class name to a function
// that creates an object of that class. Classes register themselves through a
// static ObjectFactory::TypeInfo object, which may run before main.
//
// Ownership: the factory owns its copies of the registrations. createObject
// returns whatever the registered function returns (create functions hand out
// autoreleased objects); the factory keeps no reference. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace kite {

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeInfo {
        TypeInfo() = default;
        // Both register a copy of themselves with the factory (the first
        // registration of a name wins).
        TypeInfo(const std::string& type, Instance ins);
        TypeInfo(const std::string& type, InstanceFunc func);
        // Copies do not register.
        TypeInfo(const TypeInfo& other) = default;
        TypeInfo& operator=(const TypeInfo& other) = default;
        ~TypeInfo() = default;

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // Made with an empty registry on first use; the pointer stays valid
    // until destroyInstance.
    static ObjectFactory* getInstance();
    // Deletes the factory and its registrations; the next getInstance makes a
    // new, empty one.
    static void destroyInstance();

    // Stores a copy under its class name unless that name is already
    // registered; the existing entry then wins and `t` is dropped.
    void registerType(const TypeInfo& t);
    bool isRegistered(const std::string& type) const;
    // A new object of the named class, or null when the name is unknown or
    // the entry has no create function.
    Ref* createObject(const std::string& type) const;

    virtual ~ObjectFactory();

private:
    ObjectFactory() = default;
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    std::unordered_map<std::string, TypeInfo> _typeMap;
};

} // namespace kite
