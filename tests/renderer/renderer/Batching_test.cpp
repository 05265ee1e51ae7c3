// How the renderer turns queued commands into GL draw calls: batching by
// material, ordering, nesting, limits and counters, on both GL paths (with
// and without vertex array objects and mapped buffers).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "RenderTestSupport.h"
#include "base/math/Mat4.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "support/LogCapture.h"

using kite::BlendFunc;
using kite::GLProgram;
using kite::GLProgramState;
using kite::QuadCommand;
using kite::Renderer;
using kite::TexturedQuad;
using kitetest::GLCallRecorder;
using rtest::Draw;
using rtest::draws;
using rtest::lastIndexUpload;
using rtest::lastVertexUpload;
using rtest::MarkCommand;
using rtest::timeline;
using Strings = std::vector<std::string>;

namespace {

// A quad command together with the quads it points at.
struct Quads {
    std::vector<TexturedQuad> quads;
    QuadCommand command;

    // Quad i sits on a grid of 64 quads per row at x = i % 64, y = i / 64, each 1×1; for example,
    // quad 130 lands at (2, 2). The command is given a pointer into this vector. Tests overwrite
    // quads after this constructor and see the new values in the upload, so the command reads them
    // only at render time. The vector must therefore not grow or reallocate before render().
    Quads(GLProgramState* state, const BlendFunc& blend, size_t count, float order = 0.0f) {
        for (size_t i = 0; i < count; ++i) quads.push_back(rtest::makeQuad(float(i % 64), float(i / 64), 1, 1));
        // The count passed to the command is always the vector's size, so both stay in step. The
        // first argument is the global order that decides where the command is drawn.
        command.init(order, 0, state, blend, quads.data(), static_cast<int64_t>(quads.size()), kite::Mat4());
    }
};

// Materials of the tables below: A and B share a program that has no uniform
// of its own and differ in blending; '0' is a program with its own uniform
// (material id 0); 'b' is B without quads.
class Materials {
public:
    // Both states come from rtest::builtinState and may be null. ok() reports whether both were
    // found, and every test asserts it before queuing.
    Materials()
        : _plain(rtest::builtinState(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP)),
          _ownUniform(rtest::builtinState(GLProgram::SHADER_NAME_POSITION_U_COLOR)) {}

    bool ok() const { return _plain != nullptr && _ownUniform != nullptr; }

    // Queues one command per letter; the commands live as long as this object.
    void queue(Renderer& renderer, const std::string& letters) {
        // Each letter adds one command and queues it at once, so the queue order follows the
        // string. The material tables below rely on that order.
        for (char letter : letters) {
            switch (letter) {
                case 'A': _commands.emplace_back(new Quads(_plain, BlendFunc::PREMULTIPLIED_ALPHA, 1)); break;
                case 'B': _commands.emplace_back(new Quads(_plain, BlendFunc::STRAIGHT_ALPHA, 1)); break;
                case 'b': _commands.emplace_back(new Quads(_plain, BlendFunc::STRAIGHT_ALPHA, 0)); break;
                case '0': _commands.emplace_back(new Quads(_ownUniform, BlendFunc::PREMULTIPLIED_ALPHA, 1)); break;
                // FAIL() returns from this function, so an unknown letter stops the loop. Neither
                // it nor any later letter is queued.
                default: FAIL() << "unknown material " << letter;
            }
            // The renderer gets a pointer to a command inside a heap-allocated Quads. The vector
            // holds unique_ptrs, so those addresses stay valid when the vector reallocates as more
            // letters are queued.
            renderer.addCommand(&_commands.back()->command);
        }
    }
    GLProgramState* plain() const { return _plain; }

private:
    GLProgramState* _plain;
    GLProgramState* _ownUniform;
    // Owns every queued Quads. The Materials object must outlive render(), which is why each test
    // or case declares it before queuing and keeps it until after rendering.
    std::vector<std::unique_ptr<Quads>> _commands;
};

// A program state of its own (not the shared one) that counts how often a
// material is set up with it: its position attribute runs a callback at
// every apply.
class CountingState {
public:
    // If the program is missing, _state stays null and get() returns null. Tests assert on that
    // before using the state.
    CountingState() {
        GLProgram* program = kite::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
        if (program == nullptr) return;
        _state = new GLProgramState();
        _state->init(program);
        // The callback runs each time the position attribute is applied. Tests read the resulting
        // count as the number of material set-ups. The lambda captures this, so the object must
        // stay at its address for as long as the renderer may apply the state.
        _state->setVertexAttribCallback(GLProgram::ATTRIBUTE_NAME_POSITION,
                                        [this](kite::VertexAttribute*) { ++applies; });
    }
    // Releases the state created in the constructor.
    ~CountingState() { KT_SAFE_RELEASE(_state); }
    GLProgramState* get() const { return _state; }
    // Public so tests can compare it with the expected number of set-ups after a render.
    int applies = 0;

private:
    GLProgramState* _state = nullptr;
};

} // namespace

// A parameterised fixture; the bool parameter picks one of the two GL paths named below.
class RendererBatchTest : public rtest::RendererTest {};

// Every TEST_P runs twice, once for each value. The name generator turns false into PlainBuffers
// and true into VAOAndMappedBuffers, so a failure names its path.
INSTANTIATE_TEST_SUITE_P(GLPaths, RendererBatchTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("VAOAndMappedBuffers") : std::string("PlainBuffers");
                         });

// The renderer follows the configuration rather than the parameter alone. Where configured() is
// false, the configuration must not offer VAOs either, so both instances then run the plain path.
TEST_P(RendererBatchTest, UsesVertexArrayObjectsExactlyWhenTheGPUConfigurationOffersThem) {
    const bool offered = kite::Configuration::getInstance()->supportsShareableVAO();
    EXPECT_EQ(renderer().usesVAO(), offered);
    if (!configured()) {
        EXPECT_FALSE(offered);
    }
}

// The counters are preset to 3 and 7 so that a frame which reset them, or added zero-sized draws
// to them, would be caught. An empty render must leave both exactly as they were.
TEST_P(RendererBatchTest, EmptyFrameIssuesNoDrawAndLeavesCountersAlone) {
    renderer().addDrawnBatches(3);
    renderer().addDrawnVertices(7);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_TRUE(draws(gl).empty()) << gl.dump();
    EXPECT_EQ(renderer().getDrawnBatches(), 3u);
    EXPECT_EQ(renderer().getDrawnVertices(), 7u);
}

