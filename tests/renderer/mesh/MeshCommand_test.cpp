// Mesh command: cull and depth state through the shared render-state cache,
// material ids, batched and unbatched drawing (buffers, vertex array object,
// draw call), the matrix palette, and a real draw read back from GL.
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"

using kite::MeshCommand;
using kitetest::GLCall;
using kitetest::GLCallRecorder;

namespace {

// The fixture supplies stateFor, initCommand, the vbo and ibo buffers, the scene and the app.
class MeshCommandTest : public meshtest::MeshTest {};

// Calls about culling and depth (blending goes through the GL state cache).
std::vector<std::string> stateCalls(const GLCallRecorder& rec) {
    std::vector<std::string> out;
    for (const GLCall& c : rec.calls()) {
        // Only Enable and Disable are filtered by capability; CullFace and DepthMask are kept
        // whatever their argument.
        const bool cullOrDepth = c.args.empty() || c.args[0] == GL_CULL_FACE || c.args[0] == GL_DEPTH_TEST;
        if (((c.name == "Enable" || c.name == "Disable") && cullOrDepth) || c.name == "CullFace" ||
            c.name == "DepthMask") {
            // Each kept call becomes "Name value" with its first argument, the same form that en
            // builds for the expected lists.
            out.push_back(c.name + " " + std::to_string(static_cast<long>(c.args[0])));
        }
    }
    return out;
}

std::string en(const char* name, long value) { return std::string(name) + " " + std::to_string(value); }

TEST_F(MeshCommandTest, NewCommandIsAMeshCommandWithEverythingOff) {
    MeshCommand command;
    EXPECT_EQ(command.getType(), kite::RenderCommand::Type::MESH_COMMAND);
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_EQ(command.getVAO(), 0u);
    EXPECT_EQ(command.getBlendType(), kite::BlendFunc::OFF);
    EXPECT_FALSE(command.isTransparent());
}

TEST_F(MeshCommandTest, ApplyTurnsOnOnlyWhatTheCommandWantsAndTheCacheHasNot) {
    struct Case {
        const char* what;
        bool cull;
        GLenum face;
        bool depthTest;
        bool depthWrite;
        std::vector<std::string> expected;
    };
    // Expected calls in order. The cull face is always set, even with culling off, and nothing is
    // disabled by apply.
    const std::vector<Case> cases = {
        {"everything", true, GL_FRONT, true, true,
         {en("Enable", GL_CULL_FACE), en("CullFace", GL_FRONT), en("Enable", GL_DEPTH_TEST), en("DepthMask", 1)}},
        {"nothing on: the cull face is still set", false, GL_BACK, false, false, {en("CullFace", GL_BACK)}},
        {"culling only", true, GL_BACK, false, false, {en("Enable", GL_CULL_FACE), en("CullFace", GL_BACK)}},
        {"depth write only", false, GL_BACK, false, true, {en("CullFace", GL_BACK), en("DepthMask", 1)}},
    };
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a cache with everything off, so that every wanted state shows up
        // as a call.
        MeshCommand::resetRenderStateCache();
        MeshCommand command;
        initCommand(command, state);
        command.setCullFaceEnabled(c.cull);
        command.setCullFace(c.face);
        command.setDepthTestEnabled(c.depthTest);
        command.setDepthWriteEnabled(c.depthWrite);
        GLCallRecorder rec;
        command.applyRenderState();
        EXPECT_EQ(stateCalls(rec), c.expected);
        // Asked again, the cache knows it is all on already.
        rec.clear();
        // The second apply finds every wanted state already in the cache and sends nothing.
        command.applyRenderState();
        EXPECT_TRUE(stateCalls(rec).empty()) << rec.dump();
        // Restoring leaves GL and the cache off for the next case.
        command.restoreRenderState();
    }
}

