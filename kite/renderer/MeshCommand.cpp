/*
 * Draws one indexed mesh from buffers its owner made, either as part of a batch or alone through
 * execute. In a batch, preBatchDraw binds the material and buffers (through a lazily built vertex
 * array object where the configuration offers them), each batchDraw sets its own render state and
 * uniforms and draws, and postBatchDraw restores state. Cull and depth changes go through one
 * function-local cache shared by every command, which records only what mesh commands enabled.
 * Light uniforms are gathered from the running scene into function-local arrays sized by the
 * configuration's limits, then sent to the program by uniform name.
 */
#include "renderer/MeshCommand.h"

#include <memory>
#include <vector>

#include <xxhash.h>

#include "2d/Light.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/math/Vec3.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// What mesh commands themselves turned on; shared by all of them.
struct RenderStateCache {
    // True only when a mesh command enabled GL_CULL_FACE. False does not prove that GL has culling
    // off.
    bool cullEnabled = false;
    // 0 matches no cull face, so the first applyRenderState after a restore always calls
    // glCullFace.
    uint32_t currentCullFace = 0;
    bool depthTestOn = false;
    bool depthWriteOn = false;
};

RenderStateCache& renderState() {
    static RenderStateCache state;
    return state;
}

// The light uniform values, sized by resetLightUniformValues(). Three floats
// per entry for colours, directions and positions; one for the rest.
struct LightUniformValues {
    std::vector<Vec3> dirColors;
    std::vector<Vec3> dirDirections;
    std::vector<Vec3> pointColors;
    std::vector<Vec3> pointPositions;
    std::vector<float> pointRangeInverses;
    std::vector<Vec3> spotColors;
    std::vector<Vec3> spotPositions;
    std::vector<Vec3> spotDirections;
    std::vector<float> spotInnerAngleCos;
    std::vector<float> spotOuterAngleCos;
    std::vector<float> spotRangeInverses;
};

LightUniformValues& lightValues() {
    static LightUniformValues values;
    return values;
}

// send3 passes a Vec3 vector as a float array, so any padding in Vec3 would shift every entry
// after the first.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "light arrays go to GL as packed floats");

// Without a Configuration, each limit falls back to 1.
void lightLimits(int* directional, int* point, int* spot) {
    Configuration* configuration = Configuration::getInstance();
    *directional = configuration ? configuration->getMaxSupportDirLightInShader() : 1;
    *point = configuration ? configuration->getMaxSupportPointLightInShader() : 1;
    *spot = configuration ? configuration->getMaxSupportSpotLightInShader() : 1;
}

const std::vector<BaseLight*>& runningSceneLights() {
    // The scene is null when there is no Director.
    Scene* scene = Director::hasInstance() ? Director::getInstance()->getRunningScene() : nullptr;
    return BaseLight::getSceneLights(scene);
}

// A light's colour as the shaders take it: bytes / 255 times intensity.
Vec3 lightColor(const BaseLight* light) {
    const Color3B& color = light->getDisplayedColor();
    const float intensity = light->getIntensity();
    return Vec3(color.r / 255.0f * intensity, color.g / 255.0f * intensity, color.b / 255.0f * intensity);
}

// Elements 12 to 14 of the world matrix, which are its translation.
Vec3 worldTranslation(const BaseLight* light) {
    const Mat4 world = light->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

} // namespace

// Set here because the header gives _cullFace no default.
MeshCommand::MeshCommand() : _cullFace(GL_BACK) {
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand() {
    if (_vao != 0) {
        releaseVAO();
    }
}

void MeshCommand::init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState,
                       const BlendFunc& blendType, uint32_t vertexBuffer, uint32_t indexBuffer, uint32_t primitive,
                       uint32_t indexFormat, int64_t indexCount, const Mat4& modelView) {
    // Asserted because preBatchDraw, batchDraw and execute use the program state without checking
    // it.
    KT_ASSERT(glProgramState != nullptr, "MeshCommand needs a program state");
    _globalOrder = globalOrder;
    _textureID = textureId;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = modelView;
    // Recomputed on every init, since the owner may have changed any of the six hashed inputs.
    genMaterialID();
}

void MeshCommand::setMatrixPalette(const Vec4* palette, int32_t rows) {
    _matrixPalette = palette;
    // A null palette or a non-positive row count gives size 0, which setColorAndPalette treats as
    // no palette. Example: rows -3 stores 0.
    _matrixPaletteSize = palette != nullptr && rows > 0 ? rows : 0;
}

void MeshCommand::genMaterialID() {
    if (_glProgramState == nullptr || _glProgramState->getGLProgram() == nullptr) {
        _materialID = 0;
        return;
    }
    // The buffers are part of this key, so meshes with equal program, texture and blend but
    // different buffers never share a batch.
    const uint32_t words[6] = {
        _glProgramState->getGLProgram()->getProgram(),
        _textureID,
        _vertexBuffer,
        _indexBuffer,
        _blendType.src,
        _blendType.dst,
    };
    // The 24 bytes are hashed in memory order.
    _materialID = XXH32(words, sizeof(words), 0);
}