// Two one-quad commands of material A give 2 × 6 = 12 indices in one draw. The drawn-vertices
// counter counts indices, so it reads 12, not the 8 corners.
TEST_P(RendererBatchTest, TwoQuadsOfOneMaterialMakeOneDrawOfTwelveIndices) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    GLCallRecorder gl;
    materials.queue(renderer(), "AA");
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{12, 0}})) << gl.dump();
    EXPECT_EQ(renderer().getDrawnBatches(), 1u);
    EXPECT_EQ(renderer().getDrawnVertices(), 12u);
    // The draw reads the fixed quad pattern: 32-bit indices where the GPU
    // takes them, else 16-bit.
    ASSERT_EQ(gl.named("DrawElements").size(), 1u);
    // For DrawElements, args[0] is the primitive mode and args[2] is the index type. This follows
    // the parameter order of glDrawElements.
    EXPECT_EQ(gl.named("DrawElements")[0].args[0], GL_TRIANGLES);
    EXPECT_EQ(gl.named("DrawElements")[0].args[2],
              renderer().usesWideQuadIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT);
}

// Wide indices and the larger quad limit go together: MAX_QUADS_WIDE is expected only when 32-bit
// indices are offered.
TEST_P(RendererBatchTest, QuadsUse32BitIndicesAndTheLargerBatchExactlyWhenTheGPUTakesThem) {
    const bool offered = kite::Configuration::getInstance()->supportsElementIndexUint();
    EXPECT_EQ(renderer().usesWideQuadIndices(), offered);
    EXPECT_EQ(renderer().getMaxQuads(), offered ? Renderer::MAX_QUADS_WIDE : Renderer::MAX_QUADS);
    if (!configured()) {
        EXPECT_FALSE(offered);
    }
}

// On the narrow path no 16-bit batch could hold this many quads, so the test is skipped there.
TEST_P(RendererBatchTest, FiftyThousandQuadsOfOneMaterialAreOneDrawWith32BitIndices) {
    if (!renderer().usesWideQuadIndices()) GTEST_SKIP() << "the GPU configuration offers no 32-bit indices";
    Materials materials;
    ASSERT_TRUE(materials.ok());
    // 50000 quads give 200000 vertices and 300000 indices. The whole command is expected in a
    // single DrawElements call.
    const size_t total = 50000;
    Quads many(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, total);
    // The last quad's vertices lie past 16-bit reach (vertex 199996 on).
    many.quads[total - 1] = rtest::makeQuad(777.0f, 5, 1, 1);
    renderer().addCommand(&many.command);
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{int64_t(total) * 6, 0}})) << gl.dump();
    ASSERT_EQ(gl.named("DrawElements").size(), 1u);
    EXPECT_EQ(gl.named("DrawElements")[0].args[2], GL_UNSIGNED_INT);
    EXPECT_EQ(renderer().getDrawnBatches(), 1u);
    // The "drawn in parts" message would mean the command was split. With the wide limit it must
    // not be.
    EXPECT_FALSE(log.contains("drawn in parts"));
    const auto verts = lastVertexUpload(gl);
    ASSERT_EQ(verts.size(), total * 4);
    // Index (total − 1) × 4 + 1 is the second vertex of the last quad, its bottom-left corner,
    // whose x is 777.
    EXPECT_FLOAT_EQ(verts[(total - 1) * 4 + 1].vertices.x, 777.0f);
}

// One table row: the letters queued with Materials::queue, and the Draws expected. The second
// value of a Draw grows by the indices drawn before it within one upload, so ABA gives 0, 6, 12.
struct MaterialCase {
    const char* letters;
    std::vector<Draw> draws;
};

// Only neighbouring commands of the same material merge. In AAB the two As share 12 indices and B
// follows at 12. In ABB, A takes 6 and the Bs share 12 from 6. Each row expects as many batches as
// draws.
TEST_P(RendererBatchTest, RunsOfOneMaterialShareADrawCall) {
    const MaterialCase cases[] = {
        {"ABA", {{6, 0}, {6, 6}, {6, 12}}},
        {"AAB", {{12, 0}, {6, 12}}},
        {"ABB", {{6, 0}, {12, 6}}},
        // Material id 0 is never merged.
        {"00", {{6, 0}, {6, 6}}},
        {"A0A", {{6, 0}, {6, 6}, {6, 12}}},
        // A command without quads adds nothing but still ends the run.
        {"AbA", {{6, 0}, {6, 6}}},
    };
    // Each case gets fresh Materials and a cleared counter, but the same renderer. Any state a
    // case leaves behind would show up in the next case's draws.
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.letters);
        Materials materials;
        ASSERT_TRUE(materials.ok());
        // The renderer is shared by all cases, so the batch counter is cleared to make each case's
        // count stand alone.
        renderer().clearDrawStats();
        GLCallRecorder gl;
        materials.queue(renderer(), c.letters);
        renderer().render();
        EXPECT_EQ(draws(gl), c.draws) << gl.dump();
        EXPECT_EQ(renderer().getDrawnBatches(), c.draws.size());
    }
}

// The custom command forces the pending quad to be drawn before it runs. The second A then starts
// a fresh upload, which is why both draws begin at 0.
TEST_P(RendererBatchTest, CustomCommandBetweenSameMaterialQuadsSplitsThemAndRunsAfterTheFirstDraw) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    MarkCommand custom("custom");
    GLCallRecorder gl;
    materials.queue(renderer(), "A");
    renderer().addCommand(&custom);
    materials.queue(renderer(), "A");
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"draw:6", "custom", "draw:6"}));
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{6, 0}, {6, 0}}));
}

// A CustomCommand with no func set must not stop the queue; the next command still runs.
TEST_P(RendererBatchTest, CustomCommandWithoutCallbackIsSkipped) {
    kite::CustomCommand empty;
    empty.init(0);
    MarkCommand after("after");
    GLCallRecorder gl;
    renderer().addCommand(&empty);
    renderer().addCommand(&after);
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"after"}));
}

// One ordering case: named marks with their global orders, and the names in the order they must
// run.
struct OrderCase {
    const char* name;
    std::vector<std::pair<std::string, float>> queued;
    Strings drawn;
};