TEST_F(MeshCommandTest, RestoreTurnsOffWhatMeshCommandsTurnedOnInGL) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand command;
    initCommand(command, state);
    command.setCullFaceEnabled(true);
    command.setCullFace(GL_FRONT);
    command.setDepthTestEnabled(true);
    command.setDepthWriteEnabled(true);
    // Set directly, bypassing the cache, so that GL agrees with the cache's assumption that writes
    // are off.
    glDepthMask(GL_FALSE);  // the cache assumes writes off until a mesh turns them on

    command.applyRenderState();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_FRONT);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_TRUE);

    GLCallRecorder rec;
    command.restoreRenderState();
    // Restore turns off cull face and depth test and then masks depth writes, in that order.
    EXPECT_EQ(stateCalls(rec),
              (std::vector<std::string>{en("Disable", GL_CULL_FACE), en("Disable", GL_DEPTH_TEST), en("DepthMask", 0)}));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_FALSE);

    // Nothing left to restore; the cull face is forgotten, so the next apply sets it again.
    rec.clear();
    command.restoreRenderState();
    EXPECT_TRUE(stateCalls(rec).empty()) << rec.dump();
    MeshCommand plain;
    initCommand(plain, state);
    plain.setCullFace(GL_FRONT);
    // CullFace GL_FRONT is sent again although it was set before, because restore cleared the
    // cache's cull face.
    plain.applyRenderState();
    EXPECT_EQ(stateCalls(rec), (std::vector<std::string>{en("CullFace", GL_FRONT)}));
    plain.restoreRenderState();
}

TEST_F(MeshCommandTest, ApplyNeverTurnsAnythingOffThatIsRestoresJob) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand culled;
    initCommand(culled, state);
    culled.setCullFaceEnabled(true);
    MeshCommand unculled;
    initCommand(unculled, state);

    culled.applyRenderState();
    unculled.applyRenderState();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Restore works from the shared cache and not from the command's own flags, so unculled turns
    // off what culled turned on.
    unculled.restoreRenderState();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(MeshCommandTest, MaterialIdDependsOnProgramTextureBuffersAndBlend) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    kite::GLProgramState* other = stateFor(kite::GLProgram::SHADER_3D_POSITION_NORMAL);
    MeshCommand a;
    MeshCommand b;
    initCommand(a, state, 5);
    initCommand(b, state, 5);
    // Commands initialised alike get the same non-zero id; each change below must give a different
    // one.
    EXPECT_NE(a.getMaterialID(), 0u);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());

    initCommand(b, state, 6);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    initCommand(b, other, 5);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    b.init(0.0f, 5, state, kite::BlendFunc::STRAIGHT_ALPHA, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, kite::Mat4());
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    // Swapping the vertex and index buffers changes the id, so the order of the buffers counts.
    b.init(0.0f, 5, state, kite::BlendFunc::OFF, ibo, vbo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, kite::Mat4());
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
}

