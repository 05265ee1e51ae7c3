// VertexStreams: attribute locations fed from vertex buffers.
#include "renderer/VertexIndexData.h"

#include <algorithm>
#include <limits>
#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

VertexStreams* VertexStreams::create() {
    VertexStreams* streams = new (std::nothrow) VertexStreams();
    if (streams == nullptr) {
        log("VertexStreams::create: out of memory");
        return nullptr;
    }
    streams->autorelease();
    return streams;
}

VertexStreams::~VertexStreams() {
    // Gives back the one reference setStream took for each buffer still bound.
    for (auto& entry : _streams) entry.second.buffer->release();
}

bool VertexStreams::setStream(const VertexStreamBinding& binding) {
    if (binding.buffer == nullptr || binding.semantic < 0 || binding.semantic >= 16) {
        log("VertexStreams::setStream: no buffer or attribute location %d outside 0-15", binding.semantic);
        return false;
    }
    // Retaining before removeStream means rebinding the same buffer to the same location never
    // drops its last reference in between.
    binding.buffer->retain();
    removeStream(binding.semantic);
    // The binding is stored by value; only the buffer pointer is shared with the caller.
    _streams[binding.semantic] = binding;
    return true;
}

void VertexStreams::removeStream(int32_t semantic) {
    auto it = _streams.find(semantic);
    if (it == _streams.end()) return;
    it->second.buffer->release();
    _streams.erase(it);
}

const VertexStreamBinding* VertexStreams::getStream(int32_t semantic) const {
    auto it = _streams.find(semantic);
    // Points into the map, so it becomes invalid once the streams change.
    return it == _streams.end() ? nullptr : &it->second;
}

int32_t VertexStreams::getVertexCapacity() const {
    if (_streams.empty()) return 0;
    // The smallest buffer limits the count. With buffers of 100 and 60 vertices the capacity is
    // 60.
    int32_t capacity = std::numeric_limits<int32_t>::max();
    for (const auto& entry : _streams) capacity = std::min(capacity, entry.second.buffer->getVertexNumber());
    return capacity;
}

void VertexStreams::use() const {
    uint32_t mask = 0;
    // For example, locations 0 and 3 give mask 0b1001 = 9. Every other location is disabled by the
    // state cache.
    for (const auto& entry : _streams) mask |= 1u << entry.second.semantic;
    GLStateCache::enableVertexAttribs(mask);

    for (const auto& entry : _streams) {
        const VertexStreamBinding& b = entry.second;
        // GL_ARRAY_BUFFER is left bound to the last stream's buffer.
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer->getVBO());
        // With a buffer bound, the pointer argument is read as a byte offset into that buffer, so
        // the attribute's offset is passed cast to a pointer.
        glVertexAttribPointer(static_cast<GLuint>(b.semantic), b.size, b.type, b.normalize ? GL_TRUE : GL_FALSE,
                              b.buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(b.offset)));
    }
}

} // namespace kite