// Expected order: negative orders ascending, then order zero in arrival order, then positive
// orders ascending. NaN is placed with zero, so x (NaN) stays ahead of y (0). −0.0 also counts as
// zero, so c, a, b keep their arrival order.
TEST_P(RendererBatchTest, GlobalOrderDecidesTheDrawingOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const OrderCase cases[] = {
        {"negative, zero in arrival order, positive",
         {{"p2", 2.0f}, {"a", 0.0f}, {"n1", -1.0f}, {"b", 0.0f}},
         {"n1", "a", "b", "p2"}},
        {"NaN counts as zero", {{"x", nan}, {"y", 0.0f}, {"z", -3.0f}, {"w", 1.0f}}, {"z", "x", "y", "w"}},
        {"sorted within each sign",
         {{"n1", -1.0f}, {"p9", 9.0f}, {"n5", -5.0f}, {"p3", 3.0f}, {"n2", -2.0f}},
         {"n5", "n2", "n1", "p3", "p9"}},
        {"zero list keeps arrival order", {{"c", 0.0f}, {"a", 0.0f}, {"b", -0.0f}}, {"c", "a", "b"}},
    };
    // Each case adds fresh marks to the shared renderer and renders once. Nothing queued by one
    // case is left for the next.
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<MarkCommand>> commands;
        GLCallRecorder gl;
        for (const auto& entry : c.queued) {
            commands.emplace_back(new MarkCommand(entry.first, entry.second));
            renderer().addCommand(commands.back().get());
        }
        renderer().render();
        EXPECT_EQ(timeline(gl), c.drawn);
    }
}

// Transparent commands come after every opaque one. They run from highest order down (t5, then
// t1), NaN after them, between the "depth on" and "depth off" marks. The group command itself is
// never queued, so t5 would never be drawn if it went into the group's queue.
TEST_P(RendererBatchTest, TransparentCommandsDrawLastHighestOrderFirstWithDepthTesting) {
    MarkCommand opaque("opaque", 0.0f);
    MarkCommand early("early", -1.0f);
    MarkCommand low("t1", 1.0f);
    MarkCommand high("t5", 5.0f);
    MarkCommand odd("tNaN", std::numeric_limits<float>::quiet_NaN());
    low.setTransparent(true);
    high.setTransparent(true);
    odd.setTransparent(true);
    // A transparent command ignores the queue that is current.
    kite::GroupCommand group(renderer().getGroupCommandManager());
    renderer().addCommand(&low);
    renderer().addCommand(&opaque);
    renderer().pushGroup(group.getRenderQueueID());
    renderer().addCommand(&high);
    renderer().popGroup();
    renderer().addCommand(&odd);
    renderer().addCommand(&early);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"early", "opaque", "depth on", "t5", "t1", "tNaN", "depth off"}));
}

// first has order 2 and second order 1, so first is drawn first. Each transparent quad gets its
// own draw at offset 0, yet the shared material is applied only once.
TEST_P(RendererBatchTest, TransparentQuadsOfOneMaterialAreSetUpOnce) {
    CountingState counting;
    ASSERT_NE(counting.get(), nullptr);
    Quads first(counting.get(), BlendFunc::PREMULTIPLIED_ALPHA, 1, 2.0f);
    Quads second(counting.get(), BlendFunc::PREMULTIPLIED_ALPHA, 1, 1.0f);
    first.command.setTransparent(true);
    second.command.setTransparent(true);
    renderer().addCommand(&first.command);
    renderer().addCommand(&second.command);
    GLCallRecorder gl;
    renderer().render();
    // Each transparent quad is drawn at once, one after the other.
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{6, 0}, {6, 0}})) << gl.dump();
    // One apply for two draws shows that the set-up was reused across the transparent pass.
    EXPECT_EQ(counting.applies, 1);
}

// Orders 3, 2, 1 put the custom command between the two quads. It applies a different program, so
// the renderer must not assume the first quad's material is still current.
TEST_P(RendererBatchTest, TransparentQuadAfterACustomCommandSetsItsMaterialUpAgain) {
    CountingState counting;
    ASSERT_NE(counting.get(), nullptr);
    GLProgramState* other = rtest::builtinState(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(other, nullptr);
    Quads first(counting.get(), BlendFunc::PREMULTIPLIED_ALPHA, 1, 3.0f);
    Quads second(counting.get(), BlendFunc::PREMULTIPLIED_ALPHA, 1, 1.0f);
    // Draws with a program of its own, as drawing nodes do.
    kite::CustomCommand between;
    between.init(2.0f);
    // Applying another state changes the current GL program. The second quad then needs its own
    // set-up again, which the apply count of 2 confirms.
    between.func = [other]() { other->apply(kite::Mat4()); };
    for (kite::RenderCommand* command : std::vector<kite::RenderCommand*>{&first.command, &between, &second.command}) {
        command->setTransparent(true);
        renderer().addCommand(command);
    }
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(counting.applies, 2);
    // The second quad is drawn with its own program again.
    const auto uses = gl.named("UseProgram");
    ASSERT_FALSE(uses.empty());
    // args[0] of UseProgram is the GL program name. The last one used must be the counting state's
    // program.
    EXPECT_EQ(uses.back().args[0], counting.get()->getGLProgram()->getProgram()) << gl.dump();
}

// Trace: queue 0 holds a, outer, e. Outer's queue holds late(1), b, inner, d, first(−1), which
// sorts to first, b, inner, d, late. Inner's queue holds c. Drawing each queue where its group
// sits gives a, first, b, c, d, late, e.
TEST_P(RendererBatchTest, GroupCommandDrawsItsQueueInPlace) {
    kite::GroupCommand outer(renderer().getGroupCommandManager());
    kite::GroupCommand inner(renderer().getGroupCommandManager());
    // Queue 0 is the main queue, the one current after the last pop, so each group's queue must
    // get a different, positive id.
    ASSERT_GT(outer.getRenderQueueID(), 0);
    ASSERT_GT(inner.getRenderQueueID(), 0);
    ASSERT_NE(outer.getRenderQueueID(), inner.getRenderQueueID());
    // All marks without an order use the default order, so they keep arrival order within their
    // queue. late and first are the only ones the sort moves.
    MarkCommand a("a"), b("b"), c("c"), d("d"), e("e"), late("late", 1.0f), first("first", -1.0f);

    GLCallRecorder gl;
    renderer().addCommand(&a);
    renderer().addCommand(&outer);
    renderer().pushGroup(outer.getRenderQueueID());
    EXPECT_EQ(renderer().getCurrentRenderQueueId(), outer.getRenderQueueID());
    renderer().addCommand(&late);  // sorted inside its own queue
    renderer().addCommand(&b);
    renderer().addCommand(&inner);
    renderer().pushGroup(inner.getRenderQueueID());
    renderer().addCommand(&c);
    renderer().popGroup();
    renderer().addCommand(&d);
    renderer().addCommand(&first);
    renderer().popGroup();
    EXPECT_EQ(renderer().getCurrentRenderQueueId(), 0);
    renderer().addCommand(&e);
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"a", "first", "b", "c", "d", "late", "e"}));
}

