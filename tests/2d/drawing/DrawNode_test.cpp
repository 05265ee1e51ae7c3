// Draw node: vertices added per polygon, buffer growth, the outline band's
// geometry (including corners whose edges double back), clearing, uploads
// only after changes, one draw call per buffer, and a filled square with its
// outline read back from an off-screen frame.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "2d/DrawNode.h"
#include "DrawingFixture.h"
#include "platform/GL.h"
#include "renderer/GLProgramState.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

using kite::Color4F;
using kite::DrawNode;
using kite::Vec2;

namespace {

// The scene, renderer and app used below come from DrawingTest, and app.tick runs one frame.
class DrawNodeTest : public drawingtest::DrawingTest {};

const Color4F kRed(1, 0, 0, 1);
const Color4F kBlue(0, 0, 1, 1);

// Corners in the order (x, y), (x+side, y), (x+side, y+side), (x, y+side). The fan and band checks
// index into this order.
std::vector<Vec2> square(float x, float y, float side) {
    return {Vec2(x, y), Vec2(x + side, y), Vec2(x + side, y + side), Vec2(x, y + side)};
}

// The node's draw steps counted through GL: what a frame drew with it.
int drawsOfMode(const kitetest::GLCallRecorder& gl, GLenum mode) {
    // Counts recorded DrawArrays calls whose first argument, the primitive mode, matches. All
    // other recorded calls are ignored.
    int n = 0;
    for (const kitetest::GLCall& call : gl.named("DrawArrays")) {
        if (static_cast<GLenum>(call.args[0]) == mode) ++n;
    }
    return n;
}

// Exposes the point and line buffers, which no public operation fills.
class BufferNode : public DrawNode {
public:
    // Init failure deletes the node and returns null; success autoreleases it like the other
    // create functions.
    static BufferNode* create() {
        auto* node = new BufferNode();
        if (!node->init()) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Makes room first, then writes one point straight into the point buffer. The dirty flag makes
    // the next frame upload it.
    void addPoint(const Vec2& p) {
        ASSERT_TRUE(ensureCapacityPoints(1));
        _pointBuffer[_pointCount].vertices = p;
        _pointBuffer[_pointCount].colors = kite::Color4B(0, 255, 0, 255);
        ++_pointCount;
        _pointsDirty = true;
    }
    void addLine(const Vec2& a, const Vec2& b) {
        // Room for both ends is made first. Each end then starts from a default-constructed
        // vertex, so only its position and colour are set here.
        ASSERT_TRUE(ensureCapacityLines(2));
        for (const Vec2& p : {a, b}) {
            _lineBuffer[_lineCount] = kite::TexturedVertex2D();
            _lineBuffer[_lineCount].vertices = p;
            _lineBuffer[_lineCount].colors = kite::Color4B(255, 255, 0, 255);
            ++_lineCount;
        }
        _linesDirty = true;
    }
};

} // namespace

// Starting capacities are 512 triangle vertices, 64 points and 256 line vertices. The triangle
// buffer counts as dirty before anything is drawn.
TEST_F(DrawNodeTest, FreshNodeHasItsInitialBuffersAndBlending) {
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getBlendFunc(), kite::BlendFunc::PREMULTIPLIED_ALPHA);
    ASSERT_NE(node->getGLProgram(), nullptr);
    EXPECT_EQ(node->getGLProgramState(),
              kite::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    EXPECT_TRUE(node->isTrianglesDirty());
}

TEST_F(DrawNodeTest, VerticesAddedPerPolygon) {
    const std::vector<Vec2> triangle = {Vec2(0, 0), Vec2(10, 0), Vec2(0, 10)};
    const std::vector<Vec2> sq = square(0, 0, 10);
    const std::vector<Vec2> pentagon = {Vec2(0, 0), Vec2(10, 0), Vec2(12, 8), Vec2(5, 12), Vec2(-2, 8)};
    struct Case {
        const char* what;
        const std::vector<Vec2>* points;
        int count;
        float width;
        Color4F border;
        int added;
    };
    // The fill fan takes 3(n - 2) vertices and an outline adds 6n, two triangles per edge. So a
    // triangle gives 3 + 18 = 21, a square 6 + 24 = 30 and a pentagon 9 + 30 = 39. A zero or
    // negative width or a transparent border leaves only the fill, and fewer than three points add
    // nothing.
    const Case cases[] = {
        {"triangle, no outline", &triangle, 3, 0.0f, kBlue, 3},
        {"triangle with outline: one fill triangle and two per edge", &triangle, 3, 1.0f, kBlue, 21},
        {"square, no outline", &sq, 4, 0.0f, kBlue, 6},
        {"square with outline: 9n - 6", &sq, 4, 1.0f, kBlue, 30},
        {"pentagon with outline", &pentagon, 5, 2.0f, kBlue, 39},
        {"transparent border draws no outline", &sq, 4, 1.0f, Color4F(0, 0, 1, 0), 6},
        {"negative width draws no outline", &sq, 4, -1.0f, kBlue, 6},
        {"two points are no polygon", &sq, 2, 1.0f, kBlue, 0},
        {"one point", &sq, 1, 0.0f, kBlue, 0},
        {"no points", &sq, 0, 1.0f, kBlue, 0},
        {"negative count", &sq, -3, 1.0f, kBlue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawNode* node = DrawNode::create();
        node->drawPolygon(c.points->data(), c.count, kRed, c.width, c.border);
        EXPECT_EQ(node->getTriangleVertexCount(), c.added);
    }

    DrawNode* node = DrawNode::create();
    node->drawPolygon(nullptr, 4, kRed, 1.0f, kBlue);
    EXPECT_EQ(node->getTriangleVertexCount(), 0) << "a null array adds nothing";
    node->drawPolygon(triangle.data(), 3, kRed, 0.0f, kBlue);
    node->drawPolygon(sq.data(), 4, kRed, 1.0f, kBlue);
    // 3 from the unoutlined triangle plus 30 from the outlined square.
    EXPECT_EQ(node->getTriangleVertexCount(), 33) << "polygons accumulate";
}

TEST_F(DrawNodeTest, FillIsAFanFromTheFirstPointInTheFillColour) {
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> sq = square(5, 6, 10);
    node->drawPolygon(sq.data(), 4, Color4F(1.0f, 0.5f, 0.0f, 0.5f), 0.0f, kBlue);
    const kite::TexturedVertex2D* v = node->getTriangleVertices();
    // The fan from sq[0] is (0, 1, 2) followed by (0, 2, 3).
    const Vec2 expected[6] = {sq[0], sq[1], sq[2], sq[0], sq[2], sq[3]};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].vertices, expected[i]) << "vertex " << i;
        // 0.5 of 255 is 127.5, and the expected bytes show it becomes 127. Red stays at 255, so
        // the vertex colour is not premultiplied.
        EXPECT_EQ(v[i].colors, kite::Color4B(255, 127, 0, 127)) << "vertex " << i;
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
        EXPECT_EQ(v[i].texCoords.v, 0.0f);
    }
}

