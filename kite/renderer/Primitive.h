// kite::DrawPrimitive: one GL draw of a range of vertices (or indices) from
// vertex streams, drawn by a kite::PrimitiveCommand.
//
// Ownership: create() returns an autoreleased primitive that retains its
// vertex streams and index buffer (either may be null) for its lifetime.
//
// Main thread only, GL context current.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace kite {

class GLIndexBuffer;
class VertexStreams;

class DrawPrimitive : public Ref {
public:
    // `primitiveType` is a GL primitive enum (GL_TRIANGLES, GL_LINES, ...).
    // Null only when memory runs out (logged).
    static DrawPrimitive* create(VertexStreams* streams, GLIndexBuffer* indices, uint32_t primitiveType);
    ~DrawPrimitive() override;

    // Without streams: nothing. A negative range, or one past the index
    // buffer (with indices) or past the smallest vertex buffer of the streams
    // (without), draws nothing and is logged. Otherwise uses the streams,
    // then draws `count` elements from `start`: indexed (glDrawElements at
    // byte offset start x index size) with an index buffer, glDrawArrays
    // without, and unbinds both buffer targets afterwards. True when the
    // draw call was made.
    bool draw() const;

    void setStart(int32_t start) { _start = start; }
    int32_t getStart() const { return _start; }
    void setCount(int32_t count) { _count = count; }
    int32_t getCount() const { return _count; }
    uint32_t getPrimitiveType() const { return _primitiveType; }
    VertexStreams* getVertexStreams() const { return _vertexStreams; }
    GLIndexBuffer* getIndices() const { return _indices; }

private:
    DrawPrimitive() = default;

    VertexStreams* _vertexStreams = nullptr;
    GLIndexBuffer* _indices = nullptr;
    int32_t _start = 0;
    int32_t _count = 0;
    uint32_t _primitiveType = 0;
};

} // namespace kite