// A group command draws what is pending before its queue; the queue's last
// quads may then merge with the ones that follow the group.
TEST_P(RendererBatchTest, GroupCommandDrawsPendingQuadsBeforeItsQueue) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    kite::GroupCommand group(renderer().getGroupCommandManager());
    GLCallRecorder gl;
    materials.queue(renderer(), "A");
    renderer().addCommand(&group);
    renderer().pushGroup(group.getRenderQueueID());
    materials.queue(renderer(), "A");
    renderer().popGroup();
    materials.queue(renderer(), "A");
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{6, 0}, {12, 0}})) << gl.dump();
}

// hidden goes into a queue whose group command is never queued, so it is not drawn. The queue is
// still emptied by render(), so hidden cannot turn up in a later frame.
TEST_P(RendererBatchTest, QueueThatNoVisitedGroupNamesIsNotDrawnButEmptied) {
    kite::GroupCommand unused(renderer().getGroupCommandManager());
    MarkCommand hidden("hidden"), shown("shown");
    renderer().pushGroup(unused.getRenderQueueID());
    renderer().addCommand(&hidden);
    renderer().popGroup();
    renderer().addCommand(&shown);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"shown"}));
    // getRenderQueue still finds the queue; only its contents are gone.
    const kite::RenderQueue* queue = renderer().getRenderQueue(unused.getRenderQueueID());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->size(), 0u);
}

// The group command sits inside its own queue. Following it would recurse without end, so the
// renderer logs "being drawn" and skips it, and inside runs only once.
TEST_P(RendererBatchTest, GroupThatNamesAQueueBeingDrawnIsNotFollowedAgain) {
    kite::GroupCommand group(renderer().getGroupCommandManager());
    MarkCommand inside("inside");
    renderer().addCommand(&group);
    renderer().pushGroup(group.getRenderQueueID());
    renderer().addCommand(&inside);
    renderer().addCommand(&group); // names its own queue
    renderer().popGroup();
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"inside"}));
    EXPECT_TRUE(log.contains("being drawn"));
}

// No queue with id 42 was created in this test. stray is refused with a "does not exist" log. The
// second pop finds nothing pushed, logs it, and leaves queue 0 current, so kept is still queued
// and drawn.
TEST_P(RendererBatchTest, CommandsForAMissingQueueAreRefused) {
    MarkCommand stray("stray"), kept("kept");
    kitetest::LogCapture log;
    renderer().pushGroup(42);
    renderer().addCommand(&stray);
    renderer().popGroup();
    renderer().popGroup(); // one pop too many: queue 0 stays
    renderer().addCommand(&kept);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"kept"}));
    EXPECT_TRUE(log.contains("does not exist"));
    EXPECT_TRUE(log.contains("no group was pushed"));
}

// A Renderer on which initGLView was never called must make no GL call at all. It must still empty
// the main queue and every group queue and count no batch, so nothing carries into its first real
// frame.
TEST_P(RendererBatchTest, RenderBeforeInitGLViewDrawsNothingAndEmptiesEveryQueue) {
    Renderer fresh;
    Materials materials;
    ASSERT_TRUE(materials.ok());
    kite::GroupCommand group(fresh.getGroupCommandManager());
    MarkCommand custom("custom"), grouped("grouped");
    materials.queue(fresh, "AA");
    fresh.addCommand(&custom);
    fresh.addCommand(&group);
    fresh.pushGroup(group.getRenderQueueID());
    fresh.addCommand(&grouped);
    fresh.popGroup();
    GLCallRecorder gl;
    fresh.render();
    EXPECT_TRUE(timeline(gl).empty()) << gl.dump();
    EXPECT_EQ(fresh.getRenderQueue(0)->size(), 0u);
    EXPECT_EQ(fresh.getRenderQueue(group.getRenderQueueID())->size(), 0u);
    EXPECT_EQ(fresh.getDrawnBatches(), 0u);
}

// One overflow case: whether the second command shares the first one's material, and the applies
// expected.
struct OverflowCase {
    const char* name;
    bool sameMaterial;
    int setUps;
};

// full holds exactly getMaxQuads() quads, so next cannot join it. The full batch is drawn first,
// and next starts a new batch. With the same blend, the set-up is kept (1 apply); with another
// blend, the material is applied again (2). A fresh CountingState per case keeps the counts apart.
TEST_P(RendererBatchTest, FullQuadBatchIsDrawnBeforeACommandThatWouldOverflowIt) {
    const OverflowCase cases[] = {
        {"same material: the new batch skips the set-up", true, 1},
        {"other material: set up again", false, 2},
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingState counting;
        ASSERT_NE(counting.get(), nullptr);
        Quads full(counting.get(), BlendFunc::PREMULTIPLIED_ALPHA, size_t(renderer().getMaxQuads()));
        Quads next(counting.get(), c.sameMaterial ? BlendFunc::PREMULTIPLIED_ALPHA : BlendFunc::STRAIGHT_ALPHA, 1);
        renderer().addCommand(&full.command);
        renderer().addCommand(&next.command);
        GLCallRecorder gl;
        renderer().render();
        EXPECT_EQ(draws(gl), (std::vector<Draw>{{int64_t(renderer().getMaxQuads()) * 6, 0}, {6, 0}}));
        EXPECT_EQ(counting.applies, c.setUps);
        // The second batch starts again at vertex 0 with the new quad.
        const auto verts = lastVertexUpload(gl);
        ASSERT_EQ(verts.size(), 4u);
        EXPECT_EQ(verts[1].vertices, next.quads[0].bl.vertices);
    }
}

