// kite::VertexStreamBinding and kite::VertexStreams: which vertex buffer feeds
// which attribute location, and how. A kite::DrawPrimitive draws from a set
// of streams.
//
// Ownership: VertexStreams is reference-counted; create() returns it
// autoreleased. It retains every vertex buffer bound to it until the binding
// is replaced or removed, or the streams go. A binding read through
// getStream() stays valid until the streams change.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/Ref.h"

namespace kite {

class GLVertexBuffer;

// One attribute fed from a vertex buffer.
struct VertexStreamBinding {
    GLVertexBuffer* buffer = nullptr;
    bool normalize = false;
    int32_t offset = 0;   // byte offset of the attribute inside a vertex
    int32_t semantic = 0; // attribute location (0-15)
    uint32_t type = 0;    // GL component type (GL_FLOAT, GL_UNSIGNED_BYTE, ...)
    int32_t size = 0;     // component count
};

class VertexStreams : public Ref {
public:
    static VertexStreams* create();
    ~VertexStreams() override;

    // Binds (or replaces) the stream for binding.semantic, retaining the
    // buffer. False, with a log line, for a null buffer or a location outside
    // 0-15.
    bool setStream(const VertexStreamBinding& binding);
    void removeStream(int32_t semantic);
    // The binding of an attribute location, or null.
    const VertexStreamBinding* getStream(int32_t semantic) const;
    size_t getStreamCount() const { return _streams.size(); }
    // Vertices that every stream's buffer holds (the smallest buffer's
    // count); 0 without streams.
    int32_t getVertexCapacity() const;

    // Leaves exactly the bound attribute locations enabled (through the GL
    // state cache, which also unbinds any vertex array object), then, in
    // ascending location order, binds each stream's buffer and sets its
    // attribute pointer (stride = the buffer's bytes per vertex).
    void use() const;

private:
    VertexStreams() = default;
    std::map<int32_t, VertexStreamBinding> _streams;
};

} // namespace kite