TEST_F(MeshCommandTest, BatchDrawsEachCommandUnderOneMaterialSetUp) {
    // The batch checks below depend on vertex array objects being available.
    ASSERT_TRUE(kite::Configuration::getInstance()->supportsShareableVAO()) << "Mesa offers vertex array objects";
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand first;
    MeshCommand second;
    initCommand(first, state);
    initCommand(second, state);
    first.setDepthTestEnabled(true);
    second.setDepthTestEnabled(true);

    kite::Renderer* renderer = app.director()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    // Zeroing the stats makes the counts below cover only these two draws.
    renderer->clearDrawStats();
    GLCallRecorder rec;
    first.preBatchDraw();
    first.batchDraw();
    // Between one preBatchDraw and one postBatchDraw, the second command only draws with the first
    // one's set-up.
    second.batchDraw();
    second.postBatchDraw();
    // Each draw counts one call and its indices.
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    // Two draws of three indices each give 6.
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);

    // One vertex array object, built from the buffers and the program's attributes.
    ASSERT_EQ(rec.count("GenVertexArraysOES"), 1) << rec.dump();
    EXPECT_NE(first.getVAO(), 0u);
    // Only the command that ran preBatchDraw builds a vertex array object.
    EXPECT_EQ(second.getVAO(), 0u);
    const auto pointers = rec.named("VertexAttribPointer");
    ASSERT_FALSE(pointers.empty());
    EXPECT_EQ(pointers[0].args[0], double(kite::GLProgram::VERTEX_ATTRIB_POSITION));

    const auto draws = rec.named("DrawElements");
    ASSERT_EQ(draws.size(), 2u);
    for (const GLCall& draw : draws) {
        // Mode, three indices, index type, and offset 0 into the index buffer.
        EXPECT_EQ(draw.args, (std::vector<double>{GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0}));
    }
    // Depth test on once for the batch, off at its end.
    EXPECT_EQ(stateCalls(rec),
              (std::vector<std::string>{en("CullFace", GL_BACK), en("Enable", GL_DEPTH_TEST), en("Disable", GL_DEPTH_TEST)}));
    // The last bind is 0, so no vertex array object stays bound after the batch.
    EXPECT_EQ(rec.named("BindVertexArrayOES").back().args[0], 0.0) << rec.dump();

    // The next batch reuses the vertex array object.
    rec.clear();
    first.preBatchDraw();
    first.batchDraw();
    first.postBatchDraw();
    EXPECT_EQ(rec.count("GenVertexArraysOES"), 0);
    // The next batch's first bind is the stored object, and no new one is generated.
    EXPECT_EQ(rec.named("BindVertexArrayOES").front().args[0], double(first.getVAO()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshCommandTest, ExecuteDrawsFromTheBuffersAndCleansUp) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand command;
    initCommand(command, state);
    command.setCullFaceEnabled(true);

    GLCallRecorder rec;
    // execute is the unbatched path: set-up, draw and tear-down in one call.
    command.execute();

    std::vector<std::string> order;
    for (const GLCall& c : rec.calls()) {
        if (c.name == "BindBuffer") {
            order.push_back("bind " + std::to_string(long(c.args[0])) + " " + std::to_string(long(c.args[1])));
        } else if (c.name == "DrawElements") {
            order.push_back("draw");
        }
    }
    // The array buffer and then the index buffer are bound, the draw runs, and the two are unbound
    // in reverse order.
    const std::vector<std::string> expected = {
        "bind " + std::to_string(GL_ARRAY_BUFFER) + " " + std::to_string(vbo),
        "bind " + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + " " + std::to_string(ibo),
        "draw",
        "bind " + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + " 0",
        "bind " + std::to_string(GL_ARRAY_BUFFER) + " 0",
    };
    EXPECT_EQ(order, expected) << rec.dump();
    EXPECT_EQ(rec.count("GenVertexArraysOES"), 0);
    // The culling turned on for this command is off again after execute.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshCommandTest, DisplayColourIsSentAsUColorBeforeEachDraw) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    kite::GLProgram* program = state->getGLProgram();
    MeshCommand red;
    MeshCommand green;
    initCommand(red, state);
    initCommand(green, state);
    red.setDisplayColor(kite::Vec4(1, 0, 0, 1));
    green.setDisplayColor(kite::Vec4(0, 1, 0, 0.5f));

    red.preBatchDraw();
    red.batchDraw();
    // u_color is read back after each draw, so each value is the colour of the command that just
    // drew.
    meshtest::expectFloats(readUniform(program, "u_color", 4), {1, 0, 0, 1}, "first draw");
    green.batchDraw();
    meshtest::expectFloats(readUniform(program, "u_color", 4), {0, 1, 0, 0.5f}, "second draw");
    green.postBatchDraw();
}

TEST_F(MeshCommandTest, DrawnMeshReachesTheFramebuffer) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand command;
    initCommand(command, state);
    command.setDisplayColor(kite::Vec4(0, 1, 0, 1));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    command.execute();
    GLubyte inside[4] = {0, 0, 0, 0};
    GLubyte outside[4] = {0, 0, 0, 0};
    glReadPixels(40, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);  // lower left: in the triangle
    const int w = app.surface().pixelWidth();
    const int h = app.surface().pixelHeight();
    glReadPixels(w - 40, h - 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    // A tolerance of 2 allows for rounding when the colour is converted to bytes.
    EXPECT_NEAR(inside[0], 0, 2);
    EXPECT_NEAR(inside[1], 255, 2);
    EXPECT_NEAR(inside[2], 0, 2);
    EXPECT_NEAR(outside[1], 0, 2);
}