// total is 2 × max + 5 quads. The pending quad is drawn on its own first, since big does not fit
// beside it. big then goes in parts of max, max and 5 quads, the last 5 × 6 = 30 indices. Four
// batches in all.
TEST_P(RendererBatchTest, QuadCommandLargerThanTheArraysIsDrawnInParts) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    const size_t total = 2 * size_t(renderer().getMaxQuads()) + 5;
    Quads pending(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 1);
    Quads big(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, total);
    // Tell the last five quads apart.
    for (size_t i = total - 5; i < total; ++i) big.quads[i] = rtest::makeQuad(1000.0f + float(i), 7, 1, 1);
    renderer().addCommand(&pending.command);
    renderer().addCommand(&big.command);
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    const int64_t full = int64_t(renderer().getMaxQuads()) * 6;
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{6, 0}, {full, 0}, {full, 0}, {30, 0}}));
    EXPECT_EQ(renderer().getDrawnBatches(), 4u);
    EXPECT_EQ(renderer().getDrawnVertices(), uint64_t(6 + 2 * full + 30));
    EXPECT_TRUE(log.contains("drawn in parts"));
    const auto verts = lastVertexUpload(gl);
    ASSERT_EQ(verts.size(), 20u);
    // Upload quad q is command quad total − 5 + q; its bottom-left vertex, index q × 4 + 1, must
    // carry that x.
    for (size_t q = 0; q < 5; ++q) EXPECT_FLOAT_EQ(verts[q * 4 + 1].vertices.x, 1000.0f + float(total - 5 + q));
}

// A command with no state, one with a negative count (−4), and one with a count but no array are
// each logged and skipped. Only the valid A is drawn, alone at offset 0.
TEST_P(RendererBatchTest, UnusableQuadCommandsAreNotDrawn) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    const TexturedQuad quad = rtest::makeQuad(0, 0, 1, 1);
    QuadCommand noState, negative, noQuads;
    noState.init(0, 0, nullptr, BlendFunc::PREMULTIPLIED_ALPHA, &quad, 1, kite::Mat4());
    negative.init(0, 0, materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, &quad, -4, kite::Mat4());
    noQuads.init(0, 0, materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, nullptr, 3, kite::Mat4());
    renderer().addCommand(&noState);
    renderer().addCommand(&negative);
    renderer().addCommand(&noQuads);
    materials.queue(renderer(), "A");
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{6, 0}}));
    EXPECT_TRUE(log.contains("without a program state"));
    EXPECT_TRUE(log.contains("-4 quads"));
    EXPECT_TRUE(log.contains("no quad array"));
}

// mv is translate(100, 50, 3) times scale(2, 3, 1), so a point (x, y, z) maps to (2x + 100, 3y +
// 50, z + 3). The top-left corner (0, 10, 0) becomes (100, 80, 3), and the bottom-right (10, 0, 0)
// becomes (120, 50, 3).
TEST_P(RendererBatchTest, QuadPositionsAreMovedIntoModelViewSpaceWhileColoursAndTexCoordsStay) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    const TexturedQuad quad = rtest::makeQuad(0, 0, 10, 10, kite::Color4B(10, 20, 30, 40));
    kite::Mat4 mv, scale;
    kite::Mat4::createTranslation(100, 50, 3, &mv);
    kite::Mat4::createScale(2, 3, 1, &scale);
    mv.multiply(scale);
    QuadCommand command;
    command.init(0, 0, materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, &quad, 1, mv);
    renderer().addCommand(&command);
    GLCallRecorder gl;
    renderer().render();
    const auto verts = lastVertexUpload(gl);
    ASSERT_EQ(verts.size(), 4u);
    // The upload lists each quad's corners as top-left, bottom-left, top-right, bottom-right.
    // Other tests rely on the same order.
    EXPECT_EQ(verts[0].vertices, kite::Vec3(100, 80, 3)); // top-left
    EXPECT_EQ(verts[1].vertices, kite::Vec3(100, 50, 3)); // bottom-left
    EXPECT_EQ(verts[2].vertices, kite::Vec3(120, 80, 3)); // top-right
    EXPECT_EQ(verts[3].vertices, kite::Vec3(120, 50, 3)); // bottom-right
    EXPECT_EQ(verts[3].colors, kite::Color4B(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(verts[3].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(verts[3].texCoords.v, 1.0f);
    // The quad's own vertices are left as they were.
    EXPECT_EQ(quad.tl.vertices, kite::Vec3(0, 10, 0));
}

namespace {

// Triangles commands over a small fixed triangle.
struct Triangles {
    // Like Quads, the command is given pointers into these vectors, so they must not be resized
    // after construction.
    std::vector<kite::TexturedVertex> verts;
    std::vector<uint16_t> indices;
    kite::TrianglesCommand command;

    Triangles(GLProgramState* state, const BlendFunc& blend, size_t vertexCount, size_t indexCount,
              float order = 0.0f) {
        verts.resize(vertexCount);
        indices.resize(indexCount);
        // Vertex i sits at (i, i % 2, 0), so neighbouring vertices differ and a misplaced one
        // would show.
        for (size_t i = 0; i < vertexCount; ++i) verts[i].vertices = kite::Vec3(float(i), float(i % 2), 0);
        // Indices cycle through 0 … vertexCount − 1. The ternary avoids taking a modulo by zero
        // when a test asks for no vertices.
        for (size_t i = 0; i < indexCount; ++i) indices[i] = static_cast<uint16_t>(i % (vertexCount ? vertexCount : 1));
        kite::TrianglesCommand::Triangles t;
        t.verts = verts.data();
        t.indices = indices.data();
        t.vertCount = static_cast<int64_t>(vertexCount);
        t.indexCount = static_cast<int64_t>(indexCount);
        command.init(order, 0, state, blend, t, kite::Mat4());
    }
};

} // namespace

// first has 3 vertices and indices 0, 1, 2. second has 4 vertices and indices 0, 1, 2, 3, 0, 1,
// shifted by the 3 vertices already in the batch to 3, 4, 5, 6, 3, 4. That gives one draw of 9
// indices over 7 vertices. The counter again counts indices.
TEST_P(RendererBatchTest, TrianglesOfOneMaterialShareADrawWithShiftedIndices) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    Triangles first(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    Triangles second(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 4, 6);
    renderer().addCommand(&first.command);
    renderer().addCommand(&second.command);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{9, 0}}));
    EXPECT_EQ(lastIndexUpload(gl), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 3, 4}));
    EXPECT_EQ(lastVertexUpload(gl).size(), 7u);
    EXPECT_EQ(renderer().getDrawnVertices(), 9u);
}

// Quads and triangles use the same material here, yet each command is drawn separately, as draw:6,
// draw:3, draw:6.
TEST_P(RendererBatchTest, QuadsAndTrianglesNeverShareABatch) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    Triangles triangles(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    GLCallRecorder gl;
    materials.queue(renderer(), "A");
    renderer().addCommand(&triangles.command);
    materials.queue(renderer(), "A");
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"draw:6", "draw:3", "draw:6"}));
}