TEST_F(DrawNodeTest, SquareOutlineBandCornersLieOnTheDiagonals) {
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> sq = square(0, 0, 10);
    node->drawPolygon(sq.data(), 4, kRed, 1.0f, kBlue);
    ASSERT_EQ(node->getTriangleVertexCount(), 30);
    // The band begins after the fill's 6 vertices, and edge 0's six come first.
    const kite::TexturedVertex2D* band = node->getTriangleVertices() + 6;

    // Edge 0 runs from (0, 0) to (10, 0); its triangles are (a0, a1, b1) and
    // (a0, b0, b1), each corner sqrt(2) from the square's corner.
    const float s = 1.0f;
    // The a corners lie outside the square and the b corners inside, each moved by the width along
    // both axes.
    const Vec2 a0(-s, -s), a1(10 + s, -s), b0(s, s), b1(10 - s, s);
    const Vec2 expected[6] = {a0, a1, b1, a0, b0, b1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(band[i].vertices.x, expected[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(band[i].vertices.y, expected[i].y, 1e-5f) << "vertex " << i;
        EXPECT_EQ(band[i].colors, kite::Color4B(0, 0, 255, 255));
    }
    // The edge's normal (0, 1) on the b side, its opposite on the a side.
    for (int i : {0, 1, 3}) {
        EXPECT_FLOAT_EQ(band[i].texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(band[i].texCoords.v, -1.0f);
    }
    for (int i : {2, 4, 5}) {
        EXPECT_FLOAT_EQ(band[i].texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(band[i].texCoords.v, 1.0f);
    }
    // A straight run (a corner on a line) moves by the unit normal only.
    DrawNode* straight = DrawNode::create();
    const Vec2 withMidpoint[5] = {Vec2(0, 0), Vec2(5, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    straight->drawPolygon(withMidpoint, 5, kRed, 2.0f, kBlue);
    // Skips the 9 fill vertices (three triangles for five points) and edge 0's 6 to reach edge 1.
    // That edge starts at the straight corner (5, 0), so with width 2 its outer vertex sits at (5,
    // -2).
    const kite::TexturedVertex2D* edge1 = straight->getTriangleVertices() + 9 + 6;
    EXPECT_NEAR(edge1[0].vertices.x, 5.0f, 1e-5f);
    EXPECT_NEAR(edge1[0].vertices.y, -2.0f, 1e-5f);
}

TEST_F(DrawNodeTest, OutlineCornersThatDoubleBackStayFiniteAndBounded) {
    struct Case {
        const char* what;
        std::vector<Vec2> points;
    };
    // Each case makes an edge's direction degenerate or reverse: collinear points, a
    // near-zero-width spike, a zero-length edge, or every point the same.
    const Case cases[] = {
        {"three points on a line: the closing edge runs straight back", {Vec2(0, 0), Vec2(10, 0), Vec2(20, 0)}},
        {"a spike a hair wide", {Vec2(0, 0), Vec2(100, 0.001f), Vec2(0, 0.002f)}},
        {"a repeated point (zero-length edge)", {Vec2(0, 0), Vec2(10, 0), Vec2(10, 0), Vec2(0, 10)}},
        {"all points equal", {Vec2(3, 3), Vec2(3, 3), Vec2(3, 3)}},
    };
    const float width = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawNode* node = DrawNode::create();
        const int n = static_cast<int>(c.points.size());
        node->drawPolygon(c.points.data(), n, kRed, width, kBlue);
        // Degenerate input still yields the full 9n - 6 vertices, for example 21 for three points.
        ASSERT_EQ(node->getTriangleVertexCount(), 9 * n - 6);
        const kite::TexturedVertex2D* v = node->getTriangleVertices();
        for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
            ASSERT_TRUE(std::isfinite(v[i].vertices.x) && std::isfinite(v[i].vertices.y)) << "vertex " << i;
            ASSERT_TRUE(std::isfinite(v[i].texCoords.u) && std::isfinite(v[i].texCoords.v)) << "vertex " << i;
        }
        // Every band vertex stays within the corner limit of its point.
        for (int i = 3 * (n - 2); i < node->getTriangleVertexCount(); ++i) {
            float nearest = INFINITY;
            for (const Vec2& p : c.points) nearest = std::min(nearest, p.distance(v[i].vertices));
            EXPECT_LE(nearest, DrawNode::MAX_CORNER_OFFSET * width + 1e-3) << "vertex " << i;
        }
    }
}

TEST_F(DrawNodeTest, CapacityGrowsByTheLargerOfItselfAndTheRequest) {
    DrawNode* node = DrawNode::create();
    // Capacity grows only when count plus request exceeds it, and then by the larger of the
    // capacity and the request: 0 + 600 > 512 gives 512 + 600 = 1112.
    EXPECT_TRUE(node->ensureCapacity(100));
    EXPECT_EQ(node->getTriangleCapacity(), 512) << "room enough: unchanged";
    EXPECT_TRUE(node->ensureCapacity(600));
    EXPECT_EQ(node->getTriangleCapacity(), 1112) << "512 + 600";

    DrawNode* other = DrawNode::create();
    EXPECT_TRUE(other->ensureCapacityPoints(65));
    // 65 exceeds 64, so capacity grows by 65. Likewise 257 exceeds the 256 line vertices and grows
    // them to 513.
    EXPECT_EQ(other->getPointCapacity(), 129) << "64 + 65";
    EXPECT_TRUE(other->ensureCapacityLines(257));
    EXPECT_EQ(other->getLineCapacity(), 513);
    const std::vector<Vec2> sq10 = square(0, 0, 10);
    other->drawPolygon(sq10.data(), 4, kRed, 1.0f, kBlue);
    // 30 + 500 = 530 exceeds 512, and 512 is larger than 500, so the capacity grows by 512 to
    // 1024.
    EXPECT_TRUE(other->ensureCapacity(500));
    EXPECT_EQ(other->getTriangleCapacity(), 1024) << "30 in use + 500 > 512: doubles";

    // Growth keeps what was drawn before it.
    DrawNode* grown = DrawNode::create();
    const std::vector<Vec2> sq = square(1, 2, 3);
    grown->drawPolygon(sq.data(), 4, kRed, 0.0f, kBlue);
    std::vector<Vec2> circle;
    for (int i = 0; i < 200; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 200.0f;
        circle.emplace_back(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
    }
    // 200 outlined points need 9·200 - 6 = 1794 vertices on top of the 6 already used, far beyond
    // 512, so the buffer must grow while drawing.
    grown->drawPolygon(circle.data(), 200, kRed, 1.0f, kBlue);
    EXPECT_EQ(grown->getTriangleVertexCount(), 6 + 9 * 200 - 6);
    EXPECT_GE(grown->getTriangleCapacity(), grown->getTriangleVertexCount());
    // The square drawn before the growth is still at the front of the new buffer.
    EXPECT_EQ(grown->getTriangleVertices()[1].vertices, sq[1]);
}

TEST_F(DrawNodeTest, RefusedGrowthLeavesTheNodeAsItWas) {
    // Captures log output so the refusal message can be checked below.
    kitetest::LogCapture log;
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> sq = square(0, 0, 10);
    node->drawPolygon(sq.data(), 4, kRed, 0.0f, kBlue);
    const kite::TexturedVertex2D* before = node->getTriangleVertices();

    // 6 in use plus INT_MAX - 10 cannot be met. The call returns false and logs a line, while
    // capacity, count and buffer address stay as they were.
    EXPECT_FALSE(node->ensureCapacity(INT_MAX - 10));
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getTriangleVertexCount(), 6);
    EXPECT_EQ(node->getTriangleVertices(), before) << "the buffer was not moved";
    EXPECT_EQ(node->getTriangleVertices()[2].vertices, sq[2]);
    EXPECT_TRUE(log.contains("DrawNode: triangle buffer cannot grow"));
}

TEST_F(DrawNodeTest, ClearForgetsGeometryAndQueuesNothingUntilMoreIsAdded) {
    DrawNode* node = DrawNode::create();
    // Added to the scene so that app.tick draws it.
    scene->addChild(node);
    const std::vector<Vec2> sq = square(10, 10, 50);
    node->drawPolygon(sq.data(), 4, kRed, 0.0f, kBlue);
    app.tick();
    // One batch of 6 vertices, the square's fill.
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);
    EXPECT_FALSE(node->isTrianglesDirty()) << "uploaded by the frame";

    // clear drops the vertex count but keeps the 512-vertex buffer and marks it dirty.
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_TRUE(node->isTrianglesDirty());
    // Visiting by hand shows that an empty node puts no command in queue 0.
    node->visit(renderer, kite::Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0)->size(), 0u) << "an empty node queues no command";
    app.tick();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    EXPECT_TRUE(node->isTrianglesDirty()) << "no draw, no upload";

    // Records only buffer uploads and draws from here on.
    kitetest::GLCallRecorder gl({"BufferData", "DrawArrays"});
    // Three of the square's points make one triangle, so DrawArrays gets a count of 3 in its third
    // argument.
    node->drawPolygon(sq.data(), 3, kRed, 0.0f, kBlue);
    app.tick();
    EXPECT_EQ(gl.count("BufferData"), 1) << "uploaded on the next draw";
    ASSERT_EQ(gl.count("DrawArrays"), 1) << gl.dump();
    EXPECT_EQ(gl.named("DrawArrays")[0].args[2], 3.0);
}

TEST_F(DrawNodeTest, UploadsTheWholeCapacityOnlyAfterAChange) {
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    const std::vector<Vec2> sq = square(10, 10, 50);
    node->drawPolygon(sq.data(), 4, kRed, 1.0f, kBlue);

    // Recording starts after the outlined square (30 vertices) is drawn, so the first frame's
    // upload is counted.
    kitetest::GLCallRecorder gl({"BufferData", "DrawArrays"});
    app.tick();
    ASSERT_EQ(gl.count("BufferData"), 1) << gl.dump();
    // The upload size is the full 512-vertex capacity times 20, not just the 30 vertices in use.
    EXPECT_EQ(gl.named("BufferData")[0].args[1], 512.0 * 20) << "the whole capacity";
    app.tick();
    EXPECT_EQ(gl.count("BufferData"), 1) << "nothing changed: no upload";
    EXPECT_EQ(gl.count("DrawArrays"), 2) << "but drawn each frame";
    // New geometry marks the buffer dirty again, which brings a second upload on the next frame.
    node->drawPolygon(sq.data(), 4, kRed, 0.0f, kBlue);
    app.tick();
    EXPECT_EQ(gl.count("BufferData"), 2);
}

TEST_F(DrawNodeTest, EachNonEmptyBufferIsOneDrawCall) {
    BufferNode* node = BufferNode::create();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    const std::vector<Vec2> sq = square(10, 10, 50);
    // One buffer each holds the 6 fill vertices, two points and one two-vertex line. That gives
    // three draw calls and 10 vertices.
    node->drawPolygon(sq.data(), 4, kRed, 0.0f, kBlue);
    node->addPoint(Vec2(100, 100));
    node->addPoint(Vec2(110, 100));
    node->addLine(Vec2(0, 200), Vec2(300, 200));

    kitetest::GLCallRecorder gl({"DrawArrays", "LineWidth"});
    app.tick();
    EXPECT_EQ(drawsOfMode(gl, GL_TRIANGLES), 1);
    EXPECT_EQ(drawsOfMode(gl, GL_POINTS), 1);
    EXPECT_EQ(drawsOfMode(gl, GL_LINES), 1);
    // Only the line draw sets a line width, and it does so once.
    EXPECT_EQ(gl.count("LineWidth"), 1);
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    EXPECT_EQ(renderer->getDrawnVertices(), 6u + 2u + 2u);
}

TEST_F(DrawNodeTest, FilledSquareWithOutlineIsReadBack) {
    DrawNode* node = DrawNode::create();
    // With the node at (40, 60), the 100-unit square covers 40..140 by 60..160 in the frame the
    // checks read.
    node->setPosition(Vec2(40, 60));
    scene->addChild(node);
    const std::vector<Vec2> sq = square(0, 0, 100);
    node->drawPolygon(sq.data(), 4, kRed, 4.0f, kBlue);
    // A second, half-transparent green square over part of it.
    const std::vector<Vec2> over = square(150, 150, 50);
    // Drawn into the same triangle buffer as the first square, so both go out in one batch of 30 +
    // 6 vertices.
    node->drawPolygon(over.data(), 4, Color4F(0, 1, 0, 0.5f), 0.0f, kBlue);

    const std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_EQ(frame.size(), static_cast<size_t>(drawingtest::kWidth * drawingtest::kHeight * 4));
    EXPECT_EQ(renderer->getDrawnBatches(), 1u) << "both polygons in one draw";
    EXPECT_EQ(renderer->getDrawnVertices(), 30u + 6u);

    EXPECT_TRUE(kitetest::rgbNear(at(frame, 90, 110), {255, 0, 0}, 2)) << "inside the fill";
    // Width 4 spreads the band over 56..64 around the bottom edge at y = 60. So 57 and 62 read
    // blue and 50 reads clear.
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 90, 60), {0, 0, 255}, 2)) << "on the bottom edge's band";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 90, 57), {0, 0, 255}, 2)) << "the band reaches outside";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 90, 62), {0, 0, 255}, 2)) << "and inside";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 90, 50), {0, 0, 0}, 0)) << "below the band";
    // The corner (40, 60) moved by 4 on both axes lands at (36, 56), which puts (37, 57) inside
    // the band's corner.
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 37, 57), {0, 0, 255}, 2)) << "the mitred corner";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 20, 110), {0, 0, 0}, 0)) << "left of the square";
    // Premultiplied on the way: half of green over black.
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 215, 235), {0, 127, 0}, 3)) << "the translucent square";
}
