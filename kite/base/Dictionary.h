// kite::__Dictionary: a reference-counted map from a key to a kite::Ref
// object, kept in insertion order. One dictionary holds either string keys
// or integer keys; the first insertion fixes which, and keys of the other
// kind are refused (with a log line) from then on.
//
// Ownership: the dictionary retains every object it stores and releases it
// when the element is replaced or removed and when the dictionary is
// destroyed. create() returns an autoreleased dictionary; clone() returns an
// autoreleased dictionary that retains the (autoreleased) clones it stores.
// DictElement pointers and references returned by getElements() stay valid
// until that element is removed or replaced. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace kite {

class __Dictionary;

// One stored object and its key.
class DictElement {
public:
    DictElement(const std::string& strKey, intptr_t intKey, Ref* object)
        : _strKey(strKey), _intKey(intKey), _object(object) {}

    // Empty for integer keys.
    const std::string& getStrKey() const { return _strKey; }
    // 0 for string keys.
    intptr_t getIntKey() const { return _intKey; }
    Ref* getObject() const { return _object; }

private:
    std::string _strKey;
    intptr_t _intKey;
    Ref* _object;  // retained by the dictionary
};

// Receives a dictionary through __Dictionary::acceptVisitor.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __Dictionary* dict) = 0;
};

class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyType : int32_t { UNDEFINED = 0, STRING = 1, INT = 2 };

    // A new autoreleased empty dictionary, or null when memory runs out.
    static __Dictionary* create();

    __Dictionary() = default;
    // Releases every object.
    ~__Dictionary() override;

    // The object stored under the key, or null (also for a key of the other
    // kind, or a dictionary never written).
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;

    // Stores `object` (retained) under the key. Storing the object already
    // held there changes nothing; another object replaces the old one (which
    // is released once) and the element moves to the end of the order.
    // A key of the kind the dictionary does not hold is refused and logged.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);

    // Releases the object under the key; nothing when there is none.
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Releases every object, first inserted first. The key kind stays.
    void removeAllObjects();

    size_t count() const { return _elements.size(); }
    KeyType getKeyType() const { return _keyType; }
    // The elements in insertion order.
    const std::list<DictElement>& getElements() const { return _elements; }

    void acceptVisitor(DataVisitor& visitor) const;
    // A new autoreleased dictionary holding, under the same keys and in the
    // same order, clones of the objects that implement Clonable (and whose
    // clone is a Ref); other objects are left out.
    __Dictionary* clone() const override;

private:
    using ElementList = std::list<DictElement>;

    // True when the dictionary accepts keys of `kind` (fixing it if unset).
    bool acceptKeyType(KeyType kind, const char* what);
    template <typename Index, typename Key>
    void store(Index& index, const Key& key, const std::string& strKey, intptr_t intKey, Ref* object);

    ElementList _elements;
    std::unordered_map<std::string, ElementList::iterator> _byString;
    std::unordered_map<intptr_t, ElementList::iterator> _byInt;
    KeyType _keyType = KeyType::UNDEFINED;
};

} // namespace kite
