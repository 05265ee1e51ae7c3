// GLVertexBuffer and GLIndexBuffer: GL buffer objects for primitives.
#include "renderer/VertexIndexBuffer.h"

#include <limits>
#include <new>

#include "base/Log.h"
#include "platform/GL.h"

namespace kite {

namespace {

// True when [begin, begin + count) lies inside [0, capacity).
bool rangeFits(int32_t count, int32_t begin, int32_t capacity) {
    // Written as count <= capacity - begin so begin + count cannot overflow. With capacity 100 and
    // begin 90, a count of 10 fits and 11 does not. Both begin == capacity and count 0 are
    // accepted.
    return count >= 0 && begin >= 0 && begin <= capacity && count <= capacity - begin;
}

// Room for `count` elements of `size` bytes fits a GLsizeiptr.
bool sizeFits(int32_t size, int32_t count) {
    // The product is taken in 64 bits and must fit in int32, so 32 bytes × 70,000,000 vertices
    // (2.24e9 bytes) is refused.
    return size > 0 && count > 0 &&
           static_cast<int64_t>(size) * count <= std::numeric_limits<int32_t>::max();
}

// A new buffer object of `bytes` undefined bytes for `target`; left unbound.
GLuint newBuffer(GLenum target, GLsizeiptr bytes) {
    // Passing null data allocates storage of the given size without filling it. Afterwards the
    // target's binding is 0, not whatever was bound before.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, bytes, nullptr, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

// Writes `bytes` bytes of data at `offset` into the buffer; left unbound.
void writeBuffer(GLenum target, GLuint buffer, GLintptr offset, GLsizeiptr bytes, const void* data) {
    glBindBuffer(target, buffer);
    glBufferSubData(target, offset, bytes, data);
    glBindBuffer(target, 0);
}

} // namespace

GLVertexBuffer* GLVertexBuffer::create(int32_t sizePerVertex, int32_t vertexCount) {
    // The object is created unreferenced-by-pool. If init fails it is deleted directly, since it
    // was never autoreleased.
    GLVertexBuffer* buffer = new (std::nothrow) GLVertexBuffer();
    if (buffer == nullptr) {
        log("GLVertexBuffer::create: out of memory");
        return nullptr;
    }
    if (!buffer->init(sizePerVertex, vertexCount)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool GLVertexBuffer::init(int32_t sizePerVertex, int32_t vertexCount) {
    // The fields are stored only after the size check, so a failed init leaves _vbo at 0 and the
    // destructor deletes no GL name.
    if (!sizeFits(sizePerVertex, vertexCount)) {
        log("GLVertexBuffer: unusable size %d x %d", sizePerVertex, vertexCount);
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexCount;
    _vbo = newBuffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexCount);
    return true;
}

GLVertexBuffer::~GLVertexBuffer() {
    // _vbo is 0 only if init never made a buffer.
    if (_vbo != 0) glDeleteBuffers(1, &_vbo);
}

bool GLVertexBuffer::updateVertices(const void* vertices, int32_t count, int32_t begin) {
    if (vertices == nullptr || !rangeFits(count, begin, _vertexNumber)) {
        log("GLVertexBuffer::updateVertices: %d vertices at %d do not fit %d", count, begin, _vertexNumber);
        return false;
    }
    // The range check runs first, so an empty write at begin == capacity passes and touches no GL
    // state.
    if (count == 0) return true;
    // Vertex positions are turned into byte offsets with the stride given at creation. For
    // example, begin 10 with 32-byte vertices writes at byte 320.
    writeBuffer(GL_ARRAY_BUFFER, _vbo, static_cast<GLintptr>(begin) * _sizePerVertex,
                static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    return true;
}

GLIndexBuffer* GLIndexBuffer::create(IndexType type, int32_t indexCount) {
    GLIndexBuffer* buffer = new (std::nothrow) GLIndexBuffer();
    if (buffer == nullptr) {
        log("GLIndexBuffer::create: out of memory");
        return nullptr;
    }
    if (!buffer->init(type, indexCount)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool GLIndexBuffer::init(IndexType type, int32_t indexCount) {
    // _type is set before the size check because getSizePerIndex reads it: 2 bytes for short
    // indices, 4 for 32-bit ones.
    _type = type;
    if (!sizeFits(getSizePerIndex(), indexCount)) {
        log("GLIndexBuffer: unusable index count %d", indexCount);
        return false;
    }
    _indexNumber = indexCount;
    _vbo = newBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * indexCount);
    return true;
}

GLIndexBuffer::~GLIndexBuffer() {
    if (_vbo != 0) glDeleteBuffers(1, &_vbo);
}

bool GLIndexBuffer::updateIndices(const void* indices, int32_t count, int32_t begin) {
    if (indices == nullptr || !rangeFits(count, begin, _indexNumber)) {
        log("GLIndexBuffer::updateIndices: %d indices at %d do not fit %d", count, begin, _indexNumber);
        return false;
    }
    if (count == 0) return true;
    // As with vertices, index positions become bytes. For example, begin 6 with 16-bit indices
    // writes at byte 12.
    writeBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo, static_cast<GLintptr>(begin) * getSizePerIndex(),
                static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    return true;
}

} // namespace kite
