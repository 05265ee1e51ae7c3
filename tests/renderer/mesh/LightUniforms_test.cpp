// Light uniforms: what a mesh command sends for the running scene's lights,
// with and without normals, per light kind and limit, light mask and enabled
// flag, and that unchanged values and light-less scenes cost no GL call.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Light.h"
#include "MeshTestSupport.h"
#include "support/GLCallRecorder.h"

using kite::AmbientLight;
using kite::Color3B;
using kite::DirectionLight;
using kite::LightFlag;
using kite::MeshCommand;
using kite::PointLight;
using kite::SpotLight;
using kite::Vec3;
using kitetest::GLCallRecorder;
using meshtest::expectFloats;

namespace {

// Twelve light uniform names; lightUniformCalls counts the calls sent to those of them that the
// program has.
const char* const kLightUniforms[] = {
    "u_DirLightSourceColor",         "u_DirLightSourceDirection",      "u_PointLightSourceColor",
    "u_PointLightSourcePosition",    "u_PointLightSourceRangeInverse", "u_SpotLightSourceColor",
    "u_SpotLightSourcePosition",     "u_SpotLightSourceDirection",     "u_SpotLightSourceInnerAngleCos",
    "u_SpotLightSourceOuterAngleCos", "u_SpotLightSourceRangeInverse", "u_AmbientLightSourceColor",
};

class LightUniformsTest : public meshtest::MeshTest {
protected:
    // Draws the command once as a batch of one.
    void drawOnce(MeshCommand& command) {
        // Same order as a batch of one: set-up, the single draw, and then the tear-down that
        // restores the render state.
        command.preBatchDraw();
        command.batchDraw();
        command.postBatchDraw();
    }

    // Uniform calls that went to any light uniform of the program.
    int lightUniformCalls(const GLCallRecorder& rec, kite::GLProgram* program) {
        int calls = 0;
        for (const char* name : kLightUniforms) {
            // Names the program lacks give -1, which is skipped so that calls sent to location -1
            // are not counted under those names.
            const GLint location = program->getUniformLocation(name);
            if (location >= 0) calls += static_cast<int>(rec.uniformsAt(location).size());
        }
        return calls;
    }
};

TEST_F(LightUniformsTest, SceneWithoutLightsSendsNoLightUniforms) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    kite::GLProgram* program = state->getGLProgram();
    // Without this check the loop below could find no light uniforms and pass without testing
    // anything.
    ASSERT_GE(program->getUniformLocation("u_AmbientLightSourceColor"), 0);
    MeshCommand command;
    initCommand(command, state);
    // A mask that admits lights in all of its bits, so that the lack of light uniforms comes from
    // the empty scene and not from masking.
    command.setLightMask(0xFFFF);

    // The program state sends its own (zero) values of the light uniforms
    // with the others; the mesh command adds nothing: no light arrays go out.
    GLCallRecorder rec;
    drawOnce(command);
    EXPECT_EQ(rec.count("DrawElements"), 1);
    for (const char* name : kLightUniforms) {
        for (const kitetest::GLCall& call : rec.uniformsAt(program->getUniformLocation(name))) {
            EXPECT_NE(call.name, "Uniform3fv") << name;
            EXPECT_NE(call.name, "Uniform1fv") << name;
            // args[0] is the location; the values follow from index 1 and must all be zero.
            for (size_t i = 1; i < call.args.size(); ++i) EXPECT_EQ(call.args[i], 0.0) << name;
        }
    }
    // The program state has already sent its values, so a second draw should send no light uniform
    // at all.
    rec.clear();
    drawOnce(command);
    EXPECT_EQ(lightUniformCalls(rec, program), 0) << rec.dump();
}

