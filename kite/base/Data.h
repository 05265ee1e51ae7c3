// kite::Data: an owned byte buffer in which whole files, font files and
// rendered pixels travel.
//
// Ownership: the bytes come from the C allocator (malloc) and belong to the
// buffer, which frees them when it is destroyed, cleared, assigned over or
// given other bytes. Copying is deep; moving hands the bytes over and leaves
// the source empty. getBytes() stays valid until the buffer next changes.
#pragma once

#include <cstdint>

namespace kite {

class Data {
public:
    // An empty buffer that exists for the whole run.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

    // Replaces the content with a copy of `size` bytes (may point into this
    // buffer). A size of 0 or below, or null bytes, leaves the buffer empty;
    // when memory runs out the buffer is left empty and a line is logged.
    void copy(const unsigned char* bytes, int64_t size);
    // Adopts `bytes` (from malloc) without copying; the buffer frees them
    // later. Bytes held before are freed first.
    void fastSet(unsigned char* bytes, int64_t size);
    // Frees the bytes; the buffer becomes empty.
    void clear();
    // True when there are no bytes or the size is 0.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

} // namespace kite
