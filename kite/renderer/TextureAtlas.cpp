/*
 * Keeps textured quads in a client array, next to a 16-bit index array that holds two triangles
 * per quad, and mirrors both in two GL buffers. Init checks the capacity, allocates zeroed arrays
 * and writes the index pattern. It then builds the buffers either inside a vertex array object or
 * as plain buffers whose attribute pointers are set on every draw, as the Configuration allows.
 * Quad edits change only the client array and set _needsUpload, and drawNumberOfQuads copies the
 * quads in use to the vertex buffer before it draws. resizeCapacity reallocates both arrays,
 * rewrites the indices and re-sizes both buffers.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "platform/GL.h"
#include "renderer/QuadIndexPattern.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

// One quad's size, the same in the client array and the vertex buffer, and its two triangles of
// three indices.
constexpr size_t kQuadBytes = sizeof(TexturedQuad);
constexpr size_t kIndicesPerQuad = 6;

// Accepts 0 through MAX_CAPACITY inclusive. A capacity of 0 is valid and leaves the atlas with no
// client arrays.
bool capacityAllowed(int64_t capacity) {
    if (capacity < 0 || capacity > TextureAtlas::MAX_CAPACITY) {
        log("TextureAtlas: capacity %lld refused; 16-bit indices allow 0 to %lld quads",
            static_cast<long long>(capacity), static_cast<long long>(TextureAtlas::MAX_CAPACITY));
        return false;
    }
    return true;
}

} // namespace

// A failed allocation or init gives null. A half-made atlas is deleted directly instead of being
// released.
TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, int64_t capacity) {
    TextureAtlas* atlas = new (std::nothrow) TextureAtlas();
    if (atlas != nullptr && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    KT_SAFE_DELETE(atlas);
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

// The client arrays come from calloc and realloc, so they are freed with free. The GL objects go
// next, then the texture reference.
TextureAtlas::~TextureAtlas() {
    std::free(_quadArray);
    std::free(_indexArray);
    releaseGLObjects();
    KT_SAFE_RELEASE_NULL(_texture);
}

// Either non-zero name deletes both buffers. Zeroing the names makes a second call do nothing.
// After deleting the vertex array, the state cache is told that vertex array 0 is bound.
void TextureAtlas::releaseGLObjects() {
    if (_bufferNames[0] != 0 || _bufferNames[1] != 0) {
        glDeleteBuffers(2, _bufferNames);
        _bufferNames[0] = _bufferNames[1] = 0;
    }
    if (_vertexArray != 0) {
        glDeleteVertexArraysOES(1, &_vertexArray);
        _vertexArray = 0;
        GLStateCache::bindVAO(0);
    }
}

// The texture is retained before allocation and released again if allocation fails, so a failed
// init keeps no texture. With capacity 0 nothing is allocated, but the GL buffers are still made,
// with zero size.
bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (!capacityAllowed(capacity)) {
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    setTexture(texture);

    if (capacity > 0) {
        _quadArray = static_cast<TexturedQuad*>(std::calloc(static_cast<size_t>(capacity), kQuadBytes));
        _indexArray =
            static_cast<uint16_t*>(std::calloc(static_cast<size_t>(capacity) * kIndicesPerQuad, sizeof(uint16_t)));
        if (_quadArray == nullptr || _indexArray == nullptr) {
            log("TextureAtlas: out of memory for %lld quads", static_cast<long long>(capacity));
            std::free(_quadArray);
            std::free(_indexArray);
            _quadArray = nullptr;
            _indexArray = nullptr;
            _capacity = 0;
            KT_SAFE_RELEASE_NULL(_texture);
            return false;
        }
    }
    // The index pattern is written here and after each resize only; quad edits never touch it.
    fillIndexPattern();

    Configuration* conf = Configuration::getInstance();
    // Without a Configuration, neither the vertex array nor buffer mapping is used.
    _useVAO = conf != nullptr && conf->supportsShareableVAO();
    _useMapBuffer = conf != nullptr && conf->supportsMapBuffer();
    // Both paths upload the current arrays now. _needsUpload is still set, so the first draw
    // copies the quads again.
    if (_useVAO) {
        createVaoAndBuffers();
    } else {
        createBuffers();
        uploadBuffers();
    }
    _needsUpload = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    KT_SAFE_RETAIN(texture);
    KT_SAFE_RELEASE(_texture);
    _texture = texture;
}

// Marks the quads for upload because the caller may write through the pointer. A resize can move
// the array, which makes the old pointer stale.
TexturedQuad* TextureAtlas::getQuads() {
    _needsUpload = true;
    return _quadArray;
}

const std::string TextureAtlas::description() const {
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::fillIndexPattern() { fillQuadIndexPattern(_indexArray, _capacity); }

// Slots 0, 1 and 2 take the position (3 floats), the colour (4 normalised bytes) and the texture
// coordinates (2 floats), all with the vertex stride. The offsets are relative to the bound
// ARRAY_BUFFER, so the vertex buffer must be bound first.
void TextureAtlas::setAttributePointers() {
    const GLsizei stride = static_cast<GLsizei>(sizeof(TexturedVertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, texCoords)));
}

// The vertex array is bound before the element buffer and attribute pointers are set, so both are
// recorded in it. It is unbound before the element buffer is unbound, because the element-array
// binding is part of vertex-array state, and unbinding it earlier would detach the indices.
void TextureAtlas::createVaoAndBuffers() {
    glGenVertexArraysOES(1, &_vertexArray);
    GLStateCache::bindVAO(_vertexArray);
    glGenBuffers(2, _bufferNames);

    glBindBuffer(GL_ARRAY_BUFFER, _bufferNames[0]);
    // The vertex buffer is DYNAMIC_DRAW since quads are re-uploaded. The index buffer is
    // STATIC_DRAW since indices change only on a resize.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quadArray, GL_DYNAMIC_DRAW);
    // Recorded in the vertex array object, not in the cache's idea of the
    // default attribute state.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setAttributePointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _bufferNames[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * kIndicesPerQuad * _capacity),
                 _indexArray, GL_STATIC_DRAW);

    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// This path only names the buffers; uploadBuffers gives them their storage.
void TextureAtlas::createBuffers() {
    glGenBuffers(2, _bufferNames);
}

// Vertex array 0 is bound first so that binding the element buffer cannot change the atlas's
// vertex array.
void TextureAtlas::uploadBuffers() {
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _bufferNames[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quadArray, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _bufferNames[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * kIndicesPerQuad * _capacity),
                 _indexArray, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// With 2 quads in use, writing at index 5 makes the total 6. Quads 2 to 4 are then drawn with
// whatever they hold, which is zero or an earlier quad.
void TextureAtlas::updateQuad(const TexturedQuad& quad, int64_t index) {
    KT_ASSERT(index >= 0 && index < _capacity, "updateQuad: index out of range");
    if (index < 0 || index >= _capacity) return;
    _totalQuads = std::max(index + 1, _totalQuads);
    _quadArray[index] = quad;
    _needsUpload = true;
}

// With a total of 3, an insert at 1 moves quads 1 and 2 to 2 and 3 (moving is 2), writes at 1, and
// makes the total 4. memmove is used because the ranges overlap.
void TextureAtlas::insertQuad(const TexturedQuad& quad, int64_t index) {
    KT_ASSERT(_totalQuads < _capacity, "insertQuad: the atlas is full");
    KT_ASSERT(index >= 0 && index <= _totalQuads, "insertQuad: index out of range");
    if (_totalQuads >= _capacity || index < 0 || index > _totalQuads) return;
    const int64_t moving = _totalQuads - index;
    if (moving > 0) {
        std::memmove(&_quadArray[index + 1], &_quadArray[index], static_cast<size_t>(moving) * kQuadBytes);
    }
    _quadArray[index] = quad;
    ++_totalQuads;
    _needsUpload = true;
}

// With a total of 4, removing index 1 shifts quads 2 and 3 down to 1 and 2. The last slot keeps
// its old contents but is no longer counted.
void TextureAtlas::removeQuadAtIndex(int64_t index) {
    KT_ASSERT(index >= 0 && index < _totalQuads, "removeQuadAtIndex: index out of range");
    if (index < 0 || index >= _totalQuads) return;
    const int64_t moving = _totalQuads - 1 - index;
    if (moving > 0) {
        std::memmove(&_quadArray[index], &_quadArray[index + 1], static_cast<size_t>(moving) * kQuadBytes);
    }
    --_totalQuads;
    _needsUpload = true;
}

// Only the count changes; the upload flag is left as it was.
void TextureAtlas::removeAllQuads() {
    _totalQuads = 0;
}

// In a release build the total is clamped. At total 10 and capacity 12, adding 5 gives 12 and
// adding -20 gives 0. The quads are not marked for upload.
void TextureAtlas::increaseTotalQuadsWith(int64_t amount) {
    KT_ASSERT(_totalQuads + amount >= 0 && _totalQuads + amount <= _capacity,
              "increaseTotalQuadsWith: total out of range");
    _totalQuads = std::min(_capacity, std::max<int64_t>(0, _totalQuads + amount));
}

bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
    if (!capacityAllowed(newCapacity)) {
        return false;
    }
    if (newCapacity == _capacity) {
        return true;
    }
    const int64_t oldCapacity = _capacity;
    // Shrinking cuts the quads in use before the new capacity is stored: 10 quads resized to 6
    // leaves 6.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    if (newCapacity == 0) {
        std::free(_quadArray);
        std::free(_indexArray);
        _quadArray = nullptr;
        _indexArray = nullptr;
    } else {
        // Each realloc result is checked before it replaces the old pointer, so a failure keeps
        // the old block for the free below. If either realloc fails, both arrays go and the atlas
        // is left empty with capacity 0.
        TexturedQuad* quads =
            static_cast<TexturedQuad*>(std::realloc(_quadArray, static_cast<size_t>(newCapacity) * kQuadBytes));
        if (quads != nullptr) _quadArray = quads;
        uint16_t* indices = static_cast<uint16_t*>(
            std::realloc(_indexArray, static_cast<size_t>(newCapacity) * kIndicesPerQuad * sizeof(uint16_t)));
        if (indices != nullptr) _indexArray = indices;
        if (quads == nullptr || indices == nullptr) {
            log("TextureAtlas: out of memory resizing to %lld quads", static_cast<long long>(newCapacity));
            std::free(_quadArray);
            std::free(_indexArray);
            _quadArray = nullptr;
            _indexArray = nullptr;
            _totalQuads = 0;
            _capacity = 0;
            return false;
        }
        // When growing, for example from 4 to 8, slots 4 to 7 get default-constructed quads.
        if (newCapacity > oldCapacity) {
            std::fill(_quadArray + oldCapacity, _quadArray + newCapacity, TexturedQuad());
        }
    }
    // The indices are rewritten for the new capacity, and both GL buffers are re-sized with their
    // contents. The flag makes the next draw copy the quads in use again.
    fillIndexPattern();
    uploadBuffers();
    _needsUpload = true;
    return true;
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(_totalQuads, 0);
}

// A count of 0 returns before the range check, so an empty draw is accepted whatever start is.
void TextureAtlas::drawNumberOfQuads(int64_t count, int64_t start) {
    if (count == 0) {
        return;
    }
    KT_ASSERT(count > 0 && start >= 0 && start + count <= _capacity, "drawNumberOfQuads: quads out of range");
    if (count < 0 || start < 0 || start + count > _capacity) return;

    GLStateCache::bindTexture2D(_texture ? _texture->getNameForDrawing() : 0);
    // Uploads always cover the quads in use from quad 0, not just the range being drawn.
    const GLsizeiptr usedBytes = static_cast<GLsizeiptr>(kQuadBytes * _totalQuads);
    if (_useVAO) {
        if (_needsUpload) {
            glBindBuffer(GL_ARRAY_BUFFER, _bufferNames[0]);
            // Orphan the storage the GPU may still read, then refill it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), nullptr, GL_DYNAMIC_DRAW);
            // When mapping is unavailable, mapping fails, or unmapping reports lost contents, the
            // quads go up through glBufferSubData instead.
            bool written = false;
            if (_useMapBuffer) {
                void* mapped = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
                if (mapped != nullptr) {
                    std::memcpy(mapped, _quadArray, static_cast<size_t>(usedBytes));
                    // GL_FALSE: the contents were lost while mapped.
                    written = glUnmapBufferOES(GL_ARRAY_BUFFER) == GL_TRUE;
                }
            }
            if (!written && usedBytes > 0) {
                glBufferSubData(GL_ARRAY_BUFFER, 0, usedBytes, _quadArray);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _needsUpload = false;
        }
        // The vertex array is bound only after the upload, so the buffer bindings used for copying
        // stay outside it.
        GLStateCache::bindVAO(_vertexArray);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _bufferNames[0]);
        if (_needsUpload) {
            if (usedBytes > 0) {
                glBufferSubData(GL_ARRAY_BUFFER, 0, usedBytes, _quadArray);
            }
            _needsUpload = false;
        }
        // Without a vertex array nothing remembers the attribute layout, so the three attributes
        // are enabled and their pointers reset on every draw. This happens while the vertex buffer
        // is bound.
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setAttributePointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _bufferNames[1]);
    }

    // The offset is in bytes. For start 3 and count 4, 24 indices are read from byte 3 x 6 x 2 =
    // 36.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(start * kIndicesPerQuad * sizeof(uint16_t))));

    if (_useVAO) {
        // Raw GL drawing that follows must not change this atlas's arrays.
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Statistics count one batch and count x 6 vertices (the indices), so 4 quads add 24. Nothing
    // is counted without a director or renderer.
    if (Director::hasInstance()) {
        Renderer* renderer = Director::getInstance()->getRenderer();
        if (renderer != nullptr) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(static_cast<uint64_t>(count * kIndicesPerQuad));
        }
    }
}

} // namespace kite