// One case is a vertex count one past VBO_SIZE, the other an index count one past INDEX_VBO_SIZE.
// Either way the large command is refused with "does not fit", and the small one is drawn alone.
TEST_P(RendererBatchTest, TrianglesCommandLargerThanTheArraysIsRefused) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    const struct {
        size_t vertices;
        size_t indices;
    } cases[] = {{Renderer::VBO_SIZE + 1, 3}, {3, Renderer::INDEX_VBO_SIZE + 1}};
    for (const auto& c : cases) {
        // Tags each case by its vertex count, which differs between the two rows.
        SCOPED_TRACE(c.vertices);
        Triangles big(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, c.vertices, c.indices);
        Triangles small(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
        renderer().addCommand(&big.command);
        renderer().addCommand(&small.command);
        kitetest::LogCapture log;
        GLCallRecorder gl;
        renderer().render();
        EXPECT_EQ(draws(gl), (std::vector<Draw>{{3, 0}}));
        EXPECT_TRUE(log.contains("does not fit"));
    }
}

// bad names vertex 3 of 3, and alsoBad names vertex 0xFFFF. Both are refused, each with one log
// line. good is then first in the batch, so its indices stay 0, 1, 2 and only its 3 vertices are
// uploaded.
TEST_P(RendererBatchTest, TrianglesCommandWithAnIndexPastItsVerticesIsRefused) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    // Index 3 of a three-vertex command would name the next command's first
    // vertex, or a vertex past the upload when none follows.
    Triangles bad(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    bad.indices[2] = 3;
    Triangles good(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    Triangles alsoBad(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    alsoBad.indices[0] = 0xFFFF;
    renderer().addCommand(&bad.command);
    renderer().addCommand(&good.command);
    renderer().addCommand(&alsoBad.command);
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{3, 0}})) << gl.dump();
    EXPECT_EQ(lastIndexUpload(gl), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(lastVertexUpload(gl).size(), 3u);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("past its 3 vertices"));
}

// full uses VBO_SIZE − 1 vertices, so next's 3 more vertices would pass VBO_SIZE. full is drawn
// first, and next's indices start again at 0 instead of being shifted past the full batch.
TEST_P(RendererBatchTest, FullTrianglesBatchIsDrawnBeforeACommandThatWouldOverflowIt) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    Triangles full(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, Renderer::VBO_SIZE - 1, 3);
    Triangles next(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3);
    renderer().addCommand(&full.command);
    renderer().addCommand(&next.command);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(draws(gl), (std::vector<Draw>{{3, 0}, {3, 0}}));
    // The second batch starts at vertex 0 again.
    EXPECT_EQ(lastIndexUpload(gl), (std::vector<uint16_t>{0, 1, 2}));
}

// The primitive command is drawn with DrawArrays, after the pending quad's draw. Both count as
// batches, and the vertices add up to 6 + 3 = 9.
TEST_P(RendererBatchTest, PrimitiveCommandRunsAfterPendingQuadsAndIsCounted) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    kite::GLVertexBuffer* buffer = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 3);
    ASSERT_NE(buffer, nullptr);
    kite::VertexStreams* streams = kite::VertexStreams::create();
    kite::VertexStreamBinding binding;
    binding.buffer = buffer;
    binding.semantic = GLProgram::VERTEX_ATTRIB_POSITION;
    binding.size = 3;
    binding.type = GL_FLOAT;
    ASSERT_TRUE(streams->setStream(binding));
    kite::DrawPrimitive* primitive = kite::DrawPrimitive::create(streams, nullptr, GL_TRIANGLES);
    primitive->setCount(3);
    kite::PrimitiveCommand command;
    command.init(0, 0, materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, primitive, kite::Mat4());

    GLCallRecorder gl;
    materials.queue(renderer(), "A");
    renderer().addCommand(&command);
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"draw:6", "arrays:3"}));
    EXPECT_EQ(renderer().getDrawnBatches(), 2u);
    EXPECT_EQ(renderer().getDrawnVertices(), 9u);
}

// Each case is missing something needed to draw. None may reach GL or touch the counters, which
// are cleared before each case so a stray count would show.
TEST_P(RendererBatchTest, PrimitiveCommandThatDrawsNothingIsNotCounted) {
    Materials materials;
    ASSERT_TRUE(materials.ok());
    kite::GLVertexBuffer* buffer = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 3);
    ASSERT_NE(buffer, nullptr);
    kite::VertexStreams* streams = kite::VertexStreams::create();
    kite::VertexStreamBinding binding;
    binding.buffer = buffer;
    binding.size = 3;
    binding.type = GL_FLOAT;
    ASSERT_TRUE(streams->setStream(binding));
    kite::DrawPrimitive* noStreams = kite::DrawPrimitive::create(nullptr, nullptr, GL_TRIANGLES);
    noStreams->setCount(3);
    kite::DrawPrimitive* pastItsData = kite::DrawPrimitive::create(streams, nullptr, GL_TRIANGLES);
    // The buffer holds only 3 vertices, so a count of 300 reaches past its data.
    pastItsData->setCount(300);
    const struct {
        const char* what;
        GLProgramState* state;
        kite::DrawPrimitive* primitive;
    } cases[] = {
        {"no program state", nullptr, pastItsData},
        {"no primitive", materials.plain(), nullptr},
        {"no vertex streams", materials.plain(), noStreams},
        {"range past its data", materials.plain(), pastItsData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kite::PrimitiveCommand command;
        command.init(0, 0, c.state, BlendFunc::PREMULTIPLIED_ALPHA, c.primitive, kite::Mat4());
        renderer().clearDrawStats();
        renderer().addCommand(&command);
        GLCallRecorder gl;
        renderer().render();
        EXPECT_TRUE(timeline(gl).empty()) << gl.dump();
        EXPECT_EQ(renderer().getDrawnBatches(), 0u);
        EXPECT_EQ(renderer().getDrawnVertices(), 0u);
    }
}

// A bare RenderCommand has no kind the renderer draws. It is skipped, and the command after it
// still runs.
TEST_P(RendererBatchTest, UnknownCommandKindsAreSkipped) {
    kite::RenderCommand unknown;
    MarkCommand after("after");
    renderer().addCommand(&unknown);
    renderer().addCommand(&after);
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"after"}));
}