TEST_F(LightUniformsTest, WithoutNormalsOnlyAmbientLightTintsUColor) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    // Checks that the program has no normal attribute, which is the case where light falls back to
    // tinting u_color.
    ASSERT_EQ(state->getVertexAttribsFlags() & (1u << kite::GLProgram::VERTEX_ATTRIB_NORMAL), 0u);
    kite::GLProgram* program = state->getGLProgram();
    MeshCommand command;
    initCommand(command, state);
    command.setLightMask(0xFFFF);
    command.setDisplayColor(kite::Vec4(1, 1, 1, 1));

    AmbientLight* ambient = AmbientLight::create(Color3B(255, 128, 0));
    scene->addChild(ambient);
    drawOnce(command);
    // Ambient (255,128,0) at intensity 1 gives (1, 128/255, 0); multiplied by a white display
    // colour, the alpha of 1 comes from the display colour.
    expectFloats(readUniform(program, "u_color", 4), {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}, "one ambient light");

    // Two ambient lights add up, each scaled by its intensity; the display colour multiplies.
    ambient->setColor(Color3B(100, 0, 0));
    ambient->setIntensity(0.5f);
    AmbientLight* second = AmbientLight::create(Color3B(50, 10, 0));
    scene->addChild(second);
    command.setDisplayColor(kite::Vec4(1, 0.5f, 1, 0.25f));
    drawOnce(command);
    // Worked example: 0.5 × (100,0,0)/255 plus (50,10,0)/255 is (100/255, 10/255, 0). Times the
    // display colour (1, 0.5, 1, 0.25) that gives (100/255, 5/255, 0, 0.25).
    expectFloats(readUniform(program, "u_color", 4), {100.0f / 255.0f, 0.5f * 10.0f / 255.0f, 0.0f, 0.25f},
                 "two ambient lights");
}

TEST_F(LightUniformsTest, WithoutNormalsAndWithoutAmbientLightTheMeshIsBlackWithItsAlpha) {
    struct Case {
        const char* what;
        // Puts the case's lights under the given holder node.
        void (*setUp)(kite::Node*);
    };
    const Case cases[] = {
        {"directional only", [](kite::Node* s) { s->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE)); }},
        {"ambient outside the mask",
         [](kite::Node* s) {
             AmbientLight* light = AmbientLight::create(Color3B::WHITE);
             // LIGHT3 lies outside the LIGHT0 mask set on the command below.
             light->setLightFlag(LightFlag::LIGHT3);
             s->addChild(light);
         }},
        {"ambient disabled",
         [](kite::Node* s) {
             AmbientLight* light = AmbientLight::create(Color3B::WHITE);
             light->setEnabled(false);
             s->addChild(light);
         }},
    };
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    kite::Node* holder = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh holder and the previous one is removed, so one case's lights
        // cannot light the next.
        if (holder != nullptr) scene->removeChild(holder);
        holder = kite::Node::create();
        scene->addChild(holder);
        c.setUp(holder);
        MeshCommand command;
        initCommand(command, state);
        command.setLightMask(static_cast<uint32_t>(LightFlag::LIGHT0));
        command.setDisplayColor(kite::Vec4(1, 1, 1, 0.75f));
        drawOnce(command);
        // No admitted ambient light gives black RGB; the alpha of 0.75 still comes from the
        // display colour.
        expectFloats(readUniform(state->getGLProgram(), "u_color", 4), {0, 0, 0, 0.75f}, c.what);
    }
}

