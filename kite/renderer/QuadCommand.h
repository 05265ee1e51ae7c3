// kite::QuadCommand: textured quads drawn under one material (program state,
// texture, blend factors). The renderer merges consecutive quad commands with
// the same non-zero material id into one indexed draw call; positions are
// moved into model-view space on the CPU while the batch is filled, so quads
// of different nodes share a draw call.
//
// Ownership: the command is a member of its owner (a sprite, an atlas node).
// It refers to, but neither owns nor retains, its quads and its program
// state: both must stay valid until the renderer has drawn the frame the
// command was queued in. The model-view matrix is copied.
//
// A command must carry a program state to be drawn: one without is skipped
// by the renderer with a log line.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Types.h"     // BlendFunc, TexturedQuad
#include "base/math/Mat4.h"
#include "renderer/MaterialId.h" // BatchMaterial
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    // Material id 0, texture 0, blending off, no program state, no quads,
    // identity model-view.
    QuadCommand();
    ~QuadCommand() override;

    // Called by the owner in every draw. Stores the order, quads, count and
    // model-view; the material id is recomputed only when the texture, the
    // blend factors or the program state (by identity) changed.
    void init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              const TexturedQuad* quads, int64_t quadCount, const Mat4& modelView);

    // Binds the texture on unit 0, sets the blend factors and applies the
    // program state with the model-view. Called by the renderer before a run
    // of quads with this material is drawn.
    void useMaterial() const;

    // 0 means "never merged with a neighbour": the program has uniforms of
    // its own, or there is no program state.
    uint32_t getMaterialID() const { return _material.id; }
    uint32_t getTextureID() const { return _material.textureId; }
    GLProgramState* getGLProgramState() const { return _material.glProgramState; }
    const BlendFunc& getBlendType() const { return _material.blendType; }
    const TexturedQuad* getQuads() const { return _quads; }
    int64_t getQuadCount() const { return _quadCount; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // Texture, blend factors, program state and the material id made from
    // them (makeMaterialID).
    BatchMaterial _material;
    const TexturedQuad* _quads = nullptr;
    int64_t _quadCount = 0;
    Mat4 _mv;
};

} // namespace kite
