// kite::DrawNode: a node that collects coloured geometry in its own vertex
// buffers - filled polygons with an optional outline band, plus buffers for
// points and lines - and draws each non-empty buffer with one custom render
// command (one GL draw call) when the scene is visited. The UI layouts draw
// their clipping stencil with it.
//
// Ownership: create() returns an autoreleased node (null when allocation or
// init fails). The node owns its three client vertex buffers (C allocator)
// and its GL buffers and vertex array objects, made by init and deleted by
// the destructor, which must therefore run while the GL context is current.
// It keeps the shared program state of "ShaderPositionLengthTextureColor"
// (held by the program-state cache, retained by the node). Geometry is
// copied in; callers keep their point arrays.
//
// Buffer growth can fail (out of memory, or a size beyond what one GL buffer
// can take): the call that needed the room then adds nothing and the node is
// left exactly as it was, with a log line.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/Types.h" // BlendFunc, Color4F, TexturedVertex2D
#include "renderer/CustomCommand.h"

namespace kite {

class DrawNode : public Node {
public:
    // Vertices each buffer has room for after init.
    static constexpr int INITIAL_TRIANGLE_CAPACITY = 512;
    static constexpr int INITIAL_POINT_CAPACITY = 64;
    static constexpr int INITIAL_LINE_CAPACITY = 256;
    // Longest an outline corner's offset may get, in border widths: a corner
    // whose edges double back would otherwise send it to infinity.
    static constexpr double MAX_CORNER_OFFSET = 10.0;

    static DrawNode* create();

    DrawNode();
    // Frees the buffers and deletes the GL objects.
    ~DrawNode() override;

    // Premultiplied blending, the program state, the three buffers at their
    // initial capacities and their GL objects; all three buffers marked for
    // upload. False when a buffer cannot be allocated.
    bool init() override;

    // Makes room for `count` more vertices of each kind: when count + n
    // exceeds the capacity, the capacity grows by the larger of itself and
    // n, keeping the contents. False (nothing changed, logged) when the
    // room cannot be had; n below 0 is a programmer error.
    bool ensureCapacity(int count);
    bool ensureCapacityPoints(int count);
    bool ensureCapacityLines(int count);

    // Appends a polygon filled with `fillColor` as a fan from the first
    // point, and, when the border colour has alpha above 0 and the width is
    // above 0, a band of total width 2 x borderWidth centred on its outline.
    // Fewer than three points (or none) add nothing.
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);

    // Forgets all geometry (the capacities and GL objects stay); the next
    // draw with new geometry uploads again.
    void clear();

    // Queues one custom command per non-empty buffer (triangles, points,
    // lines), at the node's global z-order.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Vertices in use and room, per buffer.
    int getTriangleVertexCount() const { return _triangleCount; }
    int getTriangleCapacity() const { return _triangleCapacity; }
    int getPointCount() const { return _pointCount; }
    int getPointCapacity() const { return _pointCapacity; }
    int getLineCount() const { return _lineCount; }
    int getLineCapacity() const { return _lineCapacity; }
    // The triangle vertices (three per triangle); valid until the next call
    // that adds geometry.
    const TexturedVertex2D* getTriangleVertices() const { return _triangleBuffer; }
    bool isTrianglesDirty() const { return _trianglesDirty; }

protected:
    // The three drawing steps the commands run.
    void onDrawTriangles(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void onDrawPoints(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void onDrawLines(Renderer* renderer, const Mat4& transform, uint32_t flags);

    // Grows one buffer (see ensureCapacity); `what` names it in the log.
    static bool growBuffer(TexturedVertex2D** buffer, int* capacity, int count, int needed, const char* what);
    // Makes a buffer's GL objects (vertex array object when supported) and
    // uploads its whole capacity.
    void setUpBuffer(uint32_t* vao, uint32_t* vbo, const TexturedVertex2D* buffer, int capacity);

    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    uint32_t _pointVao = 0;
    uint32_t _pointVbo = 0;
    uint32_t _lineVao = 0;
    uint32_t _lineVbo = 0;

    int _triangleCapacity = 0;
    int _triangleCount = 0;
    TexturedVertex2D* _triangleBuffer = nullptr;

    int _pointCapacity = 0;
    int _pointCount = 0;
    TexturedVertex2D* _pointBuffer = nullptr;
    Color4F _pointColor{1.0f, 1.0f, 1.0f, 1.0f};
    int _pointSize = 1;

    int _lineCapacity = 0;
    int _lineCount = 0;
    TexturedVertex2D* _lineBuffer = nullptr;

    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;

    CustomCommand _triangleCommand;
    CustomCommand _pointCommand;
    CustomCommand _lineCommand;

    bool _trianglesDirty = false;
    bool _pointsDirty = false;
    bool _linesDirty = false;
    // Whether init made vertex array objects; drawing follows the same path.
    bool _useVAO = false;
};

} // namespace kite
