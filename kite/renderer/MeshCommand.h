// kite::MeshCommand: one indexed mesh drawn from GL buffers its owner made,
// with its own cull and depth state, an optional matrix palette for skinning
// and the light uniforms of the running scene's lights (2d/Light.h).
//
// The renderer draws consecutive mesh commands with the same material id as
// one batch: preBatchDraw() of the first binds material and buffers,
// batchDraw() of each issues its draw, postBatchDraw() of the last restores
// the state. A transparent mesh command is drawn alone with execute().
//
// Cull and depth state go through a small process-wide render-state cache
// shared by all mesh commands; it remembers only what mesh commands turned
// on, and restoreRenderState() turns all of that off again. The light
// uniform arrays are process-wide too and live for the whole process.
//
// A command must carry a program state to be drawn: one without is skipped
// by the renderer with a log line.
//
// Ownership: the command is a member of its owner. It neither owns nor
// retains its program state, its buffers, its texture or its matrix palette:
// all must stay valid until the renderer has drawn the frame the command was
// queued in. The command owns its vertex array object (made on its first
// batched draw where the GPU has them) and deletes it in releaseVAO() or its
// destructor, so it must go while its GL context is current.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Types.h"     // BlendFunc
#include "base/math/Mat4.h"
#include "base/math/Vec4.h"
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgram;
class GLProgramState;
struct Uniform;

class MeshCommand : public RenderCommand {
public:
    // Kind MESH_COMMAND; texture, buffers, counts and light mask 0; no
    // program state; blending off; display colour (1, 1, 1, 1); no palette;
    // culling, depth test and depth write off (cull face GL_BACK); identity
    // model-view; vao 0.
    MeshCommand();
    // Deletes the vertex array object when there is one.
    ~MeshCommand() override;
    // A copy would share the vertex array object.
    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    // Called by the owner in every draw: stores everything given (the
    // matrix is copied) and recomputes the material id.
    void init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              uint32_t vertexBuffer, uint32_t indexBuffer, uint32_t primitive, uint32_t indexFormat,
              int64_t indexCount, const Mat4& modelView);

    void setCullFaceEnabled(bool enabled) { _cullFaceEnabled = enabled; }
    // GL_FRONT, GL_BACK or GL_FRONT_AND_BACK.
    void setCullFace(uint32_t cullFace) { _cullFace = cullFace; }
    void setDepthTestEnabled(bool enabled) { _depthTestEnabled = enabled; }
    void setDepthWriteEnabled(bool enabled) { _depthWriteEnabled = enabled; }
    // Sent as "u_color" before each draw.
    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    // `rows` four-float rows (three per joint) sent as "u_matrixPalette";
    // null or 0 rows: no palette. Not copied: keep the rows alive.
    void setMatrixPalette(const Vec4* palette, int32_t rows);
    // A light lights this mesh when (light flag AND mask) is not 0.
    void setLightMask(uint32_t lightMask) { _lightMask = lightMask; }

    // Batching key: XXH32 (seed 0) of the program name, texture, vertex
    // buffer, index buffer and blend factors; 0 without a program state.
    uint32_t getMaterialID() const { return _materialID; }
    uint32_t getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    uint32_t getVertexBuffer() const { return _vertexBuffer; }
    uint32_t getIndexBuffer() const { return _indexBuffer; }
    int64_t getIndexCount() const { return _indexCount; }
    const Vec4& getDisplayColor() const { return _displayColor; }
    uint32_t getLightMask() const { return _lightMask; }
    bool isDepthTestEnabled() const { return _depthTestEnabled; }
    const Mat4& getModelView() const { return _mv; }
    uint32_t getVAO() const { return _vao; }

    // Texture on unit 0 and blend factors; then the vertex array object
    // (built on first use where the GPU has them), or the vertex buffer,
    // the program state's attributes and the index buffer.
    void preBatchDraw();
    // Render state, "u_color", the palette, the program with this model-view
    // and its uniforms, the lights (when the running scene has any), then
    // glDrawElements; counts one draw call and indexCount vertices.
    void batchDraw();
    // Render state restored; any vertex array object unbound, and without
    // one of its own both buffer targets too. Safe to call on any command of
    // the batch, not only the one whose preBatchDraw set it up.
    void postBatchDraw();
    // One complete draw outside a batch.
    void execute();

    // Turns on what this command wants of culling, cull face, depth test and
    // depth write and the cache has not turned on yet. Never turns anything
    // off: that is restoreRenderState()'s job.
    void applyRenderState();
    // Turns off whatever mesh commands turned on (culling, depth test, depth
    // write) and forgets the cull face.
    void restoreRenderState();

    // (Re)builds the vertex array object from the buffers and the program
    // state's attribute values. Where the GPU has no vertex array objects
    // (Configuration::supportsShareableVAO) none is built and draws use the
    // buffers directly.
    void buildVAO();
    // Deletes the vertex array object (when there is one) and unbinds VAOs.
    void releaseVAO();

    // Sends the light uniforms of the running scene's lights that meet the
    // light mask (see MeshCommand.cpp for the rules).
    void setLightUniforms();
    // Sizes the light arrays to the configuration's directional, point and
    // spot limits, every entry zero.
    static void resetLightUniformValues();
    // The palette callback: glUniform4fv(location, rows, palette). The
    // callback stays in the shared program state; once this command is
    // destroyed it sends nothing.
    void setMatrixPaletteUniform(GLProgram* glProgram, Uniform* uniform);

    // The render-state cache back to "nothing turned on" without GL calls
    // (tests, or after the GL context was replaced).
    static void resetRenderStateCache();

private:
    void genMaterialID();
    // Steps shared by batchDraw and execute: u_color and the palette on the
    // program state.
    void setColorAndPalette();
    void drawAndCount();

    uint32_t _materialID = 0;
    uint32_t _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::OFF;
    Vec4 _displayColor = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const Vec4* _matrixPalette = nullptr;
    int32_t _matrixPaletteSize = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    uint32_t _primitive = 0;
    uint32_t _indexFormat = 0;
    int64_t _indexCount = 0;
    bool _cullFaceEnabled = false;
    uint32_t _cullFace;
    bool _depthTestEnabled = false;
    bool _depthWriteEnabled = false;
    Mat4 _mv;
    uint32_t _lightMask = 0;
    uint32_t _vao = 0;
    // Lets the palette callback left in the shared program state find out
    // that this command is gone (made with the first palette callback).
    std::shared_ptr<MeshCommand*> _paletteLink;
};

} // namespace kite