// ---- render state ----

void MeshCommand::applyRenderState() {
    RenderStateCache& state = renderState();
    // The cache makes this glEnable happen once per restore cycle, whichever command asks first.
    if (_cullFaceEnabled && !state.cullEnabled) {
        glEnable(GL_CULL_FACE);
        state.cullEnabled = true;
    }
    // The face is set even while culling is off, so it is already right when culling is enabled
    // later.
    if (state.currentCullFace != _cullFace) {
        glCullFace(_cullFace);
        state.currentCullFace = _cullFace;
    }
    if (_depthTestEnabled && !state.depthTestOn) {
        glEnable(GL_DEPTH_TEST);
        state.depthTestOn = true;
    }
    if (_depthWriteEnabled && !state.depthWriteOn) {
        // Depth writes are only turned on here, and restoreRenderState sets the mask back to
        // GL_FALSE.
        glDepthMask(GL_TRUE);
        state.depthWriteOn = true;
    }
}

void MeshCommand::restoreRenderState() {
    RenderStateCache& state = renderState();
    // This turns off everything any mesh command enabled, not only this command's choices, and
    // leaves depth writes off rather than as they were before.
    if (state.cullEnabled) {
        glDisable(GL_CULL_FACE);
        state.cullEnabled = false;
    }
    if (state.depthTestOn) {
        glDisable(GL_DEPTH_TEST);
        state.depthTestOn = false;
    }
    if (state.depthWriteOn) {
        glDepthMask(GL_FALSE);
        state.depthWriteOn = false;
    }
    // Forgetting the face forces the next applyRenderState to call glCullFace again.
    state.currentCullFace = 0;
}

void MeshCommand::resetRenderStateCache() {
    // Only the bookkeeping changes; GL state is left as it is.
    renderState() = RenderStateCache();
}

// ---- vertex array object ----

namespace {

bool vaosOffered() {
    Configuration* configuration = Configuration::getInstance();
    return configuration != nullptr && configuration->supportsShareableVAO();
}

} // namespace

void MeshCommand::buildVAO() {
    // Any previous object is deleted first, so a rebuild never leaves one behind.
    releaseVAO();
    // The state cache binds no object without support: the set-up below
    // would land in the default arrays and the index binding would be lost.
    if (!vaosOffered()) return;
    glGenVertexArraysOES(1, &_vao);
    // The object must be bound before the buffer and attribute calls below so that they are
    // recorded in it.
    GLStateCache::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    // Each bit of the flags is one attribute index, and all 32 indices are checked.
    for (uint32_t i = 0; i < 32; ++i) {
        if (flags & (1u << i)) {
            glEnableVertexAttribArray(i);
        }
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The object is unbound before the buffers, so clearing the element binding does not clear it
    // inside the object.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (_vao != 0) {
        glDeleteVertexArraysOES(1, &_vao);
        _vao = 0;
        // VAO 0 is bound so the cache does not keep a deleted name as current.
        GLStateCache::bindVAO(0);
    }
}

// ---- drawing ----

void MeshCommand::preBatchDraw() {
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);

    // Built on the first batched draw and then kept, so later batches only bind it.
    if (_vao == 0 && vaosOffered()) {
        buildVAO();
    }
    if (_vao != 0) {
        GLStateCache::bindVAO(_vao);
        return;
    }
    // Without a vertex array object, the buffers and attributes are set up on every batch.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    _glProgramState->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::setColorAndPalette() {
    // Sent on every draw. setLightUniforms may later overwrite it with an ambient-scaled colour
    // for programs without normals.
    _glProgramState->setUniformVec4("u_color", _displayColor);
    if (_matrixPaletteSize != 0 && _matrixPalette != nullptr) {
        // The shared program state keeps the callback after this command is
        // gone; through the weak link it then sends nothing.
        if (!_paletteLink) {
            // Made once and held for the command's whole life. Destroying the command expires
            // every weak copy the callbacks hold.
            _paletteLink = std::make_shared<MeshCommand*>(this);
        }
        std::weak_ptr<MeshCommand*> link = _paletteLink;
        // The callback captures only the weak link, never this.
        _glProgramState->setUniformCallback("u_matrixPalette", [link](GLProgram* program, Uniform* uniform) {
            if (std::shared_ptr<MeshCommand*> command = link.lock()) {
                (*command)->setMatrixPaletteUniform(program, uniform);
            }
        });
    }
}

