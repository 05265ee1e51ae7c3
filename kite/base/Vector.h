// kite::Vector<T>: a std::vector of reference-counted pointers that owns one
// reference to each element.
//
// Ownership: every insertion retains the element; every removal (erase,
// popBack, clear, replace, destruction) releases it, once the vector no longer
// holds it (so a destructor run by that release may use the vector). Copying a
// Vector retains every element of the copy; moving hands the references over.
// Pointers taken from the vector stay valid only while someone (usually the
// vector) retains the element; iterators follow std::vector's rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace kite {

template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    static_assert(std::is_convertible<T, Ref*>::value, "kite::Vector holds pointers to kite::Ref subclasses");

    Vector() = default;
    explicit Vector(long capacity) { reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        for (T obj : list) pushBack(obj);
    }
    ~Vector() { clear(); }

    Vector(const Vector& other) : _data(other._data) { addRefForAllObjects(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            // The old elements are released once the new ones are in place.
            Vector old(std::move(*this));
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    // Grows the capacity; elements are untouched.
    void reserve(long n) { _data.reserve(static_cast<size_t>(n)); }
    long capacity() const { return static_cast<long>(_data.capacity()); }
    long size() const { return static_cast<long>(_data.size()); }
    bool empty() const { return _data.empty(); }
    long max_size() const { return static_cast<long>(_data.max_size()); }

    // Index of the first occurrence, or -1.
    long getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }

    T at(long index) const {
        KT_ASSERT(index >= 0 && index < size(), "index out of range in Vector::at");
        return _data[static_cast<size_t>(index)];
    }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    // A uniformly chosen element, or null when empty. Uses rand().
    T getRandomObject() const {
        if (_data.empty()) return nullptr;
        return _data[static_cast<size_t>(std::rand()) % _data.size()];
    }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
    bool equals(const Vector& other) const { return _data == other._data; }

    // Appends and retains.
    void pushBack(T object) {
        KT_ASSERT(object != nullptr, "Vector cannot hold null");
        _data.push_back(object);
        object->retain();
    }
    // Appends and retains every element of other; other may be this vector.
    void pushBack(const Vector& other) {
        // By index over the count taken up front: appending to this vector
        // (when other is this) moves its storage.
        const size_t count = other._data.size();
        _data.reserve(_data.size() + count);
        for (size_t i = 0; i < count; ++i) pushBack(other._data[i]);
    }
    // Inserts before index and retains.
    void insert(long index, T object) {
        KT_ASSERT(index >= 0 && index <= size(), "index out of range in Vector::insert");
        KT_ASSERT(object != nullptr, "Vector cannot hold null");
        _data.insert(_data.begin() + index, object);
        object->retain();
    }

    // Releases and removes the last element.
    void popBack() {
        KT_ASSERT(!_data.empty(), "popBack on an empty Vector");
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Releases and removes the first occurrence (or every one).
    void eraseObject(T object, bool removeAll = false) {
        KT_ASSERT(object != nullptr, "Vector cannot hold null");
        if (removeAll) {
            // Take every occurrence out first and release afterwards: the last
            // release may run a destructor that changes this vector.
            auto kept = std::remove(_data.begin(), _data.end(), object);
            const auto removed = static_cast<size_t>(_data.end() - kept);
            _data.erase(kept, _data.end());
            for (size_t i = 0; i < removed; ++i) object->release();
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }
    // Both forms return the position after the removed elements, worked out
    // after the releases (a destructor they run may have changed the vector).
    iterator erase(iterator position) {
        KT_ASSERT(position >= _data.begin() && position < _data.end(), "invalid iterator in Vector::erase");
        const size_t index = static_cast<size_t>(position - _data.begin());
        T obj = *position;
        _data.erase(position);
        obj->release();
        return _data.begin() + static_cast<std::ptrdiff_t>(std::min(index, _data.size()));
    }
    iterator erase(iterator first, iterator last) {
        const size_t index = static_cast<size_t>(first - _data.begin());
        std::vector<T> removed(first, last);
        _data.erase(first, last);
        for (T obj : removed) obj->release();
        return _data.begin() + static_cast<std::ptrdiff_t>(std::min(index, _data.size()));
    }
    // Releases the element at index and moves the later ones down by one.
    iterator erase(long index) {
        KT_ASSERT(index >= 0 && index < size(), "index out of range in Vector::erase");
        return erase(_data.begin() + index);
    }
    // Releases every element once and empties the vector.
    void clear() {
        std::vector<T> old;
        old.swap(_data);
        for (T obj : old) obj->release();
    }

    void swap(T a, T b) {
        long ia = getIndex(a), ib = getIndex(b);
        KT_ASSERT(ia >= 0 && ib >= 0, "Vector::swap of objects not in the vector");
        std::swap(_data[static_cast<size_t>(ia)], _data[static_cast<size_t>(ib)]);
    }
    void swap(long a, long b) {
        KT_ASSERT(a >= 0 && a < size() && b >= 0 && b < size(), "index out of range in Vector::swap");
        std::swap(_data[static_cast<size_t>(a)], _data[static_cast<size_t>(b)]);
    }
    void swap(Vector& other) noexcept { _data.swap(other._data); }
    // Replaces the element at index, retaining the new one and releasing the old.
    void replace(long index, T object) {
        KT_ASSERT(index >= 0 && index < size(), "index out of range in Vector::replace");
        KT_ASSERT(object != nullptr, "Vector cannot hold null");
        object->retain();
        T old = _data[static_cast<size_t>(index)];
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Direct access for algorithms that sort in place (e.g. child ordering).
    std::vector<T>& data() { return _data; }
    const std::vector<T>& data() const { return _data; }

private:
    void addRefForAllObjects() {
        for (T obj : _data) obj->retain();
    }

    std::vector<T> _data;
};

} // namespace kite
