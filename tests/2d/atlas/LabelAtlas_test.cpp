// Atlas node and character-map label: the grid from the texture, cells of
// characters (with wrap-around and characters beyond the grid), quads and
// content size of a text, colour and opacity with and without premultiplied
// textures, refusals, and a label drawn off-screen in one draw call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/AtlasNode.h"
#include "2d/LabelAtlas.h"
#include "AtlasFixture.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"

using kite::AtlasNode;
using kite::Color3B;
using kite::Color4B;
using kite::LabelAtlas;
using kite::TexturedQuad;

namespace {

class LabelAtlasTest : public atlastest::AtlasTest {};

// Quads are read straight from the label's texture atlas, indexed by character position in the
// text.
const TexturedQuad& quadAt(LabelAtlas* label, int i) { return label->getTextureAtlas()->getQuads()[i]; }

// Checks all four corners, since each corner carries its own colour.
void expectQuadColour(const TexturedQuad& q, const Color4B& c, const std::string& what) {
    EXPECT_EQ(q.tl.colors, c) << what;
    EXPECT_EQ(q.bl.colors, c) << what;
    EXPECT_EQ(q.tr.colors, c) << what;
    EXPECT_EQ(q.br.colors, c) << what;
}

} // namespace

// 120 / 12 gives ten cells in one row. A character's cell is its code minus '.': '.' is 0, '/' is
// 1, '0' is 2, '7' is 9. Each cell is 0.1 wide in u, so '0' starts at u = 0.2. v runs from 0 on
// top to 1 at the bottom.
TEST_F(LabelAtlasTest, GridCellsAndTextureCoordinates) {
    // 120 x 32 with 12 x 32 cells: ten cells in one row; '0' is cell 2 after '.'.
    kite::Texture2D* texture = plainTexture(120, 32, true);
    LabelAtlas* label = LabelAtlas::create("0./7", texture, 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getItemsPerColumn(), 1);
    EXPECT_EQ(label->getMapStartCharacter(), '.');

    struct Expect {
        int index;
        float left;
    };
    for (const Expect& e : {Expect{0, 0.2f}, Expect{1, 0.0f}, Expect{2, 0.1f}, Expect{3, 0.9f}}) {
        SCOPED_TRACE(e.index);
        const TexturedQuad& q = quadAt(label, e.index);
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, e.left);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, e.left);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, e.left + 0.1f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, e.left + 0.1f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);
    }
}

// An empty text gives no quads. Each character then adds one 12 x 32 quad to the right of the
// previous one, and the content size is 12 per character by 32.
TEST_F(LabelAtlasTest, TextGivesOneQuadPerCharacterAlongTheLine) {
    kite::Texture2D* texture = plainTexture(120, 32, true);
    LabelAtlas* label = LabelAtlas::create("", texture, 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getQuadsToDraw(), 0);

    label->setString("01234");
    EXPECT_EQ(label->getString(), "01234");
    EXPECT_EQ(label->getContentSize(), kite::Size(60, 32));
    EXPECT_EQ(label->getQuadsToDraw(), 5);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TexturedQuad& q = quadAt(label, i);
        EXPECT_EQ(q.bl.vertices, kite::Vec3(12.0f * i, 0, 0));
        EXPECT_EQ(q.br.vertices, kite::Vec3(12.0f * i + 12, 0, 0));
        EXPECT_EQ(q.tl.vertices, kite::Vec3(12.0f * i, 32, 0));
        EXPECT_EQ(q.tr.vertices, kite::Vec3(12.0f * i + 12, 32, 0));
    }

    // Longer texts grow the atlas; shorter ones draw fewer quads.
    label->setString("0123456789..");
    EXPECT_EQ(label->getQuadsToDraw(), 12);
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 12);
    EXPECT_EQ(label->getContentSize().width, 144.0f);
    label->setString("7");
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    EXPECT_EQ(label->getContentSize().width, 12.0f);
    EXPECT_FLOAT_EQ(quadAt(label, 0).tl.texCoords.u, 0.9f);
}