// Construction makes no GL call. initGLView makes the buffers once; a second call makes no new
// ones. Destroying the renderer deletes every buffer it made and as many vertex array objects as
// were generated: two on the VAO path, none otherwise.
TEST_P(RendererBatchTest, GLObjectsAreMadeOnceAndDeletedWithTheRenderer) {
    GLCallRecorder gl;
    std::unique_ptr<Renderer> own(new Renderer());
    EXPECT_TRUE(gl.calls().empty()) << "construction makes no GL call";
    EXPECT_FALSE(own->isGLViewReady());
    own->initGLView();
    EXPECT_TRUE(own->isGLViewReady());
    const auto made = gl.named("GenBuffers");
    own->initGLView(); // a second call makes nothing new
    EXPECT_EQ(gl.named("GenBuffers").size(), made.size());

    std::vector<double> buffers;
    // The first argument of each GenBuffers call is the count, and the rest are the buffer names.
    // The names collected here must come back in DeleteBuffers.
    for (const auto& call : made) buffers.insert(buffers.end(), call.args.begin() + 1, call.args.end());
    ASSERT_EQ(buffers.size(), 4u);
    const size_t vaos = gl.named("GenVertexArraysOES").size();
    EXPECT_EQ(vaos, own->usesVAO() ? 2u : 0u);

    // The quad index buffer holds the fixed pattern 0,1,2,3,2,1 per quad for
    // every quad of a batch, in 16-bit or (where taken) 32-bit indices; the
    // last quad's indices reach its last vertex.
    const size_t indexSize = own->usesWideQuadIndices() ? 4 : 2;
    const size_t quadIndices = size_t(own->getMaxQuads()) * 6;
    std::vector<uint32_t> pattern;
    std::vector<uint32_t> tail;
    // This picks the element-array upload of the exact quad-index size. It also checks the byte at
    // offset indexSize, the start of the second index, which is 1 in the pattern when read on a
    // little-endian host.
    for (const auto& call : gl.named("BufferData")) {
        if (call.args[0] != GL_ELEMENT_ARRAY_BUFFER || call.args[1] != double(quadIndices * indexSize) ||
            call.data.size() != quadIndices * indexSize || call.data[indexSize] != 1) {
            continue;
        }
        // Reads index i in the buffer's own width, widening 16-bit values so both paths compare
        // the same way.
        const auto index = [&](size_t i) {
            uint32_t value = 0;
            if (indexSize == 4) {
                std::memcpy(&value, call.data.data() + i * 4, 4);
            } else {
                uint16_t narrow = 0;
                std::memcpy(&narrow, call.data.data() + i * 2, 2);
                value = narrow;
            }
            return value;
        };
        for (size_t i = 0; i < 12; ++i) pattern.push_back(index(i));
        for (size_t i = quadIndices - 6; i < quadIndices; ++i) tail.push_back(index(i));
    }
    EXPECT_EQ(pattern, (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // Quad k uses vertices 4k to 4k + 3, so the last quad starts at max × 4 − 4. With a maximum of
    // 3 quads, for example, that is 8, giving 8, 9, 10, 11, 10, 9.
    const uint32_t last = uint32_t(own->getMaxQuads()) * 4 - 4;
    EXPECT_EQ(tail, (std::vector<uint32_t>{last, last + 1, last + 2, last + 3, last + 2, last + 1}));

    gl.clear();
    own.reset();
    std::vector<double> deleted;
    for (const auto& call : gl.named("DeleteBuffers")) deleted.insert(deleted.end(), call.args.begin() + 1, call.args.end());
    // Buffers may be deleted in another order than they were made, so both lists are sorted before
    // they are compared.
    std::sort(buffers.begin(), buffers.end());
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, buffers);
    // This compares the number of delete calls with the number of generate calls, not the names
    // they carried.
    EXPECT_EQ(gl.named("DeleteVertexArraysOES").size(), vaos);
}

namespace {

// Mesh commands over one small triangle in GL buffers of their own.
class Meshes {
public:
    // The mesh is one triangle: 3 vertices of 12 bytes (three floats) and three 16-bit indices. If
    // any buffer or the state is missing, the constructor stops early, and ok() reports it.
    Meshes() {
        _vertices = kite::GLVertexBuffer::create(12, 3);
        _indices = kite::GLIndexBuffer::create(kite::GLIndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3);
        _state = rtest::builtinState(GLProgram::SHADER_3D_POSITION);
        if (_vertices == nullptr || _indices == nullptr || _state == nullptr) return;
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t indices[3] = {0, 1, 2};
        _vertices->updateVertices(positions, 3, 0);
        _indices->updateIndices(indices, 3, 0);
        // The position attribute reads 3 floats with a 12-byte stride from offset 0 of the bound
        // vertex buffer.
        _state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, false, 12, nullptr);
    }
    bool ok() const { return _vertices != nullptr && _indices != nullptr && _state != nullptr; }
    // The GL name of the index buffer. Tests count how often it is bound to find the number of
    // set-ups.
    uint32_t indexBuffer() const { return _indices->getVBO(); }

    // Every command made here shares the same state and buffers, and differs only in blend and
    // order. Meshes owns the commands, so they live until the Meshes object goes.
    kite::MeshCommand* make(const BlendFunc& blend, float order = 0.0f) {
        _commands.emplace_back(new kite::MeshCommand());
        _commands.back()->init(order, 0, _state, blend, _vertices->getVBO(), _indices->getVBO(), GL_TRIANGLES,
                               GL_UNSIGNED_SHORT, 3, kite::Mat4());
        return _commands.back().get();
    }

private:
    kite::GLVertexBuffer* _vertices = nullptr;
    kite::GLIndexBuffer* _indices = nullptr;
    GLProgramState* _state = nullptr;
    std::vector<std::unique_ptr<kite::MeshCommand>> _commands;
};

} // namespace

