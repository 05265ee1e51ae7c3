/*
 * Implements an owned malloc buffer. copy() is the only deep-copy path, and both copy operations
 * use it. The move operations and fastSet() pass a pointer along without copying. clear() is the
 * only place bytes are freed; the destructor runs it, and so does any step that replaces the held
 * bytes.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

const Data Data::Null;

// The members start empty from their in-class initializers, so the clear() inside copy() frees
// nothing here.
Data::Data(const Data& other) {
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() {
    clear();
}

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
    if (!bytes || size <= 0) {
        clear();
        return;
    }
    // Allocate before freeing, so a copy of (part of) our own bytes works.
    auto* fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!fresh) {
        log("kite::Data: out of memory copying %lld bytes", static_cast<long long>(size));
        clear();
        return;
    }
    std::memcpy(fresh, bytes, static_cast<size_t>(size));
    clear();
    _bytes = fresh;
    _size = size;
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
    KT_ASSERT(size >= 0, "Data::fastSet: negative size");
    // Adopting the pointer already held must not free it, or the buffer would keep a dangling
    // pointer.
    if (bytes != _bytes) std::free(_bytes);
    _bytes = bytes;
    _size = (bytes && size > 0) ? size : 0;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace kite