TEST_F(LightUniformsTest, EachLightKindFillsItsUniforms) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    kite::GLProgram* program = state->getGLProgram();
    MeshCommand command;
    initCommand(command, state);
    command.setLightMask(0xFFFF);

    DirectionLight* sun = DirectionLight::create(Vec3(3, 0, 0), Color3B(255, 0, 0));
    // Intensity scales the colour: (255,0,0) at 0.5 is sent as (0.5, 0, 0).
    sun->setIntensity(0.5f);
    PointLight* bulb = PointLight::create(Vec3(10, 20, 30), Color3B(0, 255, 0), 200.0f);
    SpotLight* spot = SpotLight::create(Vec3(0, -2, 0), Vec3(-5, 6, 7), Color3B(0, 0, 255), 0.5f, 1.0f, 50.0f);
    AmbientLight* ambient = AmbientLight::create(Color3B(51, 51, 51));
    for (kite::Node* light : {static_cast<kite::Node*>(sun), static_cast<kite::Node*>(bulb),
                              static_cast<kite::Node*>(spot), static_cast<kite::Node*>(ambient)}) {
        scene->addChild(light);
    }
    drawOnce(command);

    expectFloats(readUniform(program, "u_DirLightSourceColor", 3), {0.5f, 0, 0}, "directional colour");
    // The direction (3,0,0) is sent normalised as (1,0,0); the tolerance covers float rounding.
    expectFloats(readUniform(program, "u_DirLightSourceDirection", 3), {1, 0, 0}, "directional direction", 1e-4f);
    expectFloats(readUniform(program, "u_PointLightSourceColor", 3), {0, 1, 0}, "point colour");
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {10, 20, 30}, "point position");
    // A range of 200 goes out as its inverse, 0.005.
    expectFloats(readUniform(program, "u_PointLightSourceRangeInverse", 1), {1.0f / 200.0f}, "point range");
    expectFloats(readUniform(program, "u_SpotLightSourceColor", 3), {0, 0, 1}, "spot colour");
    expectFloats(readUniform(program, "u_SpotLightSourcePosition", 3), {-5, 6, 7}, "spot position");
    // SpotLight::create takes the direction first and then the position, so (0,-2,0) normalised
    // gives (0,-1,0) and the position is (-5,6,7).
    expectFloats(readUniform(program, "u_SpotLightSourceDirection", 3), {0, -1, 0}, "spot direction", 1e-4f);
    // The inner and outer angles are given in radians (0.5 and 1.0) and are sent as their cosines.
    expectFloats(readUniform(program, "u_SpotLightSourceInnerAngleCos", 1), {std::cos(0.5f)}, "inner");
    expectFloats(readUniform(program, "u_SpotLightSourceOuterAngleCos", 1), {std::cos(1.0f)}, "outer");
    expectFloats(readUniform(program, "u_SpotLightSourceRangeInverse", 1), {1.0f / 50.0f}, "spot range");
    // 51/255 is exactly 0.2 for each channel.
    expectFloats(readUniform(program, "u_AmbientLightSourceColor", 3), {0.2f, 0.2f, 0.2f}, "ambient");
}

TEST_F(LightUniformsTest, LightsArePlacedInTheWorld) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    kite::GLProgram* program = state->getGLProgram();
    kite::Node* holder = kite::Node::create();
    // The holder is moved by (100,200), so the child light at (1,2,3) is at (101,202,3) in the
    // world.
    holder->setPosition(kite::Vec2(100, 200));
    scene->addChild(holder);
    holder->addChild(PointLight::create(Vec3(1, 2, 3), Color3B::WHITE, 10.0f));
    // Turned a quarter turn about z: a light shining along +x shines along -y in the world.
    kite::Node* turned = kite::Node::create();
    turned->setRotation3D(Vec3(0, 0, 90));
    scene->addChild(turned);
    turned->addChild(DirectionLight::create(Vec3(1, 0, 0), Color3B::WHITE));

    MeshCommand command;
    initCommand(command, state);
    command.setLightMask(0xFFFF);
    drawOnce(command);
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {101, 202, 3}, "point in the world");
    const std::vector<float> dir = readUniform(program, "u_DirLightSourceDirection", 3);
    // Only the size of y is checked, not its sign, together with unit length overall.
    EXPECT_NEAR(std::fabs(dir[0]), 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(dir[1]), 1.0f, 1e-4f);
    EXPECT_NEAR(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2], 1.0f, 1e-4f);
}