// 16 x 16 cells of 4 x 4 make a 64 x 64 texture with 256 cells. '/' minus '0' is -1, which wraps
// to 255: row 15, column 15, so u and v span 60/64 to 1.
TEST_F(LabelAtlasTest, CharactersWrapModulo256AndBeyondTheGridDrawNothing) {
    // 16 x 16 cells of 4 x 4: every byte has a cell. With start '0', '/' is
    // cell 255, the last one.
    kite::Texture2D* full = cellTexture(16, 16, 4, 4, {Color4B(255, 255, 255, 255)}, true);
    LabelAtlas* wrapped = LabelAtlas::create("/", full, 4, 4, '0');
    ASSERT_NE(wrapped, nullptr);
    const TexturedQuad& last = quadAt(wrapped, 0);
    EXPECT_FLOAT_EQ(last.tl.texCoords.u, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(last.tl.texCoords.v, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(last.br.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(last.br.texCoords.v, 1.0f);

    // One row of ten: a space after '.' wraps to cell 242, far past the row.
    kite::Texture2D* row = plainTexture(120, 32, true);
    LabelAtlas* label = LabelAtlas::create("0 0", row, 12, 32, '.');
    ASSERT_NE(label, nullptr);
    const TexturedQuad& space = quadAt(label, 1);
    EXPECT_EQ(space.tl.vertices, space.br.vertices) << "an empty quad covers no pixel";
    EXPECT_EQ(space.tl.vertices, space.bl.vertices);
    EXPECT_EQ(space.tr.vertices, space.bl.vertices);
    EXPECT_EQ(label->getQuadsToDraw(), 3) << "the place on the line is kept";
    EXPECT_EQ(quadAt(label, 2).bl.vertices.x, 24.0f);
    for (int i = 0; i < 3; ++i) {
        const TexturedQuad& q = quadAt(label, i);
        for (float t : {q.tl.texCoords.u, q.tl.texCoords.v, q.br.texCoords.u, q.br.texCoords.v}) {
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, 1.0f);
        }
    }
}

// A premultiplied texture selects premultiplied blending and opacity-modified RGB. At opacity 128,
// 200 x 128 / 255 rounds down to 100, 100 to 50 and 50 to 25, while getColor keeps the colour that
// was set.
TEST_F(LabelAtlasTest, PremultipliedTextureMultipliesTheColourByTheOpacityOnce) {
    LabelAtlas* label = LabelAtlas::create("00", plainTexture(120, 32, true), 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBlendFunc(), kite::BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(label->isOpacityModifyRGB());

    label->setOpacity(128);
    label->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(label->getColor(), Color3B(200, 100, 50)) << "the requested colour";
    EXPECT_EQ(label->getDisplayedColor(), Color3B(100, 50, 25)) << "the node's colour carries the opacity";
    expectQuadColour(quadAt(label, 0), Color4B(100, 50, 25, 128), "quad 0");
    expectQuadColour(quadAt(label, 1), Color4B(100, 50, 25, 128), "quad 1");

    // An opacity cascaded from a parent is multiplied in the same way.
    label->setOpacity(255);
    expectQuadColour(quadAt(label, 0), Color4B(200, 100, 50, 255), "opaque again");
    kite::Node* parent = kite::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(label);
    parent->setOpacity(128);
    EXPECT_EQ(label->getDisplayedOpacity(), 128);
    expectQuadColour(quadAt(label, 1), Color4B(100, 50, 25, 128), "cascaded opacity");

    // Switching the mode off keeps the requested colour, unmultiplied.
    label->setOpacityModifyRGB(false);
    EXPECT_EQ(label->getColor(), Color3B(200, 100, 50));
    expectQuadColour(quadAt(label, 0), Color4B(200, 100, 50, 128), "straight");
}

// A straight-alpha texture leaves the colour untouched by opacity.
TEST_F(LabelAtlasTest, StraightAlphaTextureBlendsStraightAndKeepsColours) {
    LabelAtlas* label = LabelAtlas::create("0", plainTexture(120, 32, false), 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBlendFunc(), kite::BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(label->isOpacityModifyRGB());
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    EXPECT_EQ(label->getDisplayedColor(), Color3B(200, 100, 50));
    expectQuadColour(quadAt(label, 0), Color4B(200, 100, 50, 128), "no premultiplication");

    // A premultiplied texture switches the blending; the grid stays.
    label->setTexture(plainTexture(240, 32, true));
    EXPECT_EQ(label->getBlendFunc(), kite::BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(label->isOpacityModifyRGB());
    EXPECT_EQ(label->getItemsPerRow(), 10) << "not recomputed";
}

// Zero or negative cell sizes and a missing texture are each refused with their own log text.
// AtlasNode::create refuses the same arguments, and a negative capacity as well.
TEST_F(LabelAtlasTest, RefusedGridsAndTextures) {
    kitetest::LogCapture log;
    kite::Texture2D* texture = plainTexture(120, 32, true);
    struct Case {
        const char* what;
        kite::Texture2D* texture;
        int w, h;
        const char* logged;
    };
    const Case cases[] = {
        {"item width 0", texture, 0, 32, "is not a grid"},
        {"item height 0", texture, 12, 0, "is not a grid"},
        {"negative width", texture, -12, 32, "is not a grid"},
        {"no texture", nullptr, 12, 32, "no texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_EQ(LabelAtlas::create("012", c.texture, c.w, c.h, '.'), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(AtlasNode::create(c.texture, c.w, c.h, 4), nullptr);
    }
    EXPECT_EQ(AtlasNode::create(texture, 12, 32, -1), nullptr);

    // An uninitialised label ignores texts and draws nothing.
    LabelAtlas* empty = LabelAtlas::create();
    ASSERT_NE(empty, nullptr);
    empty->setString("12");
    EXPECT_EQ(empty->getString(), "");
    empty->visit(renderer, kite::Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0)->size(), 0u);

    // A text longer than any atlas holds is refused; the old one stays.
    LabelAtlas* label = LabelAtlas::create("12", texture, 12, 32, '.');
    label->setString(std::string(kite::TextureAtlas::MAX_CAPACITY + 1, '0'));
    EXPECT_EQ(label->getString(), "12");
    EXPECT_EQ(label->getQuadsToDraw(), 2);
}

// A 64 x 64 texture with 16 x 32 cells gives 4 per row and 2 per column, and the capacity of 6
// sets the quad count.
TEST_F(LabelAtlasTest, AtlasNodeDefaultsAndDescription) {
    kite::Texture2D* texture = plainTexture(64, 64, true);
    AtlasNode* node = AtlasNode::create(texture, 16, 32, 6);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getItemsPerRow(), 4);
    EXPECT_EQ(node->getItemsPerColumn(), 2);
    EXPECT_EQ(node->getQuadsToDraw(), 6);
    EXPECT_EQ(node->getTexture(), texture);
    EXPECT_EQ(node->getColor(), Color3B::WHITE);
    EXPECT_EQ(node->getGLProgramState(),
              kite::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    // The quad count is held to the atlas capacity of 6.
    node->setQuadsToDraw(100);
    EXPECT_EQ(node->getQuadsToDraw(), 6) << "held to the atlas";

    LabelAtlas* label = LabelAtlas::create("a'b", texture, 16, 32, 'a');
    label->setTag(3);
    // The text appears between single quotes as it is, with its own apostrophe left unescaped.
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 3, Label = 'a'b'>");
}

// The cells are red, green, blue, white, and '0' maps to cell 0, so "2103" reads blue, green, red,
// white. At scale 4 with a zero anchor, cell i covers x from 100 + 40 i to 140 + 40 i. x = 120 +
// 40 i samples its middle, and x = 280 falls just past the text.
TEST_F(LabelAtlasTest, LabelIsDrawnFromItsCellsInOneDrawCall) {
    // Four 10 x 10 cells: red, green, blue, white; start '0'.
    kite::Texture2D* texture = cellTexture(4, 1, 10, 10,
                                           {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255),
                                            Color4B(255, 255, 255, 255)},
                                           true);
    LabelAtlas* label = LabelAtlas::create("2103", texture, 10, 10, '0');
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 100);
    label->setScale(4.0f); // 40 x 40 per cell, anchored at its lower left
    label->setAnchorPoint(kite::Vec2::ZERO);
    scene->addChild(label);

    const std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // One batch draws all four quads: 4 x 6 = 24 indices.
    EXPECT_EQ(renderer->getDrawnVertices(), 24u) << "four quads, six indices each";
    const kitetest::RGB expected[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(kitetest::rgbNear(at(frame, 120 + 40 * i, 120), expected[i], 2)) << "cell " << i;
    }
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 120 + 40 * 4, 120), {0, 0, 0}, 0)) << "after the text";

    // Recoloured: the quads follow.
    label->setColor(Color3B(255, 0, 0));
    const std::vector<uint8_t> tinted = app.tickAndCapture();
    EXPECT_TRUE(kitetest::rgbNear(at(tinted, 240, 120), {255, 0, 0}, 2)) << "white cell tinted red";
    EXPECT_TRUE(kitetest::rgbNear(at(tinted, 160, 120), {0, 0, 0}, 2)) << "green cell tinted red is black";
}
