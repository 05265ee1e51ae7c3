// Render commands on their own: the quad command's material id, custom
// commands, render queues, group commands and their queue ids, and the
// primitive command's vertex streams and draws.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/Director.h"
#include "base/math/Mat4.h"
#include "platform/GL.h"
#include "platform/device/Surface.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/Primitive.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "support/OffscreenGL.h"
#include "support/GLTableOverride.h"
#include "support/LogCapture.h"

using kite::BlendFunc;
using kite::GLProgram;
using kite::GLProgramState;
using kite::QuadCommand;
using kite::RenderCommand;

namespace {

// One off-screen context for the tests that need programs or buffers.
class GLCommandTest : public ::testing::Test {
protected:
    // One 16 x 16 off-screen surface is shared by every test in the suite and made current again
    // in each SetUp.
    static void SetUpTestSuite() { s_surface = kitetest::makeOffscreenSurface(16, 16); }
    static void TearDownTestSuite() { s_surface.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_surface);
        ASSERT_TRUE(s_surface->makeCurrent());
        // Clears cached GL state, so a binding cached by an earlier test cannot cause a needed GL
        // call to be skipped.
        kite::GLStateCache::invalidateStateCache();
    }
    void TearDown() override { kitetest::resetEngineGLState(); }

    // Returns the shared program state for a built-in program name, creating it on first use.
    static GLProgramState* state(const char* key) { return GLProgramState::getOrCreateWithGLProgramName(key); }

    static std::unique_ptr<kite::device::Surface> s_surface;
};

std::unique_ptr<kite::device::Surface> GLCommandTest::s_surface;

} // namespace

// ---------------------------------------------------------------------------
// Quad command material id

TEST_F(GLCommandTest, FreshQuadCommandHasNoMaterial) {
    QuadCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::QUAD_COMMAND);
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_EQ(command.getTextureID(), 0u);
    EXPECT_EQ(command.getBlendType(), BlendFunc::OFF);
    EXPECT_EQ(command.getGLProgramState(), nullptr);
    // Same texture, blend and (no) program state: nothing is recomputed.
    command.init(0, 0, nullptr, BlendFunc::OFF, nullptr, 0, kite::Mat4());
    EXPECT_EQ(command.getMaterialID(), 0u);
}

