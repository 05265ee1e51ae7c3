// TextureAtlas: quad bookkeeping, capacity limits, the index pattern sent to
// GL, and what one draw of a range of quads issues, with and without vertex
// array objects (the parameter: whether the GPU configuration was read).
#include <gtest/gtest.h>

#include <cstring>

#include "TextureTestSupport.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "support/GLCallRecorder.h"

using kite::TextureAtlas;
using kite::TexturedQuad;
using textest::Bytes;
using textest::ConfiguredTest;

namespace {

// Each test gets a 2 x 2 opaque white texture. TearDown releases the atlas before the texture.
class AtlasTest : public ConfiguredTest {
protected:
    void SetUp() override {
        ConfiguredTest::SetUp();
        texture = textest::makeRgbaTexture(2, 2, Bytes(16, 255));
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override {
        if (atlas) atlas->release();
        if (texture) texture->release();
        ConfiguredTest::TearDown();
    }
    // Only one atlas per test is tracked; a second make would overwrite the pointer.
    TextureAtlas* make(int64_t capacity) {
        atlas = new TextureAtlas();
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        return atlas;
    }
    kite::Texture2D* texture = nullptr;
    TextureAtlas* atlas = nullptr;
};

// A quad marked by the x of its first corner.
TexturedQuad marked(float x) {
    // Every other field keeps TexturedQuad's default.
    TexturedQuad quad;
    quad.tl.vertices.x = x;
    return quad;
}

// Returns the marks of quads 0 to getTotalQuads() - 1, in order.
std::vector<float> marks(TextureAtlas* atlas) {
    std::vector<float> out;
    for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) out.push_back(atlas->getQuads()[i].tl.vertices.x);
    return out;
}

// Both out-of-range capacities fail and the texture is not kept, so its count is back to 1 after
// the release. At MAX_CAPACITY the atlas retains the texture (count 2), and growing past the
// maximum fails and leaves the capacity alone.
TEST_P(AtlasTest, CapacityLimitsOfSixteenBitIndices) {
    TextureAtlas* tooBig = new TextureAtlas();
    EXPECT_FALSE(tooBig->initWithTexture(texture, TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_FALSE(tooBig->initWithTexture(texture, -1));
    EXPECT_EQ(tooBig->getTexture(), nullptr);
    tooBig->release();
    EXPECT_EQ(texture->getReferenceCount(), 1u);

    TextureAtlas* full = make(TextureAtlas::MAX_CAPACITY);
    EXPECT_EQ(full->getCapacity(), TextureAtlas::MAX_CAPACITY);
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    EXPECT_FALSE(full->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_EQ(full->getCapacity(), TextureAtlas::MAX_CAPACITY);
    EXPECT_EQ(full->description(), "<TextureAtlas | totalQuads = 0>");
}

TEST_P(AtlasTest, QuadBookkeeping) {
    TextureAtlas* a = make(10);
    // Writing at index 5 of an empty atlas makes the total 6, one past the highest index written.
    // Writing at 2, below it, leaves the total at 6.
    a->updateQuad(marked(5), 5);
    EXPECT_EQ(a->getTotalQuads(), 6);
    a->updateQuad(marked(2), 2);
    EXPECT_EQ(a->getTotalQuads(), 6);

    a->removeAllQuads();
    // Writing at index getTotalQuads() appends, giving marks 1, 2 and 3.
    for (float x : {1.0f, 2.0f, 3.0f}) a->updateQuad(marked(x), a->getTotalQuads());
    a->insertQuad(marked(0), 0);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 3}));
    // Inserting at the total, 4, appends.
    a->insertQuad(marked(9), 4);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 3, 9}));
    a->removeQuadAtIndex(4);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 3}));
    a->removeQuadAtIndex(1);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2, 3}));
    // 3 quads plus 2 gives 5.
    a->increaseTotalQuadsWith(2);
    EXPECT_EQ(a->getTotalQuads(), 5);

    // The same capacity is accepted. Shrinking to 2 cuts the total to 2 and keeps the first two
    // quads.
    EXPECT_TRUE(a->resizeCapacity(10));
    EXPECT_TRUE(a->resizeCapacity(2));
    EXPECT_EQ(a->getCapacity(), 2);
    EXPECT_EQ(a->getTotalQuads(), 2);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2}));
    EXPECT_TRUE(a->resizeCapacity(4));
    EXPECT_EQ(a->getQuads()[3].tl.vertices.x, 0.0f) << "quads added by growing are zero";
}

