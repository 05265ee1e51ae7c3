/*
 * Keeps each element once in an insertion-ordered list, and indexes it by list iterator in one of
 * two hash maps; acceptKeyType() picks the map by fixing the key kind. setObject() checks the
 * object and the key kind, then store() appends, retains and re-points the index. Removals erase
 * from both the list and the index before releasing. std::list iterators stay valid when other
 * elements are inserted or erased, which is why the maps can hold them.
 */
#include "base/Dictionary.h"

#include <iterator>  // std::prev
#include <new>

#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

__Dictionary* __Dictionary::create() {
    auto* dict = new (std::nothrow) __Dictionary();
    if (!dict) {
        log("kite::__Dictionary: out of memory");
        return nullptr;
    }
    dict->autorelease();
    return dict;
}

__Dictionary::~__Dictionary() {
    removeAllObjects();
}

Ref* __Dictionary::objectForKey(const std::string& key) const {
    // Checking the key kind first makes a string lookup in an integer dictionary return null
    // without touching the string index.
    if (_keyType != KeyType::STRING || _elements.empty()) return nullptr;
    auto it = _byString.find(key);
    return it == _byString.end() ? nullptr : it->second->getObject();
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
    if (_keyType != KeyType::INT || _elements.empty()) return nullptr;
    auto it = _byInt.find(key);
    return it == _byInt.end() ? nullptr : it->second->getObject();
}

bool __Dictionary::acceptKeyType(KeyType kind, const char* what) {
    // The first accepted key fixes the kind, and removeAllObjects() never resets it, so an emptied
    // dictionary still refuses the other kind.
    if (_keyType == KeyType::UNDEFINED) _keyType = kind;
    if (_keyType == kind) return true;
    log("kite::__Dictionary: refused %s; this dictionary holds %s keys", what,
        _keyType == KeyType::STRING ? "string" : "integer");
    return false;
}

template <typename Index, typename Key>
void __Dictionary::store(Index& index, const Key& key, const std::string& strKey, intptr_t intKey,
                         Ref* object) {
    auto found = index.find(key);
    // Storing the very same object under its key again returns before any retain, so its count
    // stays unchanged.
    if (found != index.end() && found->second->getObject() == object) return;

    // The new element goes in first; the old object is released last so it
    // stays alive until the replacement is in place.
    try {
        _elements.emplace_back(strKey, intKey, object);
    } catch (const std::bad_alloc&) {
        log("kite::__Dictionary: out of memory; the object was not stored");
        return;
    }
    ElementList::iterator added = std::prev(_elements.end());
    object->retain();

    Ref* old = nullptr;
    if (found != index.end()) {
        old = found->second->getObject();
        // Erasing the old list node and re-pointing the index entry moves the key to the end of
        // the order. For example, keys a, b, c with b replaced become a, c, b.
        _elements.erase(found->second);
        found->second = added;
    } else {
        try {
            index.emplace(key, added);
        } catch (const std::bad_alloc&) {
            log("kite::__Dictionary: out of memory; the object was not stored");
            // Undoing the append and the retain leaves count() and the object's reference count as
            // they were before the call.
            _elements.erase(added);
            object->release();
            return;
        }
    }
    if (old) old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    KT_ASSERT(object != nullptr, "__Dictionary::setObject: null object");
    if (!object) return;
    if (!acceptKeyType(KeyType::STRING, "a string key")) return;
    store(_byString, key, key, 0, object);
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    KT_ASSERT(object != nullptr, "__Dictionary::setObject: null object");
    if (!object) return;
    if (!acceptKeyType(KeyType::INT, "an integer key")) return;
    store(_byInt, key, std::string(), key, object);
}

void __Dictionary::removeObjectForKey(const std::string& key) {
    auto it = _byString.find(key);
    if (it == _byString.end()) return;
    Ref* object = it->second->getObject();
    // The object pointer is read before the erase, because erasing destroys the DictElement that
    // holds it.
    _elements.erase(it->second);
    _byString.erase(it);
    object->release();
}

void __Dictionary::removeObjectForKey(intptr_t key) {
    auto it = _byInt.find(key);
    if (it == _byInt.end()) return;
    Ref* object = it->second->getObject();
    _elements.erase(it->second);
    _byInt.erase(it);
    object->release();
}

void __Dictionary::removeAllObjects() {
    // Detach first: a released object's destructor may look at this dictionary.
    ElementList elements;
    elements.swap(_elements);
    _byString.clear();
    _byInt.clear();
    for (const DictElement& element : elements) element.getObject()->release();
}

void __Dictionary::acceptVisitor(DataVisitor& visitor) const {
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const {
    __Dictionary* copy = create();
    if (!copy) return nullptr;
    for (const DictElement& element : _elements) {
        auto* source = dynamic_cast<Clonable*>(element.getObject());
        // Objects that are not Clonable are skipped, so the copy can hold fewer elements than the
        // source.
        if (!source) continue;
        auto* cloned = dynamic_cast<Ref*>(source->clone());
        if (!cloned) continue;
        if (_keyType == KeyType::STRING) {
            copy->setObject(cloned, element.getStrKey());
        } else {
            copy->setObject(cloned, element.getIntKey());
        }
    }
    return copy;
}

} // namespace kite
