/*
 * Collects filled polygons, points and lines into three CPU-side vertex arrays that grow on
 * demand, and draws each non-empty array with its own custom render command. Adding shapes only
 * appends vertices and marks that array dirty. The queued callback later re-uploads the array's
 * whole capacity to its GL buffer when it is dirty, then draws the counted vertices. When vertex
 * array objects are available, init records each array's attribute layout once in its own VAO;
 * otherwise every draw binds the buffer and sets the pointers again through the state cache. The
 * destructor frees the arrays and deletes every nonzero GL name.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// Stride of one interleaved vertex, which is position, colour and texture coordinates;
// kMaxVertices below divides the largest byte count by it.
constexpr int kVertexBytes = static_cast<int>(sizeof(TexturedVertex2D));
// One GL buffer's size is a signed 32-bit byte count on the drivers we meet.
constexpr int64_t kMaxVertices = INT32_MAX / kVertexBytes;

// Attribute pointers of a bound TexturedVertex2D buffer; `withTexCoords`
// false leaves attribute 2 alone (the point program has none).
void setVertexPointers(bool withTexCoords) {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, vertices)));
    // Colour goes in as four unsigned bytes with normalisation on, so 0..255 reaches the shader as
    // 0..1.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, colors)));
    if (withTexCoords) {
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex2D, texCoords)));
    }
}

void uploadWhole(uint32_t vbo, const TexturedVertex2D* buffer, int capacity) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Sends the whole capacity, not just the filled count, and re-specifies the storage each time;
    // a 512-vertex capacity uploads 512 * kVertexBytes bytes even when three vertices are used.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kVertexBytes, buffer, GL_STREAM_DRAW);
}

// In drawPolygon the texCoords field carries no texture position: it is zero for fill vertices and
// the edge normal or its negation for outline vertices.
TexturedVertex2D vertex(const Vec2& position, const Color4B& colour, const Vec2& texCoords) {
    TexturedVertex2D v;
    v.vertices = position;
    v.colors = colour;
    v.texCoords.u = texCoords.x;
    v.texCoords.v = texCoords.y;
    return v;
}

// How far the outline's corner at `cur` moves per unit of border width: the
// sum of the two edge normals over (1 + their dot product), which is the
// unit normal where the outline runs straight on and grows as the corner
// sharpens. Where the edges double back that factor is infinite (or 0 / 0):
// the offset is held to DrawNode::MAX_CORNER_OFFSET along the corner's
// bisector, or is the outgoing edge's normal when the normals cancel.
Vec2 cornerOffset(const Vec2& e1, const Vec2& e2) {
    const Vec2 sum = e1 + e2;
    // Example for a square corner, e1 = (1, 0) and e2 = (0, 1): the dot product is 0, so factor =
    // 1 and the offset is (1, 1), of length 1.414, which keeps both edges' borders one unit out.
    // On a straight run, e1 = e2 = (0, 1), factor = 0.5 and the offset is (0, 1).
    const double factor = 1.0 / (static_cast<double>(e1.dot(e2)) + 1.0);
    const double length = std::sqrt(static_cast<double>(sum.dot(sum))) * factor;
    // When the edges fully reverse, the factor is 1/0 and the sum is zero, so length is NaN; the
    // comparison is then false and the code falls through to the cases below.
    if (length <= DrawNode::MAX_CORNER_OFFSET) {
        return sum * static_cast<float>(factor);
    }
    const float sumLength = sum.length();
    if (sumLength > 1e-6f) {
        return sum * static_cast<float>(DrawNode::MAX_CORNER_OFFSET / sumLength);
    }
    // A zero sum means the normals cancel; the outgoing normal is used, or the incoming one when
    // the outgoing normal is zero.
    return e2 == Vec2::ZERO ? e1 : e2;
}

} // namespace

DrawNode* DrawNode::create() {
    DrawNode* node = new (std::nothrow) DrawNode();
    if (node == nullptr) {
        log("DrawNode::create: out of memory");
        return nullptr;
    }
    if (!node->init()) {
        // The node is not autoreleased yet, so it is deleted directly; the destructor copes with a
        // half-built node because free ignores null and only nonzero GL names are deleted.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode::DrawNode() = default;

DrawNode::~DrawNode() {
    std::free(_triangleBuffer);
    std::free(_pointBuffer);
    std::free(_lineBuffer);
    _triangleBuffer = _pointBuffer = _lineBuffer = nullptr;

    for (uint32_t* vbo : {&_vbo, &_lineVbo, &_pointVbo}) {
        if (*vbo != 0) {
            glDeleteBuffers(1, vbo);
            *vbo = 0;
        }
    }
    // The state cache may still hold one of the deleted VAOs as bound, so it is reset to 0.
    bool deletedVao = false;
    for (uint32_t* vao : {&_vao, &_lineVao, &_pointVao}) {
        if (*vao != 0) {
            glDeleteVertexArraysOES(1, vao);
            *vao = 0;
            deletedVao = true;
        }
    }
    if (deletedVao) {
        GLStateCache::bindVAO(0);
    }
}

bool DrawNode::init() {
    if (!Node::init()) {
        return false;
    }
    if (!gl::isDispatchTableLoaded()) {
        // No GL: the node could never make its buffers.
        log("DrawNode: GL is not loaded");
        return false;
    }
    _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // The counts are still zero here, so each array grows from empty to exactly its initial
    // capacity, because 0 + max(0, needed) = needed.
    if (!ensureCapacity(INITIAL_TRIANGLE_CAPACITY) || !ensureCapacityPoints(INITIAL_POINT_CAPACITY) ||
        !ensureCapacityLines(INITIAL_LINE_CAPACITY)) {
        return false;
    }

    Configuration* conf = Configuration::getInstance();
    // _useVAO must be decided before the setUpBuffer calls below, which read it.
    _useVAO = conf != nullptr && conf->supportsShareableVAO() && gl::table().GenVertexArraysOES != nullptr;
    setUpBuffer(&_vao, &_vbo, _triangleBuffer, _triangleCapacity);
    setUpBuffer(&_lineVao, &_lineVbo, _lineBuffer, _lineCapacity);
    setUpBuffer(&_pointVao, &_pointVbo, _pointBuffer, _pointCapacity);
    // Unbound so that later GL calls cannot write into the last buffer created.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) {
        GLStateCache::bindVAO(0);
    }

    _trianglesDirty = _pointsDirty = _linesDirty = true;
    return true;
}

void DrawNode::setUpBuffer(uint32_t* vao, uint32_t* vbo, const TexturedVertex2D* buffer, int capacity) {
    if (_useVAO) {
        glGenVertexArraysOES(1, vao);
        GLStateCache::bindVAO(*vao);
    }
    glGenBuffers(1, vbo);
    uploadWhole(*vbo, buffer, capacity);
    if (_useVAO) {
        // Recorded in the vertex array object. Without one the drawing
        // steps enable the arrays through the state cache, which must not
        // be bypassed.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        setVertexPointers(true);
    }
}

// Grows to capacity + max(capacity, needed), which at least doubles. With capacity 64, count 60
// and needed 10, the result is 128; with needed 200 it is 264. The sum is done in int64 so it
// cannot overflow int.
bool DrawNode::growBuffer(TexturedVertex2D** buffer, int* capacity, int count, int needed, const char* what) {
    KT_ASSERT(needed >= 0, "a draw node cannot make room for a negative count");
    if (needed < 0) {
        return false;
    }
    const int64_t required = static_cast<int64_t>(count) + needed;
    if (required <= *capacity) {
        return true;
    }
    const int64_t newCapacity = static_cast<int64_t>(*capacity) + std::max<int64_t>(*capacity, needed);
    if (newCapacity > kMaxVertices) {
        log("DrawNode: %s buffer cannot grow to %lld vertices", what, static_cast<long long>(newCapacity));
        return false;
    }
    // newCapacity is at most kMaxVertices, so the byte count fits a signed 32-bit size and the
    // cast back to int below cannot truncate.
    void* grown = std::realloc(*buffer, static_cast<size_t>(newCapacity) * kVertexBytes);
    if (grown == nullptr) {
        // realloc left the old buffer as it was.
        log("DrawNode: out of memory growing the %s buffer to %lld vertices", what,
            static_cast<long long>(newCapacity));
        return false;
    }
    *buffer = static_cast<TexturedVertex2D*>(grown);
    *capacity = static_cast<int>(newCapacity);
    return true;
}

// count is a number of vertices to add, not triangles.
bool DrawNode::ensureCapacity(int count) {
    return growBuffer(&_triangleBuffer, &_triangleCapacity, _triangleCount, count, "triangle");
}

bool DrawNode::ensureCapacityPoints(int count) {
    return growBuffer(&_pointBuffer, &_pointCapacity, _pointCount, count, "point");
}

bool DrawNode::ensureCapacityLines(int count) {
    return growBuffer(&_lineBuffer, &_lineCapacity, _lineCount, count, "line");
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (points == nullptr || count < 3) {
        return; // not a polygon: nothing to fill or outline
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // Fan fill gives count - 2 triangles, and the outline adds two per edge, so the total is 3 *
    // count - 2. A square with a border gives 2 + 8 = 10 triangles, or 30 vertices.
    const int64_t triangles = outline ? 3 * static_cast<int64_t>(count) - 2 : static_cast<int64_t>(count) - 2;
    const int64_t vertexCount = 3 * triangles;
    // Checked in int64 before the count is narrowed to int for ensureCapacity.
    if (vertexCount > kMaxVertices) {
        log("DrawNode: a polygon of %d points is too large", count);
        return;
    }

    // Each corner's offset and outgoing edge normal, for the outline.
    struct Corner {
        Vec2 offset;
        Vec2 normal;
    };
    Corner* corners = nullptr;
    // The corner scratch array is allocated before growing the buffer and freed on every later
    // exit.
    if (outline) {
        corners = static_cast<Corner*>(std::malloc(sizeof(Corner) * static_cast<size_t>(count)));
        if (corners == nullptr) {
            log("DrawNode: out of memory outlining a polygon of %d points", count);
            return;
        }
    }
    if (!ensureCapacity(static_cast<int>(vertexCount))) {
        std::free(corners);
        return;
    }

    // The write pointer is taken only after ensureCapacity, because realloc may have moved the
    // buffer.
    TexturedVertex2D* out = _triangleBuffer + _triangleCount;
    const Color4B fill(fillColor);
    const Vec2 noTexture(0.0f, 0.0f);
    // Fan triangles from points[0], in order: (0, 1, 2), (0, 2, 3), and so on.
    for (int i = 0; i < count - 2; ++i) {
        *out++ = vertex(points[0], fill, noTexture);
        *out++ = vertex(points[i + 1], fill, noTexture);
        *out++ = vertex(points[i + 2], fill, noTexture);
    }

    if (outline) {
        for (int i = 0; i < count; ++i) {
            // Adding count before the modulo keeps the index non-negative at i = 0.
            const Vec2& prev = points[(i - 1 + count) % count];
            const Vec2& cur = points[i];
            const Vec2& next = points[(i + 1) % count];
            const Vec2 e1 = (cur - prev).getPerp().getNormalized();
            const Vec2 e2 = (next - cur).getPerp().getNormalized();
            corners[i].offset = cornerOffset(e1, e2);
            corners[i].normal = e2;
        }

        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            // The band runs borderWidth to each side of the edge along the corner offsets, so a
            // straight border is 2 * borderWidth thick.
            const Vec2 a0 = points[i] - corners[i].offset * borderWidth;
            const Vec2 a1 = points[j] - corners[j].offset * borderWidth;
            const Vec2 b0 = points[i] + corners[i].offset * borderWidth;
            const Vec2 b1 = points[j] + corners[j].offset * borderWidth;
            const Vec2 inner = -corners[i].normal;
            const Vec2 outer = corners[i].normal;
            *out++ = vertex(a0, border, inner);
            *out++ = vertex(a1, border, inner);
            *out++ = vertex(b1, border, outer);
            *out++ = vertex(a0, border, inner);
            *out++ = vertex(b0, border, outer);
            *out++ = vertex(b1, border, outer);
        }
        std::free(corners);
    }

    // The count grows only after all vertices are written, so an early return above leaves the
    // buffer's visible contents unchanged.
    _triangleCount += static_cast<int>(vertexCount);
    _trianglesDirty = true;
}

// Keeps the CPU capacity and the GL buffers, so later drawing reuses the space; the dirty flags
// make the next draw re-upload.
void DrawNode::clear() {
    _triangleCount = 0;
    _pointCount = 0;
    _lineCount = 0;
    _trianglesDirty = _pointsDirty = _linesDirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Only non-empty arrays queue a command. Each command is a member that is re-initialised every
    // frame, and its callback captures this and a copy of the transform, then runs later when the
    // renderer executes it.
    if (_triangleCount > 0) {
        _triangleCommand.init(_globalZOrder);
        _triangleCommand.func = [this, renderer, transform, flags]() { onDrawTriangles(renderer, transform, flags); };
        renderer->addCommand(&_triangleCommand);
    }
    if (_pointCount > 0) {
        _pointCommand.init(_globalZOrder);
        _pointCommand.func = [this, renderer, transform, flags]() { onDrawPoints(renderer, transform, flags); };
        renderer->addCommand(&_pointCommand);
    }
    if (_lineCount > 0) {
        _lineCommand.init(_globalZOrder);
        _lineCommand.func = [this, renderer, transform, flags]() { onDrawLines(renderer, transform, flags); };
        renderer->addCommand(&_lineCommand);
    }
}

void DrawNode::onDrawTriangles(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);
    // The node's blend pair is applied on the triangle path only.
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_trianglesDirty) {
        // uploadWhole binds _vbo itself, so the upload happens before the VAO or pointer set-up
        // that follows.
        uploadWhole(_vbo, _triangleBuffer, _triangleCapacity);
        _trianglesDirty = false;
    }
    if (_useVAO) {
        GLStateCache::bindVAO(_vao);
    } else {
        // Without a VAO, all three arrays are enabled, the buffer is bound and the pointers are
        // set on every draw.
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        setVertexPointers(true);
    }
    glDrawArrays(GL_TRIANGLES, 0, _triangleCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) {
        GLStateCache::bindVAO(0);
    }
    // Draw statistics are counted only when a renderer was passed.
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(_triangleCount));
    }
}

void DrawNode::onDrawPoints(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Points use the uniform-colour program from the cache, not the node's program state; their
    // colour and size come from _pointColor and _pointSize, set as uniforms below.
    GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR) : nullptr;
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);
    program->setUniformFloat4(program->getUniformLocation("u_color"), _pointColor.r, _pointColor.g, _pointColor.b,
                              _pointColor.a);
    program->setUniformFloat(program->getUniformLocation("u_pointSize"), static_cast<float>(_pointSize));

    if (_pointsDirty) {
        uploadWhole(_pointVbo, _pointBuffer, _pointCapacity);
        _pointsDirty = false;
    }
    if (_useVAO) {
        GLStateCache::bindVAO(_pointVao);
    } else {
        // Only position and colour are enabled, matching setVertexPointers(false), which sets no
        // texture-coordinate pointer.
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POSITION | GLStateCache::VERTEX_ATTRIB_FLAG_COLOR);
        glBindBuffer(GL_ARRAY_BUFFER, _pointVbo);
        setVertexPointers(false);
    }
    glDrawArrays(GL_POINTS, 0, _pointCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) {
        GLStateCache::bindVAO(0);
    }
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(_pointCount));
    }
}

void DrawNode::onDrawLines(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Lines fetch their program from the cache, not from the node's program state, and set no
    // blend pair of their own.
    GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR) : nullptr;
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);

    if (_linesDirty) {
        uploadWhole(_lineVbo, _lineBuffer, _lineCapacity);
        _linesDirty = false;
    }
    if (_useVAO) {
        GLStateCache::bindVAO(_lineVao);
    } else {
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, _lineVbo);
        setVertexPointers(true);
    }
    // The line width is set to 2 before every line draw.
    glLineWidth(2.0f);
    glDrawArrays(GL_LINES, 0, _lineCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) {
        GLStateCache::bindVAO(0);
    }
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(_lineCount));
    }
}

} // namespace kite
