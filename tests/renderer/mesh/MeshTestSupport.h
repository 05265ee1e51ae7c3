// A running headless engine with one triangle in GL buffers (position and
// normal per vertex) and helpers to make mesh commands over it and to read
// uniform values back from GL.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "support/HeadlessApp.h"

namespace meshtest {

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        kite::MeshCommand::resetRenderStateCache();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);

        // A triangle covering the lower left half of the window, facing +z.
        const kite::Size& win = app.director()->getWinSize();
        const float vertices[] = {
            0.0f,      0.0f,       0.0f, 0.0f, 0.0f, 1.0f,  //
            win.width, 0.0f,       0.0f, 0.0f, 0.0f, 1.0f,  //
            0.0f,      win.height, 0.0f, 0.0f, 0.0f, 1.0f,  //
        };
        const GLushort indices[] = {0, 1, 2};
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void TearDown() override {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        kite::MeshCommand::resetRenderStateCache();
    }

    // The shared state of a built-in program, its attributes fed from the
    // triangle buffer (a_normal only when the program has one).
    kite::GLProgramState* stateFor(const char* programName) {
        kite::GLProgramState* state = kite::GLProgramState::getOrCreateWithGLProgramName(programName);
        EXPECT_NE(state, nullptr) << programName;
        if (state == nullptr) return nullptr;
        state->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 24, nullptr);
        state->setVertexAttribPointer("a_normal", 3, GL_FLOAT, false, 24, reinterpret_cast<const void*>(12));
        return state;
    }

    void initCommand(kite::MeshCommand& command, kite::GLProgramState* state, uint32_t texture = 0) {
        command.init(0.0f, texture, state, kite::BlendFunc::OFF, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
                     kite::Mat4());
    }

    // Element 0 of a float uniform (`components` floats), read back from GL.
    static std::vector<float> readUniform(kite::GLProgram* program, const char* name, int components) {
        std::vector<float> values(16, -99.0f);
        const GLint location = program->getUniformLocation(name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetUniformfv(program->getProgram(), location, values.data());
        values.resize(static_cast<size_t>(components));
        return values;
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    GLuint vbo = 0;
    GLuint ibo = 0;
};

inline void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what,
                         float tolerance = 1e-5f) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
    }
}

} // namespace meshtest