TEST_F(MeshCommandTest, MatrixPaletteGoesOutWithTheGivenRowCount) {
    kite::GLProgramState* state =
        kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(state, nullptr);
    kite::GLProgram* program = state->getGLProgram();
    const GLint location = program->getUniformLocation("u_matrixPalette");
    ASSERT_GE(location, 0);

    const kite::Vec4 rows[3] = {kite::Vec4(1, 2, 3, 4), kite::Vec4(5, 6, 7, 8), kite::Vec4(9, 10, 11, 12)};
    MeshCommand command;
    initCommand(command, state);
    command.setMatrixPalette(rows, 3);

    GLCallRecorder rec;
    command.execute();
    const auto sent = rec.uniformsAt(location);
    ASSERT_EQ(sent.size(), 1u) << rec.dump();
    EXPECT_EQ(sent[0].name, "Uniform4fv");
    // Location, the row count of 3, and then the twelve floats row by row.
    EXPECT_EQ(sent[0].args, (std::vector<double>{double(location), 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

}

TEST_F(MeshCommandTest, PaletteCallbackOfADestroyedCommandSendsNothing) {
    kite::GLProgramState* state =
        kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(state, nullptr);
    const GLint location = state->getGLProgram()->getUniformLocation("u_matrixPalette");
    {
        // The rows and the command go out of scope here, while the shared program state keeps a
        // callback that refers to them.
        std::vector<kite::Vec4> rows(6, kite::Vec4(1, 1, 1, 1));
        MeshCommand skinned;
        initCommand(skinned, state);
        skinned.setMatrixPalette(rows.data(), 6);
        skinned.execute();
    }
    // The shared state still holds the palette callback; a later mesh
    // without a palette on the same program must not reach the dead one.
    MeshCommand later;
    initCommand(later, state);
    GLCallRecorder rec;
    later.execute();
    // The later command sends no palette at all and still draws once.
    EXPECT_TRUE(rec.uniformsAt(location).empty()) << rec.dump();
    EXPECT_EQ(rec.count("DrawElements"), 1);
}

TEST_F(MeshCommandTest, ReleasingTheVertexArrayObjectDeletesIt) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    GLCallRecorder rec;
    {
        MeshCommand command;
        initCommand(command, state);
        command.preBatchDraw();
        // preBatchDraw and postBatchDraw alone are enough to build the vertex array object.
        command.postBatchDraw();
        const GLuint vao = command.getVAO();
        ASSERT_NE(vao, 0u);
        command.releaseVAO();
        EXPECT_EQ(command.getVAO(), 0u);
        ASSERT_EQ(rec.count("DeleteVertexArraysOES"), 1);
        // args[1] holds the first deleted name, which must be the object the command had.
        EXPECT_EQ(rec.named("DeleteVertexArraysOES")[0].args[1], double(vao));

        command.preBatchDraw();  // built again
        command.postBatchDraw();
        ASSERT_NE(command.getVAO(), 0u);
    }
    // One delete comes from releaseVAO and the second from the destructor for the rebuilt object.
    EXPECT_EQ(rec.count("DeleteVertexArraysOES"), 2);  // the destructor deletes the second one
}

TEST_F(MeshCommandTest, WithoutVertexArrayObjectsNoneIsBuiltAndTheBuffersAreUsed) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshCommand command;
    initCommand(command, state);
    // A configuration that has not read the GPU offers no vertex array
    // objects, so the state cache would not bind one.
    kite::Configuration::destroyInstance();
    ASSERT_FALSE(kite::Configuration::getInstance()->supportsShareableVAO());

    GLCallRecorder rec;
    // With no support, buildVAO makes no GL call at all and the VAO stays 0.
    command.buildVAO();
    EXPECT_EQ(command.getVAO(), 0u);
    // Enabling arrays with no object bound would change the state cache's
    // own arrays behind its back.
    EXPECT_TRUE(rec.calls().empty()) << rec.dump();

    command.preBatchDraw();
    command.batchDraw();
    command.postBatchDraw();
    EXPECT_EQ(command.getVAO(), 0u);
    EXPECT_EQ(rec.count("GenVertexArraysOES"), 0);
    EXPECT_EQ(rec.count("DrawElements"), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Reads the GPU again so that later tests get a configuration that offers vertex array
    // objects.
    kite::Configuration::getInstance()->gatherGPUInfo();
}

} // namespace
