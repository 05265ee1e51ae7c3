// kite::Map<K, V>: an unordered map from keys to reference-counted pointers
// that owns one reference to each value.
//
// Ownership: insert retains the value (a value already stored under the key is
// released and replaced); erase, clear and destruction release, each only
// once the map no longer holds the value. Copying a Map retains every value of
// the copy; moving hands the references over. A pointer taken from the map
// stays valid only while someone (usually the map) retains the value;
// iterators follow std::unordered_map's rules.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace kite {

template <class K, class V>
class Map {
public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    static_assert(std::is_convertible<V, Ref*>::value, "kite::Map values are pointers to kite::Ref subclasses");

    Map() = default;
    explicit Map(long capacity) { _data.reserve(static_cast<size_t>(capacity)); }
    Map(const Map& other) : _data(other._data) { addRefForAllObjects(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}
    ~Map() { clear(); }

    Map& operator=(const Map& other) {
        if (this != &other) {
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            // The old values are released once the new ones are in place.
            Map old(std::move(*this));
            _data = std::move(other._data);
        }
        return *this;
    }

    void reserve(long capacity) { _data.reserve(static_cast<size_t>(capacity)); }
    long bucketCount() const { return static_cast<long>(_data.bucket_count()); }
    long size() const { return static_cast<long>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& kv : _data) result.push_back(kv.first);
        return result;
    }
    // Keys whose value is the given object.
    std::vector<K> keys(V object) const {
        std::vector<K> result;
        for (const auto& kv : _data) {
            if (kv.second == object) result.push_back(kv.first);
        }
        return result;
    }

    // The value under key, or null.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    // Retains the value; releases a value previously stored under key.
    void insert(const K& key, V object) {
        KT_ASSERT(object != nullptr, "Map cannot hold null");
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            V old = it->second;
            it->second = object;
            old->release();
        } else {
            _data.emplace(key, object);
        }
    }

    iterator erase(const_iterator position) {
        KT_ASSERT(position != _data.cend(), "invalid iterator in Map::erase");
        V obj = position->second;
        iterator next = _data.erase(position);
        obj->release();
        return next;
    }
    // Releases and removes the value under key; returns how many were removed.
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        V obj = it->second;
        _data.erase(it);
        obj->release();
        return 1;
    }
    void erase(const std::vector<K>& keys) {
        for (const K& key : keys) erase(key);
    }
    void clear() {
        RefMap old;
        old.swap(_data);
        for (auto& kv : old) kv.second->release();
    }

    V getRandomObject() const {
        if (_data.empty()) return nullptr;
        auto it = _data.begin();
        std::advance(it, static_cast<long>(static_cast<size_t>(std::rand()) % _data.size()));
        return it->second;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

private:
    void addRefForAllObjects() {
        for (auto& kv : _data) kv.second->retain();
    }

    RefMap _data;
};

} // namespace kite