// A and B differ only in blend. AA shares one set-up, AB needs two, and a quad between two As
// forces a second set-up. In AAqBB, each pair shares one, so there are two set-ups for four mesh
// draws.
TEST_P(RendererBatchTest, ConsecutiveMeshesOfOneMaterialShareOneSetUp) {
    const struct {
        const char* letters; // A, B: meshes of two materials; q: a quad command
        int setUps;
        int meshDraws;
    } cases[] = {{"AA", 1, 2}, {"AB", 2, 2}, {"AqA", 2, 2}, {"AAqBB", 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        Meshes meshes;
        Materials materials;
        ASSERT_TRUE(meshes.ok());
        ASSERT_TRUE(materials.ok());
        for (const char* l = c.letters; *l; ++l) {
            if (*l == 'q') {
                materials.queue(renderer(), "A");
            } else {
                renderer().addCommand(meshes.make(*l == 'A' ? BlendFunc::PREMULTIPLIED_ALPHA : BlendFunc::STRAIGHT_ALPHA));
            }
        }
        GLCallRecorder gl;
        renderer().render();
        int meshDraws = 0;
        // Each mesh draw has 3 indices and each quad draw has 6, so counting 3-index draws gives
        // the mesh draws.
        for (const Draw& draw : draws(gl)) meshDraws += draw.count == 3 ? 1 : 0;
        EXPECT_EQ(meshDraws, c.meshDraws) << gl.dump();
        if (!renderer().usesVAO()) {
            // Without vertex array objects each set-up binds the mesh's indices.
            int setUps = 0;
            for (const auto& call : gl.named("BindBuffer")) {
                if (call.args[0] == GL_ELEMENT_ARRAY_BUFFER && call.args[1] == double(meshes.indexBuffer())) ++setUps;
            }
            EXPECT_EQ(setUps, c.setUps) << gl.dump();
        }
    }
}

// Both bare commands are logged, one line each, and skipped. The transparent one still opens a
// transparent pass, so the "depth on"/"depth off" marks appear with nothing between them.
TEST_P(RendererBatchTest, MeshCommandsWithoutAProgramStateAreNotDrawn) {
    Meshes meshes;
    ASSERT_TRUE(meshes.ok());
    kite::MeshCommand bare, bareTransparent;
    bareTransparent.setTransparent(true);
    MarkCommand after("after");
    renderer().addCommand(&bare);
    renderer().addCommand(meshes.make(BlendFunc::PREMULTIPLIED_ALPHA));
    renderer().addCommand(&bareTransparent);
    renderer().addCommand(&after);
    kitetest::LogCapture log;
    GLCallRecorder gl;
    renderer().render();
    EXPECT_EQ(timeline(gl), (Strings{"draw:3", "after", "depth on", "depth off"}));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("mesh command without a program state"));
}

// The transparent orders are 6, 5, 4, 3, 2, drawn from the top: quad (draw:6), triangles (draw:3),
// then the group's queue (in group). Then the mesh (draw:3) and the primitive (arrays:4). The
// opaque mark comes before all of them.
TEST_P(RendererBatchTest, TransparentCommandsOfEveryKindAreDrawnOneByOne) {
    Materials materials;
    Meshes meshes;
    ASSERT_TRUE(materials.ok());
    ASSERT_TRUE(meshes.ok());
    Quads quads(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 1, 6.0f);
    Triangles triangles(materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, 3, 3, 5.0f);
    kite::GroupCommand group(renderer().getGroupCommandManager());
    group.init(4.0f);
    kite::MeshCommand* mesh = meshes.make(BlendFunc::PREMULTIPLIED_ALPHA, 3.0f);
    kite::GLVertexBuffer* buffer = kite::GLVertexBuffer::create(sizeof(kite::TexturedVertex), 4);
    ASSERT_NE(buffer, nullptr);
    kite::VertexStreams* streams = kite::VertexStreams::create();
    kite::VertexStreamBinding binding;
    binding.buffer = buffer;
    binding.size = 3;
    binding.type = GL_FLOAT;
    ASSERT_TRUE(streams->setStream(binding));
    kite::DrawPrimitive* primitive = kite::DrawPrimitive::create(streams, nullptr, GL_TRIANGLE_STRIP);
    primitive->setCount(4);
    kite::PrimitiveCommand primitiveCommand;
    primitiveCommand.init(2.0f, 0, materials.plain(), BlendFunc::PREMULTIPLIED_ALPHA, primitive, kite::Mat4());
    MarkCommand inGroup("in group"), opaque("opaque");

    for (kite::RenderCommand* command : std::vector<kite::RenderCommand*>{
             &primitiveCommand, mesh, &group, &triangles.command, &quads.command}) {
        command->setTransparent(true);
        renderer().addCommand(command);
    }
    renderer().pushGroup(group.getRenderQueueID());
    renderer().addCommand(&inGroup);
    renderer().popGroup();
    renderer().addCommand(&opaque);
    GLCallRecorder gl;
    renderer().render();
    // Depth testing is turned on again after the group's queue.
    EXPECT_EQ(timeline(gl), (Strings{"opaque", "depth on", "draw:6", "draw:3", "in group", "depth on", "draw:3",
                                     "arrays:4", "depth off"}))
        << gl.dump();
    // The mesh counts itself on the director's renderer, not on this one.
    EXPECT_EQ(renderer().getDrawnBatches(), 3u);
    EXPECT_EQ(renderer().getDrawnVertices(), uint64_t(6 + 3 + 4));
}

// The mesh turns depth testing off when it is done. The transparent pass still needs it, so a
// transparent custom command at a lower order checks it while it runs. Depth testing must be off
// again once render() returns. This is checked for a transparent mesh and for a mesh inside a
// transparent group.
TEST_P(RendererBatchTest, TransparentMeshLeavesThePassesDepthTestOn) {
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "mesh in a transparent group's queue" : "transparent mesh");
        Meshes meshes;
        ASSERT_TRUE(meshes.ok());
        kite::MeshCommand* mesh = meshes.make(BlendFunc::PREMULTIPLIED_ALPHA, 2.0f);
        mesh->setDepthTestEnabled(true); // turned off again when the mesh is done
        kite::GroupCommand group(renderer().getGroupCommandManager());
        group.init(2.0f);
        kite::CustomCommand after;
        after.init(1.0f);
        bool depthTested = false;
        // Samples the live GL state at the moment the custom command runs, after the mesh has
        // finished.
        after.func = [&depthTested]() { depthTested = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; };
        after.setTransparent(true);
        if (grouped) {
            group.setTransparent(true);
            renderer().addCommand(&group);
            renderer().pushGroup(group.getRenderQueueID());
            renderer().addCommand(mesh);
            renderer().popGroup();
        } else {
            mesh->setTransparent(true);
            renderer().addCommand(mesh);
        }
        renderer().addCommand(&after);
        GLCallRecorder gl;
        renderer().render();
        EXPECT_EQ(rtest::draws(gl).size(), 1u) << gl.dump();
        EXPECT_TRUE(depthTested);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
}