TEST_F(LightUniformsTest, OnlyTheFirstEnabledLightsWithinTheLimitAreSent) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    kite::GLProgram* program = state->getGLProgram();
    MeshCommand command;
    initCommand(command, state);
    // New lights carry LIGHT0 by default, so first and second are admitted, and third is admitted
    // through LIGHT1.
    command.setLightMask(static_cast<uint32_t>(LightFlag::LIGHT0) | static_cast<uint32_t>(LightFlag::LIGHT1));

    PointLight* first = PointLight::create(Vec3(1, 0, 0), Color3B(255, 0, 0), 10.0f);
    PointLight* second = PointLight::create(Vec3(2, 0, 0), Color3B(0, 255, 0), 20.0f);
    PointLight* third = PointLight::create(Vec3(3, 0, 0), Color3B(0, 0, 255), 30.0f);
    third->setLightFlag(LightFlag::LIGHT1);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(third);

    drawOnce(command);
    // The program has one point light slot, so only the first admitted point light in scene order
    // is sent.
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {1, 0, 0}, "limit 1: the first");
    expectFloats(readUniform(program, "u_PointLightSourceColor", 3), {1, 0, 0}, "limit 1: the first");

    first->setEnabled(false);
    drawOnce(command);
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {2, 0, 0}, "first disabled");

    // LIGHT5 is outside the LIGHT0|LIGHT1 mask, so the third light becomes the first admitted.
    second->setLightFlag(LightFlag::LIGHT5);  // outside the mask
    drawOnce(command);
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {3, 0, 0}, "second masked out");
    // Range 30 is sent as 1/30.
    expectFloats(readUniform(program, "u_PointLightSourceRangeInverse", 1), {1.0f / 30.0f}, "third's range");

    // No light of a kind: its slots go out as zeros and add no light.
    third->setEnabled(false);
    drawOnce(command);
    // With no point light admitted, the slot goes out as zeros.
    expectFloats(readUniform(program, "u_PointLightSourceColor", 3), {0, 0, 0}, "no point light");
    expectFloats(readUniform(program, "u_PointLightSourcePosition", 3), {0, 0, 0}, "no point light");
}

TEST_F(LightUniformsTest, UnchangedLightsCostNoUniformCalls) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    kite::GLProgram* program = state->getGLProgram();
    MeshCommand command;
    initCommand(command, state);
    command.setLightMask(0xFFFF);
    scene->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B(10, 20, 30)));
    scene->addChild(AmbientLight::create(Color3B(40, 50, 60)));
    // The program is put in use first, because setLightUniforms is called here outside any draw.
    program->use();

    GLCallRecorder rec;
    command.setLightUniforms();
    // Every light uniform of the program went out once, as arrays of the
    // limit's length (one entry each here) and the ambient sum.
    EXPECT_EQ(lightUniformCalls(rec, program), 12) << rec.dump();
    const auto colour = rec.uniformsAt(program->getUniformLocation("u_DirLightSourceColor"));
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0].name, "Uniform3fv");
    // args[1] is the element count of 1, and args[2] is the red of the first light, 10/255.
    EXPECT_EQ(colour[0].args.size(), 2u + 3u);  // location, count, one vec3
    EXPECT_EQ(colour[0].args[1], 1.0);
    EXPECT_NEAR(colour[0].args[2], 10.0 / 255.0, 1e-6);
    const auto ambient = rec.uniformsAt(program->getUniformLocation("u_AmbientLightSourceColor"));
    ASSERT_EQ(ambient.size(), 1u);
    // The ambient sum is a single vec3, so it goes out through the scalar Uniform3f and not as an
    // array.
    EXPECT_EQ(ambient[0].name, "Uniform3f");

    rec.clear();
    // Nothing changed since the last call, so no light uniform is sent again: the command skips
    // values it has already sent.
    command.setLightUniforms();
    EXPECT_EQ(lightUniformCalls(rec, program), 0) << rec.dump();
}

} // namespace