void MeshCommand::drawAndCount() {
    // A null pointer here means the indices are read from the bound element buffer, starting at
    // offset 0.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (Director::hasInstance()) {
        if (Renderer* renderer = Director::getInstance()->getRenderer()) {
            renderer->addDrawnBatches(1);
            // A negative index count is counted as 0 vertices.
            renderer->addDrawnVertices(static_cast<uint64_t>(_indexCount > 0 ? _indexCount : 0));
        }
    }
}

void MeshCommand::batchDraw() {
    applyRenderState();
    setColorAndPalette();
    // The uniforms are applied after the program, so the u_color and palette values set above are
    // the ones sent.
    _glProgramState->applyGLProgram(_mv);
    _glProgramState->applyUniforms();
    // With no lights, u_color keeps the plain display colour.
    if (!runningSceneLights().empty()) {
        setLightUniforms();
    }
    drawAndCount();
}

void MeshCommand::postBatchDraw() {
    restoreRenderState();
    // The batch may have been set up by another command of the same
    // material, from its vertex array object: unbind whichever is bound
    // before touching buffer bindings, or the element binding would be
    // cleared inside that object.
    GLStateCache::bindVAO(0);
    // With its own object, the buffer bindings live inside it, so there is nothing to clear.
    if (_vao == 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void MeshCommand::execute() {
    applyRenderState();
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    // Outside a batch the vertex array object is never used, and the buffers are bound directly.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    setColorAndPalette();
    _glProgramState->apply(_mv);
    // Lights are sent after apply, so their u_color overrides the one set above.
    if (!runningSceneLights().empty()) {
        setLightUniforms();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    drawAndCount();
    restoreRenderState();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::setMatrixPaletteUniform(GLProgram* /*glProgram*/, Uniform* uniform) {
    // Sends nothing when the palette was cleared after the callback was installed.
    if (uniform == nullptr || _matrixPalette == nullptr || _matrixPaletteSize <= 0) {
        return;
    }
    // The count is in four-float rows. Example: 20 joints at three rows each send 60 rows, which
    // is 240 floats.
    glUniform4fv(uniform->location, _matrixPaletteSize, reinterpret_cast<const GLfloat*>(_matrixPalette));
}

// ---- lights ----

void MeshCommand::resetLightUniformValues() {
    int maxDir = 0;
    int maxPoint = 0;
    int maxSpot = 0;
    lightLimits(&maxDir, &maxPoint, &maxSpot);
    // Negative limits clamp to 0, which gives empty arrays and no uniforms for that light type.
    maxDir = maxDir > 0 ? maxDir : 0;
    maxPoint = maxPoint > 0 ? maxPoint : 0;
    maxSpot = maxSpot > 0 ? maxSpot : 0;

    LightUniformValues& values = lightValues();
    // assign both resizes and zeroes, so unused slots send a zero colour that adds no light.
    values.dirColors.assign(maxDir, Vec3(0.0f, 0.0f, 0.0f));
    values.dirDirections.assign(maxDir, Vec3(0.0f, 0.0f, 0.0f));
    values.pointColors.assign(maxPoint, Vec3(0.0f, 0.0f, 0.0f));
    values.pointPositions.assign(maxPoint, Vec3(0.0f, 0.0f, 0.0f));
    values.pointRangeInverses.assign(maxPoint, 0.0f);
    values.spotColors.assign(maxSpot, Vec3(0.0f, 0.0f, 0.0f));
    values.spotPositions.assign(maxSpot, Vec3(0.0f, 0.0f, 0.0f));
    values.spotDirections.assign(maxSpot, Vec3(0.0f, 0.0f, 0.0f));
    values.spotInnerAngleCos.assign(maxSpot, 0.0f);
    values.spotOuterAngleCos.assign(maxSpot, 0.0f);
    values.spotRangeInverses.assign(maxSpot, 0.0f);
}

void MeshCommand::setLightUniforms() {
    if (_glProgramState == nullptr || _glProgramState->getGLProgram() == nullptr) {
        return;
    }
    GLProgram* program = _glProgramState->getGLProgram();
    const std::vector<BaseLight*>& lights = runningSceneLights();

    auto affectsMesh = [this](const BaseLight* light) {
        return light->isEnabled() && (light->getLightFlag() & _lightMask) != 0;
    };

    // Only the normal attribute bit decides which path is taken.
    if ((_glProgramState->getVertexAttribsFlags() & (1u << GLProgram::VERTEX_ATTRIB_NORMAL)) == 0) {
        // No normals: only ambient light counts, folded into u_color.
        Vec3 ambient(0.0f, 0.0f, 0.0f);
        bool any = false;
        for (const BaseLight* light : lights) {
            // Only enabled ambient lights that meet the mask are counted.
            if (light->getLightType() != LightType::AMBIENT || !affectsMesh(light)) {
                continue;
            }
            const Color3B& color = light->getDisplayedColor();
            const float intensity = light->getIntensity();
            ambient.x += color.r * intensity;
            ambient.y += color.g * intensity;
            ambient.z += color.b * intensity;
            any = true;
        }
        // With no ambient light, ambient stays 0, so u_color's RGB becomes black and only alpha is
        // kept. Example: one white ambient light at intensity 1 gives (1, 1, 1) and the colour is
        // unchanged.
        if (any) {
            ambient = ambient * (1.0f / 255.0f);
        }
        program->setUniformFloat4(program->getUniformLocationForName("u_color"), _displayColor.x * ambient.x,
                                  _displayColor.y * ambient.y, _displayColor.z * ambient.z, _displayColor.w);
        return;
    }

    // The arrays are re-zeroed on every call, so no light from the previous mesh stays in a slot.
    resetLightUniformValues();
    LightUniformValues& values = lightValues();
    const size_t maxDir = values.dirColors.size();
    const size_t maxPoint = values.pointColors.size();
    const size_t maxSpot = values.spotColors.size();
    size_t dirCount = 0;
    size_t pointCount = 0;
    size_t spotCount = 0;
    Vec3 ambient(0.0f, 0.0f, 0.0f);

    for (const BaseLight* light : lights) {
        if (!affectsMesh(light)) {
            continue;
        }
        const Vec3 color = lightColor(light);
        switch (light->getLightType()) {
        case LightType::DIRECTIONAL:
            // Lights beyond a type's limit are dropped, in scene order.
            if (dirCount < maxDir) {
                const auto* directional = dynamic_cast<const DirectionLight*>(light);
                // A light that reports this type but is not of the matching class is skipped
                // without using up a slot.
                if (directional == nullptr) {
                    break;
                }
                values.dirColors[dirCount] = color;
                values.dirDirections[dirCount] = directional->getDirectionInWorld();
                ++dirCount;
            }
            break;
        case LightType::POINT:
            if (pointCount < maxPoint) {
                const auto* point = dynamic_cast<const PointLight*>(light);
                if (point == nullptr) {
                    break;
                }
                values.pointColors[pointCount] = color;
                values.pointPositions[pointCount] = worldTranslation(point);
                values.pointRangeInverses[pointCount] = 1.0f / point->getRange();
                ++pointCount;
            }
            break;
        case LightType::SPOT:
            if (spotCount < maxSpot) {
                const auto* spot = dynamic_cast<const SpotLight*>(light);
                if (spot == nullptr) {
                    break;
                }
                values.spotColors[spotCount] = color;
                values.spotPositions[spotCount] = worldTranslation(spot);
                values.spotDirections[spotCount] = spot->getDirectionInWorld();
                values.spotInnerAngleCos[spotCount] = spot->getCosInnerAngle();
                values.spotOuterAngleCos[spotCount] = spot->getCosOuterAngle();
                values.spotRangeInverses[spotCount] = 1.0f / spot->getRange();
                ++spotCount;
            }
            break;
        case LightType::AMBIENT:
            // Ambient lights are summed without any limit, unlike the other types.
            ambient = ambient + color;
            break;
        }
    }

    // Whole arrays are sent, zero slots included, so the shader always receives its full array
    // size.
    auto send3 = [program](const char* name, const std::vector<Vec3>& data) {
        program->setUniformFloat3Array(program->getUniformLocationForName(name),
                                       reinterpret_cast<const float*>(data.data()), static_cast<int32_t>(data.size()));
    };
    auto send1 = [program](const char* name, const std::vector<float>& data) {
        program->setUniformFloatArray(program->getUniformLocationForName(name), data.data(),
                                      static_cast<int32_t>(data.size()));
    };
    // A type whose limit is 0 sends no uniforms at all.
    if (maxDir > 0) {
        send3("u_DirLightSourceColor", values.dirColors);
        send3("u_DirLightSourceDirection", values.dirDirections);
    }
    if (maxPoint > 0) {
        send3("u_PointLightSourceColor", values.pointColors);
        send3("u_PointLightSourcePosition", values.pointPositions);
        send1("u_PointLightSourceRangeInverse", values.pointRangeInverses);
    }
    if (maxSpot > 0) {
        send3("u_SpotLightSourceColor", values.spotColors);
        send3("u_SpotLightSourcePosition", values.spotPositions);
        send3("u_SpotLightSourceDirection", values.spotDirections);
        send1("u_SpotLightSourceInnerAngleCos", values.spotInnerAngleCos);
        send1("u_SpotLightSourceOuterAngleCos", values.spotOuterAngleCos);
        send1("u_SpotLightSourceRangeInverse", values.spotRangeInverses);
    }
    // Always sent, and zero when no ambient light meets the mask.
    program->setUniformFloat3(program->getUniformLocationForName("u_AmbientLightSourceColor"), ambient.x, ambient.y,
                              ambient.z);
}

} // namespace kite
