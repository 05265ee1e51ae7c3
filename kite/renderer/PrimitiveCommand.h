// kite::PrimitiveCommand: draws one kite::DrawPrimitive under a texture,
// blend factors and a program state. The renderer executes it after
// everything queued before it has been drawn and, when the draw call was
// made, counts it and the primitive's count of vertices. Nothing in the
// engine makes these yet.
//
// Ownership: a member of its owner; it refers to, but does not retain, the
// primitive and the program state, which must stay valid until the renderer
// has drawn the frame. The model-view is copied.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Types.h"     // BlendFunc
#include "base/math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace kite {

class DrawPrimitive;
class GLProgramState;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    void init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              DrawPrimitive* primitive, const Mat4& modelView);

    // Texture on unit 0, blend factors, the program state with the
    // model-view, then the primitive's draw. Nothing (logged) without a
    // program state or a primitive. True when the primitive made its draw
    // call.
    bool execute() const;

    uint32_t getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    DrawPrimitive* getPrimitive() const { return _primitive; }
    const Mat4& getModelView() const { return _mv; }

private:
    uint32_t _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::OFF;
    DrawPrimitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace kite
