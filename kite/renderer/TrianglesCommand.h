// kite::TrianglesCommand: indexed triangles under one material, batched by
// the renderer like quad commands (consecutive commands with the same
// non-zero material id share one draw call). Nothing in the engine makes
// these yet; the renderer draws them when something does.
//
// Ownership: a member of its owner. It refers to, but neither owns nor
// retains, the vertex and index arrays and the program state; they must stay
// valid until the renderer has drawn the frame. The model-view is copied.
//
// Limits: one command may carry at most 65536 vertices and 98304 indices
// (the renderer's fixed arrays), and every index must name one of its own
// vertices; any other command is refused with a log line.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Types.h"     // BlendFunc, TexturedVertex
#include "base/math/Mat4.h"
#include "renderer/MaterialId.h" // BatchMaterial
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgramState;

class TrianglesCommand : public RenderCommand {
public:
    // The vertices and the 16-bit indices (into those vertices) of the
    // triangles.
    struct Triangles {
        const TexturedVertex* verts = nullptr;
        const uint16_t* indices = nullptr;
        int64_t vertCount = 0;
        int64_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // Stores the order, the triangles and the model-view; the material id is
    // recomputed only when the texture, blend factors or program state (by
    // identity) changed. The material id is formed as a quad command's.
    void init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& modelView);

    // Texture on unit 0, blend factors, then the program state with the
    // model-view.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _material.id; }
    uint32_t getTextureID() const { return _material.textureId; }
    GLProgramState* getGLProgramState() const { return _material.glProgramState; }
    const BlendFunc& getBlendType() const { return _material.blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const TexturedVertex* getVertices() const { return _triangles.verts; }
    const uint16_t* getIndices() const { return _triangles.indices; }
    int64_t getVertexCount() const { return _triangles.vertCount; }
    int64_t getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // Texture, blend factors, program state and the material id made from
    // them, as a quad command's.
    BatchMaterial _material;
    Triangles _triangles;
    Mat4 _mv;
};

} // namespace kite
