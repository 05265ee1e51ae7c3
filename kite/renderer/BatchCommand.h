// kite::BatchCommand: a render command that draws every quad of a
// kite::TextureAtlas in one call (sprite batch nodes queue one each frame).
// Like a custom command it sees everything queued before it already drawn.
//
// Ownership: the command is a member of its owner. It refers to, but neither
// owns nor retains, its program and its atlas: both must stay valid until
// the renderer has drawn the frame the command was queued in. The
// model-view matrix is copied.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Types.h" // BlendFunc
#include "base/math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    // Texture 0, no program, blending off, no atlas, identity model-view.
    BatchCommand();
    ~BatchCommand() override;

    // Called by the owner in every draw; takes the atlas texture's current
    // GL name.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelView);

    // Uses the program with its built-in uniforms for the model-view, binds
    // the texture on unit 0, sets the blend function and draws the atlas's
    // quads. Nothing without a program or an atlas.
    void execute();

    uint32_t getTextureID() const { return _textureID; }
    GLProgram* getShader() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _modelView; }

private:
    uint32_t _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::OFF;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _modelView;
};

} // namespace kite
