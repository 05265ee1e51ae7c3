// DrawPrimitive: one draw from vertex streams.
#include "renderer/Primitive.h"

#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace kite {

// Builds one draw over shared GL data. create stores the streams, index buffer and primitive type,
// retains the non-null ones and returns the object autoreleased; the destructor releases exactly
// those. Start and count are both 0 after create and are set afterwards. draw checks them against
// the index count or the streams' vertex capacity, binds the streams, issues an indexed or plain
// draw, then unbinds both buffer targets.
DrawPrimitive* DrawPrimitive::create(VertexStreams* streams, GLIndexBuffer* indices, uint32_t primitiveType) {
    DrawPrimitive* primitive = new (std::nothrow) DrawPrimitive();
    if (primitive == nullptr) {
        log("DrawPrimitive::create: out of memory");
        return nullptr;
    }
    primitive->_vertexStreams = streams;
    primitive->_indices = indices;
    primitive->_primitiveType = primitiveType;
    // Retained only after every field is set; the destructor releases the same non-null pointers.
    if (streams != nullptr) streams->retain();
    if (indices != nullptr) indices->retain();
    primitive->autorelease();
    return primitive;
}

DrawPrimitive::~DrawPrimitive() {
    if (_vertexStreams != nullptr) _vertexStreams->release();
    if (_indices != nullptr) _indices->release();
}

bool DrawPrimitive::draw() const {
    if (_vertexStreams == nullptr) return false;
    // Indices count elements of the index buffer; without them the range
    // counts vertices of every stream's buffer.
    const int64_t available =
        _indices != nullptr ? _indices->getIndexNumber() : _vertexStreams->getVertexCapacity();
    // Summed in 64 bits so that start 2147483647 plus count 1 gives 2147483648 and is rejected
    // instead of wrapping to a negative sum.
    if (_start < 0 || _count < 0 || static_cast<int64_t>(_start) + _count > available) {
        log("DrawPrimitive::draw: range %d + %d outside the primitive's data", _start, _count);
        return false;
    }
    _vertexStreams->use();
    if (_indices != nullptr) {
        const bool wide = _indices->getType() == GLIndexBuffer::IndexType::INDEX_TYPE_UINT_32;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // Byte offset into the bound element buffer: start 6 at 2 bytes per index gives 12.
        const uintptr_t offset = static_cast<uintptr_t>(_start) * static_cast<uintptr_t>(_indices->getSizePerIndex());
        glDrawElements(_primitiveType, _count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
    } else {
        glDrawArrays(_primitiveType, _start, _count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace kite
