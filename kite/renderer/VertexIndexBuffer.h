// kite::GLVertexBuffer and kite::GLIndexBuffer: GL buffer objects holding
// vertices and indices for kite::DrawPrimitive (drawn by primitive
// commands). Each owns its GL buffer name, made by create() and deleted by
// the destructor, so a buffer must go while its GL context is current.
//
// Ownership: create() returns an autoreleased buffer (null, with a log line,
// when the arguments are unusable or memory runs out); whoever keeps it
// retains it (kite::VertexStreams retains the vertex buffers bound to it,
// kite::DrawPrimitive its index buffer).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace kite {

class GLVertexBuffer : public Ref {
public:
    // A buffer with room for vertexCount vertices of sizePerVertex bytes
    // (contents undefined). Both must be above 0.
    static GLVertexBuffer* create(int32_t sizePerVertex, int32_t vertexCount);

    ~GLVertexBuffer() override;

    // Copies `count` vertices into the buffer starting at vertex `begin`.
    // False, with a log line and nothing sent, when that range does not fit.
    bool updateVertices(const void* vertices, int32_t count, int32_t begin);

    uint32_t getVBO() const { return _vbo; }
    // Bytes from one vertex to the next (the attribute stride).
    int32_t getSizePerVertex() const { return _sizePerVertex; }
    int32_t getVertexNumber() const { return _vertexNumber; }

private:
    GLVertexBuffer() = default;
    bool init(int32_t sizePerVertex, int32_t vertexCount);

    uint32_t _vbo = 0;
    int32_t _sizePerVertex = 0;
    int32_t _vertexNumber = 0;
};

class GLIndexBuffer : public Ref {
public:
    enum class IndexType : int32_t {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // A buffer with room for indexCount indices of the type (above 0).
    static GLIndexBuffer* create(IndexType type, int32_t indexCount);

    ~GLIndexBuffer() override;

    // Copies `count` indices into the buffer starting at index `begin`.
    // False, with a log line and nothing sent, when that range does not fit.
    bool updateIndices(const void* indices, int32_t count, int32_t begin);

    uint32_t getVBO() const { return _vbo; }
    IndexType getType() const { return _type; }
    // 4 for 32-bit indices, else 2.
    int32_t getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    int32_t getIndexNumber() const { return _indexNumber; }

private:
    GLIndexBuffer() = default;
    bool init(IndexType type, int32_t indexCount);

    uint32_t _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int32_t _indexNumber = 0;
};

} // namespace kite