TEST_F(GLCommandTest, MaterialIdHashesProgramTextureAndBlendFactors) {
    GLProgramState* plain = state(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(plain, nullptr);
    QuadCommand command;
    command.init(0, 7, plain, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
    // The expected id is XXH32 with seed 0 over four 32-bit words in this order: the GL program
    // name, the texture (7, the second init argument), the blend source and the blend destination.
    const uint32_t words[4] = {plain->getGLProgram()->getProgram(), 7, BlendFunc::PREMULTIPLIED_ALPHA.src,
                               BlendFunc::PREMULTIPLIED_ALPHA.dst};
    EXPECT_EQ(command.getMaterialID(), XXH32(words, sizeof(words), 0));
}

TEST_F(GLCommandTest, CommandsOfOneMaterialShareTheIdAndAnyMaterialChangeChangesIt) {
    GLProgramState* plain = state(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    GLProgramState* other = state(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(other, nullptr);
    QuadCommand base, same;
    base.init(0, 3, plain, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
    // same differs from base only in global order (5 against 0), and the ids still match, so the
    // global order is not part of the material id.
    same.init(5, 3, plain, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
    EXPECT_NE(base.getMaterialID(), 0u);
    EXPECT_EQ(base.getMaterialID(), same.getMaterialID());

    const struct {
        const char* what;
        uint32_t texture;
        GLProgramState* state;
        BlendFunc blend;
    } changes[] = {
        {"texture", 4, plain, BlendFunc::PREMULTIPLIED_ALPHA},
        {"program", 3, other, BlendFunc::PREMULTIPLIED_ALPHA},
        {"blend source", 3, plain, BlendFunc::STRAIGHT_ALPHA},
        {"blend destination", 3, plain, BlendFunc{1, 0x301}},
    };
    // Each case changes exactly one input of the hash while keeping the others equal to base's.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        QuadCommand changed;
        changed.init(0, change.texture, change.state, change.blend, nullptr, 0, kite::Mat4());
        EXPECT_NE(changed.getMaterialID(), base.getMaterialID());
        // Re-initialised with the first material, it gets the first id back.
        changed.init(0, 3, plain, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
        EXPECT_EQ(changed.getMaterialID(), base.getMaterialID());
    }
}

TEST_F(GLCommandTest, InitWithTheSameMaterialKeepsTheIdAndStoresTheRest) {
    GLProgramState* plain = state(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(plain, nullptr);
    kite::TexturedQuad quads[2];
    QuadCommand command;
    command.init(0, 3, plain, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
    const uint32_t id = command.getMaterialID();
    kite::Mat4 moved;
    kite::Mat4::createTranslation(1, 2, 3, &moved);
    // The material matches the first init, so the id is kept, while order, quads, count and model
    // view are still replaced.
    command.init(-2.5f, 3, plain, BlendFunc::PREMULTIPLIED_ALPHA, quads, 2, moved);
    EXPECT_EQ(command.getMaterialID(), id);
    EXPECT_EQ(command.getGlobalOrder(), -2.5f);
    EXPECT_EQ(command.getQuads(), quads);
    EXPECT_EQ(command.getQuadCount(), 2);
    EXPECT_EQ(command.getModelView(), moved);
}

TEST_F(GLCommandTest, ProgramWithAUniformOfItsOwnNeverShares) {
    GLProgramState* ownUniform = state(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(ownUniform, nullptr);
    // The check needs a program with at least one uniform. Such a program gets id 0, the same id
    // as a fresh command with no material.
    ASSERT_GT(ownUniform->getUniformCount(), 0);
    QuadCommand command;
    command.init(0, 3, ownUniform, BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 0, kite::Mat4());
    EXPECT_EQ(command.getMaterialID(), 0u);

    kite::TrianglesCommand triangles;
    triangles.init(0, 3, ownUniform, BlendFunc::PREMULTIPLIED_ALPHA, kite::TrianglesCommand::Triangles(),
                   kite::Mat4());
    EXPECT_EQ(triangles.getMaterialID(), 0u);
}

TEST_F(GLCommandTest, TrianglesCommandFormsItsMaterialIdLikeAQuadCommand) {
    GLProgramState* plain = state(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(plain, nullptr);
    QuadCommand quad;
    kite::TrianglesCommand triangles;
    quad.init(0, 9, plain, BlendFunc::STRAIGHT_ALPHA, nullptr, 0, kite::Mat4());
    triangles.init(0, 9, plain, BlendFunc::STRAIGHT_ALPHA, kite::TrianglesCommand::Triangles(), kite::Mat4());
    EXPECT_EQ(triangles.getType(), RenderCommand::Type::TRIANGLES_COMMAND);
    // The same texture, program state and blend give the triangles command the same id as the quad
    // command.
    EXPECT_EQ(triangles.getMaterialID(), quad.getMaterialID());
}

// ---------------------------------------------------------------------------
// Custom command

TEST(CustomCommandTest, InitSetsOnlyTheOrderAndExecuteRunsTheCallbackWhenSet) {
    kite::CustomCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    int runs = 0;
    // func is set before init, and init sets only the order, so the callback survives.
    command.func = [&runs]() { ++runs; };
    command.init(4.0f);
    EXPECT_EQ(command.getGlobalOrder(), 4.0f);
    command.execute();
    EXPECT_EQ(runs, 1);
    // execute runs nothing when func is empty, as the unchanged count below shows.
    command.func = nullptr;
    command.execute(); // nothing to run
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------------------
// Render queue

namespace {

// Collects the global orders in the queue's index order.
std::vector<float> orders(const kite::RenderQueue& queue) {
    std::vector<float> result;
    for (size_t i = 0; i < queue.size(); ++i) result.push_back(queue[i]->getGlobalOrder());
    return result;
}

} // namespace

TEST(RenderQueueTest, SplitsBySignSortsTheSignedListsAndKeepsZerosInArrivalOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // By index: 0:3, 1:0, 2:-1, 3:NaN, 4:1, 5:-7, 6:0, 7:2.
    const float given[] = {3, 0, -1, nan, 1, -7, 0, 2};
    std::vector<std::unique_ptr<kite::CustomCommand>> commands;
    kite::RenderQueue queue;
    for (float order : given) {
        commands.emplace_back(new kite::CustomCommand());
        commands.back()->init(order);
        queue.push_back(commands.back().get());
    }
    EXPECT_EQ(queue.size(), 8u);
    // Before sorting: negatives, zeros, positives, each in arrival order.
    EXPECT_EQ(queue[0], commands[2].get());
    EXPECT_EQ(queue[1], commands[5].get());
    EXPECT_EQ(queue[2], commands[1].get());
    EXPECT_EQ(queue[3], commands[3].get()); // NaN lands among the zeros
    EXPECT_EQ(queue[4], commands[6].get());
    EXPECT_EQ(queue[5], commands[0].get());
    // Indexing past the last of the eight commands returns nullptr.
    EXPECT_EQ(queue[8], nullptr);

    // Sorting puts the negatives in ascending order (-7, -1) and the positives in ascending order
    // (1, 2, 3). The zero group, NaN included, keeps its arrival order.
    queue.sort();
    const std::vector<float> sorted = orders(queue);
    EXPECT_EQ(sorted[0], -7);
    EXPECT_EQ(sorted[1], -1);
    EXPECT_EQ(queue[2], commands[1].get());
    EXPECT_EQ(queue[3], commands[3].get());
    EXPECT_EQ(queue[4], commands[6].get());
    EXPECT_EQ(sorted[5], 1);
    EXPECT_EQ(sorted[6], 2);
    EXPECT_EQ(sorted[7], 3);

    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    // After clear, even index 0 is out of range and returns nullptr.
    EXPECT_EQ(queue[0], nullptr);
}

// ---------------------------------------------------------------------------
// Group commands and their queue ids

TEST(GroupCommandTest, FirstGroupTakesQueueOneAndAFreedIdIsReused) {
    kite::Renderer renderer; // no GL call without initGLView
    kite::GroupCommandManager* manager = renderer.getGroupCommandManager();
    ASSERT_NE(manager, nullptr);
    {
        kite::GroupCommand first(manager);
        EXPECT_EQ(first.getType(), RenderCommand::Type::GROUP_COMMAND);
        // Ids handed to group commands start at 1, so id 0 is never given to a group.
        EXPECT_EQ(first.getRenderQueueID(), 1);
        kite::GroupCommand second(manager);
        EXPECT_EQ(second.getRenderQueueID(), 2);
    }
    // Both groups are gone, yet there are still three queues: the freed ids 1 and 2 keep their
    // queues.
    EXPECT_EQ(renderer.getRenderQueueCount(), 3u);
    kite::GroupCommand again(manager);
    // The lowest free id, 1, is reused rather than a new queue being made.
    EXPECT_EQ(again.getRenderQueueID(), 1);
    EXPECT_EQ(renderer.getRenderQueueCount(), 3u) << "no new queue while an id is free";
}

TEST(GroupCommandTest, ReinitialisingMayTakeAnotherFreeId) {
    kite::Renderer renderer;
    kite::GroupCommandManager* manager = renderer.getGroupCommandManager();
    std::unique_ptr<kite::GroupCommand> first(new kite::GroupCommand(manager));
    kite::GroupCommand second(manager);
    ASSERT_EQ(second.getRenderQueueID(), 2);
    first.reset(); // id 1 is free
    // Re-initialising gives up id 2 and takes the lowest free id, 1.
    second.init(3.0f);
    EXPECT_EQ(second.getRenderQueueID(), 1);
    EXPECT_EQ(second.getGlobalOrder(), 3.0f);
    second.init(0.0f); // gives 1 back and takes the lowest free id: 1 again
    EXPECT_EQ(second.getRenderQueueID(), 1);
    EXPECT_EQ(renderer.getRenderQueueCount(), 3u);
}

TEST(GroupCommandTest, DefaultGroupCommandUsesTheDirectorsRenderer) {
    kite::Renderer* renderer = kite::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    const size_t before = renderer->getRenderQueueCount();
    {
        kite::GroupCommand group;
        // The default-constructed group gets a positive id whose queue exists in the director's
        // renderer.
        EXPECT_GT(group.getRenderQueueID(), 0);
        EXPECT_NE(renderer->getRenderQueue(group.getRenderQueueID()), nullptr);
    }
    // Destroying the group adds no queue, so the count grows by at most the one queue the group
    // may have added.
    EXPECT_LE(renderer->getRenderQueueCount(), before + 1);
    // Destroys the director singleton, so its renderer does not carry into other tests.
    kite::Director::destroyInstance();
}

TEST(GroupCommandTest, GroupCommandOutlivingItsRendererGivesItsIdBackSafely) {
    std::unique_ptr<kite::GroupCommand> group;
    std::unique_ptr<kite::Renderer> renderer(new kite::Renderer());
    group.reset(new kite::GroupCommand(renderer->getGroupCommandManager()));
    EXPECT_EQ(group->getRenderQueueID(), 1);
    renderer.reset();
    kitetest::LogCapture log;
    // The manager is gone with the renderer, yet init still reports id 1.
    group->init(0.0f); // the freed id is still known
    EXPECT_EQ(group->getRenderQueueID(), 1);
    group.reset(); // no renderer left: must not touch it
    // No "no renderer" message is logged when the group is destroyed after its renderer.
    EXPECT_FALSE(log.contains("no renderer"));
}

TEST(GroupCommandTest, WithoutAManagerTheCommandStandsForNoQueue) {
    kitetest::LogCapture log;
    kite::GroupCommand group(nullptr);
    // -1 stands for no render queue. init keeps it at -1 and logs the missing manager.
    EXPECT_EQ(group.getRenderQueueID(), -1);
    group.init(1.0f);
    EXPECT_EQ(group.getRenderQueueID(), -1);
    EXPECT_TRUE(log.contains("no group-command manager"));
}

// ---------------------------------------------------------------------------
// Primitives and vertex streams

namespace {

// One recorded GL call: its name and its arguments, all widened to int64_t. Pointers are stored as
// their integer values, which for buffer-backed draws are byte offsets.
struct Recorded {
    std::string name;
    std::vector<int64_t> args;
};
std::vector<Recorded> s_recorded;
// Holds the original entry points so that the attribute recorders can forward to the real driver.
kite::gl::DispatchTable s_real;

// Only records the draw. It is not forwarded, so nothing is actually drawn.
void GL_APIENTRY recDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    s_recorded.push_back({"DrawElements", {mode, count, type, int64_t(reinterpret_cast<uintptr_t>(indices))}});
}
void GL_APIENTRY recDrawArrays(GLenum mode, GLint first, GLsizei count) {
    s_recorded.push_back({"DrawArrays", {mode, first, count}});
}
void GL_APIENTRY recVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                        GLsizei stride, const void* pointer) {
    s_recorded.push_back({"VertexAttribPointer",
                          {index, size, type, normalized, stride, int64_t(reinterpret_cast<uintptr_t>(pointer))}});
    // The call is forwarded so the real GL attribute state matches what the code set up.
    s_real.VertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void GL_APIENTRY recEnableVertexAttribArray(GLuint index) {
    s_recorded.push_back({"EnableVertexAttribArray", {index}});
    s_real.EnableVertexAttribArray(index);
}

// Records draws (not passed to the driver) and attribute set-up.
class PrimitiveRecorder {
public:
    PrimitiveRecorder() {
        s_recorded.clear();
        // The original table is saved before any entry is replaced, so s_real holds the real
        // functions.
        s_real = _override.original();
        _override.table().DrawElements = &recDrawElements;
        _override.table().DrawArrays = &recDrawArrays;
        _override.table().VertexAttribPointer = &recVertexAttribPointer;
        _override.table().EnableVertexAttribArray = &recEnableVertexAttribArray;
    }
    std::vector<Recorded> named(const std::string& name) const {
        std::vector<Recorded> result;
        for (const auto& r : s_recorded) {
            if (r.name == name) result.push_back(r);
        }
        return result;
    }

private:
    kitetest::GLTableOverride _override;
};

// Binds two streams over one buffer: position is 3 floats at byte 0, and color is 4 normalized
// unsigned bytes at byte 12. Color is set first so the next test can check that pointers are set
// in location order, not in the order they were set.
kite::VertexStreams* streamsOver(kite::GLVertexBuffer* buffer) {
    kite::VertexStreams* streams = kite::VertexStreams::create();
    kite::VertexStreamBinding position;
    position.buffer = buffer;
    position.semantic = GLProgram::VERTEX_ATTRIB_POSITION;
    position.size = 3;
    position.type = GL_FLOAT;
    position.offset = 0;
    // Color starts as a copy of position, so it shares the same buffer and changes only the fields
    // set below.
    kite::VertexStreamBinding color = position;
    color.semantic = GLProgram::VERTEX_ATTRIB_COLOR;
    color.size = 4;
    color.type = GL_UNSIGNED_BYTE;
    color.normalize = true;
    color.offset = 12;
    streams->setStream(color);
    streams->setStream(position);
    return streams;
}

} // namespace

TEST_F(GLCommandTest, PrimitiveDrawsIndicesAtTheByteOffsetOfItsStart) {
    kite::GLVertexBuffer* vertices = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 8);
    ASSERT_NE(vertices, nullptr);
    const struct {
        kite::GLIndexBuffer::IndexType type;
        GLenum glType;
        int64_t offset;
    } cases[] = {
        {kite::GLIndexBuffer::IndexType::INDEX_TYPE_UINT_32, GL_UNSIGNED_INT, 12},
        {kite::GLIndexBuffer::IndexType::INDEX_TYPE_SHORT_16, GL_UNSIGNED_SHORT, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        kite::GLIndexBuffer* indices = kite::GLIndexBuffer::create(c.type, 12);
        ASSERT_NE(indices, nullptr);
        // streamsOver makes new streams on each pass, so the two cases share only the vertex
        // buffer.
        kite::DrawPrimitive* primitive = kite::DrawPrimitive::create(streamsOver(vertices), indices, GL_TRIANGLES);
        primitive->setStart(3);
        primitive->setCount(6);
        // The recorder is made after setup, so it captures only the calls made by draw.
        PrimitiveRecorder gl;
        primitive->draw();
        const auto draws = gl.named("DrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args, (std::vector<int64_t>{GL_TRIANGLES, 6, c.glType, c.offset}));
    }
}

TEST_F(GLCommandTest, VertexStreamsEnableTheirLocationsAndSetPointersInLocationOrder) {
    kite::GLVertexBuffer* vertices = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 3);
    ASSERT_NE(vertices, nullptr);
    // With no index buffer the primitive draws with DrawArrays, using start as first and count as
    // count.
    kite::DrawPrimitive* primitive = kite::DrawPrimitive::create(streamsOver(vertices), nullptr, GL_TRIANGLE_STRIP);
    primitive->setStart(1);
    primitive->setCount(2);
    PrimitiveRecorder gl;
    primitive->draw();
    const auto pointers = gl.named("VertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    // Position, at location 0, is set first even though it was set second. The stride 24 is the
    // buffer's vertex size, and the offsets 0 and 12 come from the bindings.
    EXPECT_EQ(pointers[0].args, (std::vector<int64_t>{0, 3, GL_FLOAT, GL_FALSE, 24, 0}));
    EXPECT_EQ(pointers[1].args, (std::vector<int64_t>{1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, 12}));
    const auto draws = gl.named("DrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<int64_t>{GL_TRIANGLE_STRIP, 1, 2}));
}

TEST_F(GLCommandTest, PrimitiveOutsideItsDataOrWithoutStreamsDrawsNothing) {
    kite::GLVertexBuffer* vertices = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 3);
    kite::GLIndexBuffer* indices = kite::GLIndexBuffer::create(kite::GLIndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    // start 4 + count 3 = 7 is more than the 6 indices.
    kite::DrawPrimitive* past = kite::DrawPrimitive::create(streamsOver(vertices), indices, GL_TRIANGLES);
    past->setStart(4);
    past->setCount(3);
    kite::DrawPrimitive* negative = kite::DrawPrimitive::create(streamsOver(vertices), nullptr, GL_TRIANGLES);
    negative->setStart(-1);
    negative->setCount(3);
    // Without streams nothing is drawn, even though the count is set.
    kite::DrawPrimitive* noStreams = kite::DrawPrimitive::create(nullptr, nullptr, GL_TRIANGLES);
    noStreams->setCount(3);
    // Without indices the range counts vertices: 1 + 3 is past the three.
    kite::DrawPrimitive* pastVertices = kite::DrawPrimitive::create(streamsOver(vertices), nullptr, GL_TRIANGLES);
    pastVertices->setStart(1);
    pastVertices->setCount(3);
    kitetest::LogCapture log;
    PrimitiveRecorder gl;
    EXPECT_FALSE(past->draw());
    EXPECT_FALSE(negative->draw());
    EXPECT_FALSE(noStreams->draw());
    EXPECT_FALSE(pastVertices->draw());
    EXPECT_TRUE(gl.named("DrawElements").empty());
    EXPECT_TRUE(gl.named("DrawArrays").empty());
    EXPECT_TRUE(log.contains("outside the primitive's data"));

    // The last vertices exactly: drawn.
    pastVertices->setCount(2);
    EXPECT_TRUE(pastVertices->draw());
    EXPECT_EQ(gl.named("DrawArrays").size(), 1u);
}

TEST_F(GLCommandTest, BufferUpdatesOutsideTheBufferAreRefused) {
    kite::GLVertexBuffer* vertices = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 4);
    kite::GLIndexBuffer* indices = kite::GLIndexBuffer::create(kite::GLIndexBuffer::IndexType::INDEX_TYPE_UINT_32, 4);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    kite::TexturedVertex data[4];
    const uint32_t idx[4] = {0, 1, 2, 3};
    kitetest::LogCapture log;
    EXPECT_TRUE(vertices->updateVertices(data, 4, 0));
    // One vertex at index 3 is the last of the four, so it fits. Two vertices at index 3 would end
    // at 5 and are refused.
    EXPECT_TRUE(vertices->updateVertices(data, 1, 3));
    EXPECT_FALSE(vertices->updateVertices(data, 2, 3));
    EXPECT_FALSE(vertices->updateVertices(data, 1, -1));
    EXPECT_TRUE(indices->updateIndices(idx, 4, 0));
    // Four indices starting at 1 would end at 5, past the 4 the buffer holds.
    EXPECT_FALSE(indices->updateIndices(idx, 4, 1));
    // A zero vertex size or a negative index count makes create return nullptr.
    EXPECT_EQ(kite::GLVertexBuffer::create(0, 4), nullptr);
    EXPECT_EQ(kite::GLIndexBuffer::create(kite::GLIndexBuffer::IndexType::INDEX_TYPE_SHORT_16, -3), nullptr);
    // The refused updates and creations leave no GL error pending.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