// Quad q uses vertices 4q to 4q + 3 as two triangles: 4q, 4q+1, 4q+2 and 4q+3, 4q+2, 4q+1.
// Capacity 2 gives 12 indices.
TEST_P(AtlasTest, IndexPatternIsSentOnceAndAgainOnResize) {
    kitetest::GLCallRecorder gl({"BufferData", "BufferSubData"});
    TextureAtlas* a = make(2);
    std::vector<uint16_t> indices;
    for (const kitetest::GLCall& call : gl.named("BufferData")) {
        // Only element-array uploads that carry data count, at 2 bytes an index, and the last one
        // wins.
        if (call.args[0] == GL_ELEMENT_ARRAY_BUFFER && !call.data.empty()) {
            indices.resize(call.data.size() / 2);
            std::memcpy(indices.data(), call.data.data(), call.data.size());
        }
    }
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    gl.clear();
    ASSERT_TRUE(a->resizeCapacity(3));
    bool resent = false;
    for (const kitetest::GLCall& call : gl.named("BufferData")) {
        // Capacity 3 needs 18 indices of 2 bytes, which is 3 x 12 = 36 bytes.
        resent = resent || (call.args[0] == GL_ELEMENT_ARRAY_BUFFER && call.data.size() == 3 * 12);
    }
    EXPECT_TRUE(resent) << gl.dump();
}

TEST_P(AtlasTest, DrawingARangeOfQuads) {
    kite::Director* director = kite::Director::getInstance();
    TextureAtlas* a = make(8);
    for (int i = 0; i < 6; ++i) a->updateQuad(marked(static_cast<float>(i)), i);

    {
        kitetest::GLCallRecorder gl;
        // A count of 0 issues no GL call at all.
        a->drawNumberOfQuads(0, 3);
        EXPECT_TRUE(gl.calls().empty()) << gl.dump();
    }
    const uint64_t batches = director->getRenderer()->getDrawnBatches();
    const uint64_t vertices = director->getRenderer()->getDrawnVertices();
    kitetest::GLCallRecorder gl({"DrawElements", "BindTexture", "BufferSubData", "UnmapBufferOES", "BufferData"});
    // The byte offset is 3 quads x 6 indices x 2 bytes = 36.
    a->drawNumberOfQuads(2, 3);
    ASSERT_EQ(gl.count("DrawElements"), 1);
    // Two quads from quad 3: 12 indices from byte 36.
    EXPECT_EQ(gl.named("DrawElements")[0].args,
              (std::vector<double>{GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 36}));
    // The renderer counts one batch and counts the 12 indices as drawn vertices.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), batches + 1);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), vertices + 12);
    // The six quads in use went up once, before the draw (a mapped buffer
    // is recorded whole).
    std::vector<uint8_t> uploaded;
    int uploads = 0;
    // Whichever way the quads went up, the last upload's bytes are kept and counted, and exactly
    // one upload is allowed.
    for (const kitetest::GLCall& call : gl.calls()) {
        if (call.name == "BufferSubData" || call.name == "UnmapBufferOES") {
            uploaded = call.data;
            ++uploads;
        }
    }
    ASSERT_EQ(uploads, 1) << gl.dump();
    // All six quads in use are uploaded, not just the two drawn; only these six are checked.
    ASSERT_GE(uploaded.size(), 6u * sizeof(TexturedQuad));
    for (size_t i = 0; i < 6; ++i) {
        TexturedQuad quad;
        // Copied out byte by byte because the recorded buffer need not be aligned for a quad.
        std::memcpy(static_cast<void*>(&quad), uploaded.data() + i * sizeof(TexturedQuad), sizeof(quad));
        EXPECT_EQ(quad.tl.vertices.x, static_cast<float>(i));
    }

    // Nothing changed: the next draw sends no vertices.
    gl.clear();
    // drawQuads draws all six quads in use, which is 36 indices.
    a->drawQuads();
    EXPECT_EQ(gl.count("BufferSubData") + gl.count("UnmapBufferOES"), 0) << gl.dump();
    EXPECT_EQ(gl.named("DrawElements").at(0).args[1], 36);
}

// Empty prefix; each instance is named after its parameter.
INSTANTIATE_TEST_SUITE_P(, AtlasTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Configured" : "Unconfigured";
                         });

} // namespace
