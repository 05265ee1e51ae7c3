// Sprite batch nodes: one draw call for a whole batch, the atlas growing,
// slots renumbered after removals and reorders (children with negative z
// before their parent), equal-z siblings keeping their order, hidden
// sprites collapsed, refused children, sprites leaving the batch, and moved
// sprites marked until the batch's draw rewrites their quads as a sprite
// built with the same fields has them, children added and slots renumbered
// after moves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "SpriteTestSupport.h"

using kite::Rect;
using kite::Sprite;
using kite::SpriteBatchNode;
using kite::Texture2D;
using kite::Vec2;
using kitetest::RGB;
using namespace spritetest;

namespace {

class SpriteBatchTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        batch = SpriteBatchNode::createWithTexture(sheet, 0);
        ASSERT_NE(batch, nullptr);
        scene->addChild(batch);
    }

    Sprite* red() { return Sprite::createWithTexture(sheet, Rect(0, 0, 32, 32)); }
    Sprite* green() { return Sprite::createWithTexture(sheet, Rect(32, 0, 32, 32)); }

    std::vector<Sprite*> atlasOrder() const { return batch->getDescendants(); }

    void expectIndexesMatchOrder() const {
        const std::vector<Sprite*>& d = batch->getDescendants();
        for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i]->getAtlasIndex(), static_cast<int64_t>(i));
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), static_cast<int64_t>(d.size()));
    }

    SpriteBatchNode* batch = nullptr;
};

} // namespace

TEST_F(SpriteBatchTest, AHundredSpritesAreOneDrawCall) {
    for (int i = 0; i < 100; ++i) {
        Sprite* s = (i % 2) ? green() : red();
        s->setScale(0.25f);
        s->setPosition(Vec2(8.0f + 16.0f * static_cast<float>(i % 10), 8.0f + 16.0f * static_cast<float>(i / 10)));
        batch->addChild(s);
    }
    const std::vector<uint8_t> pixels = frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 600u);
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 8, 8), RGB{255, 0, 0}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 24, 8), RGB{0, 255, 0}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 152, 152), RGB{0, 255, 0}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 200, 200), RGB{0, 0, 0}, 0));

    // Moving one sprite rewrites only its quad, and it is drawn there.
    Sprite* first = static_cast<Sprite*>(batch->getChildren().at(0));
    first->setPosition(Vec2(220, 220));
    const std::vector<uint8_t> moved = frame();
    EXPECT_TRUE(kitetest::rgbNear(at(moved, 220, 220), RGB{255, 0, 0}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(moved, 8, 8), RGB{0, 0, 0}, 0));
}

TEST_F(SpriteBatchTest, TheAtlasGrowsByAThirdWhenFull) {
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) batch->addChild(red());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(red());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    for (int i = 30; i < 41; ++i) batch->addChild(red());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
    expectIndexesMatchOrder();
}

TEST_F(SpriteBatchTest, RemovingASpriteMovesTheLaterOnesDown) {
    std::vector<Sprite*> s;
    for (int i = 0; i < 5; ++i) {
        s.push_back(red());
        batch->addChild(s.back());
    }
    Sprite* removed = s[2];
    removed->retain();
    batch->removeChild(removed, true);
    EXPECT_EQ(s[3]->getAtlasIndex(), 2);
    EXPECT_EQ(s[4]->getAtlasIndex(), 3);
    expectIndexesMatchOrder();
    // It draws on its own again.
    EXPECT_EQ(removed->getBatchNode(), nullptr);
    EXPECT_EQ(removed->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_FLOAT_EQ(removed->getQuad().tr.vertices.x, 32.0f);
    // Moving it leaves the atlas alone.
    const kite::TexturedQuad before = batch->getTextureAtlas()->getQuads()[2];
    removed->setPosition(Vec2(70, 70));
    EXPECT_EQ(std::memcmp(&before, &batch->getTextureAtlas()->getQuads()[2], sizeof before), 0);
    removed->release();
}

TEST_F(SpriteBatchTest, ChildrenBelowZeroComeBeforeTheirParentInTheAtlas) {
    Sprite* parent = red();
    batch->addChild(parent);
    Sprite* above = green();
    Sprite* below = green();
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    frame();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{below, parent, above}));
    expectIndexesMatchOrder();

    // A second sprite after the first, with its own child behind it.
    Sprite* second = red();
    batch->addChild(second, 2);
    Sprite* behind = green();
    second->addChild(behind, -5);
    frame();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{below, parent, above, behind, second}));
    expectIndexesMatchOrder();

    // The quads in the atlas follow: the sprite's own quad is where its
    // index says (the parent's red frame starts at u = 0).
    const kite::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].bl.texCoords.u, 0.5f);
}

TEST_F(SpriteBatchTest, SiblingsOfEqualZKeepTheirOrderThroughRenumbering) {
    std::vector<Sprite*> s;
    for (int i = 0; i < 6; ++i) {
        s.push_back(i % 2 ? green() : red());
        batch->addChild(s.back());
    }
    // Move one to the back and bring another forward, several times: the
    // untouched siblings stay in their order every time.
    for (int round = 0; round < 4; ++round) {
        s[1]->setLocalZOrder(1);
        frame();
        s[1]->setLocalZOrder(0);  // arrives again: now after its equals
        s[4]->setLocalZOrder(-1);
        frame();
        s[4]->setLocalZOrder(0);
        frame();
    }
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{s[0], s[2], s[3], s[5], s[1], s[4]}));
    std::set<int> arrivals;
    for (Sprite* sprite : s) arrivals.insert(sprite->getOrderOfArrival());
    EXPECT_EQ(arrivals.size(), s.size()) << "orders of arrival stay distinct";
    expectIndexesMatchOrder();
}

TEST_F(SpriteBatchTest, HiddenSpritesAndTheirChildrenCollapse) {
    Sprite* parent = red();
    parent->setPosition(Vec2(100, 100));
    batch->addChild(parent);
    Sprite* child = green();
    child->setPosition(Vec2(10, 10));
    parent->addChild(child);
    frame();
    const kite::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
    EXPECT_NE(quads[child->getAtlasIndex()].tr.vertices.x, 0.0f);

    parent->setVisible(false);
    // Twice in one frame: the children are marked once, and still rewritten.
    parent->setPosition(Vec2(110, 100));
    const std::vector<uint8_t> pixels = frame();
    quads = batch->getTextureAtlas()->getQuads();
    for (Sprite* s : {parent, child}) {
        const kite::TexturedQuad& q = quads[s->getAtlasIndex()];
        for (const kite::TexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            EXPECT_EQ(v->vertices.x, 0.0f);
            EXPECT_EQ(v->vertices.y, 0.0f);
        }
    }
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 110, 100), RGB{0, 0, 0}, 0));

    parent->setVisible(true);
    const std::vector<uint8_t> shown = frame();
    EXPECT_TRUE(kitetest::rgbNear(at(shown, 122, 112), RGB{255, 0, 0}, 2)) << "the parent";
    EXPECT_TRUE(kitetest::rgbNear(at(shown, 110, 100), RGB{0, 255, 0}, 2)) << "the child, drawn after it";
}

TEST_F(SpriteBatchTest, ChildrenThatDoNotBelongAreRefusedWithALogLine) {
    writeBytes("other.png", quadrantPng());
    Texture2D* other = app.director()->getTextureCache()->addImage("other.png");
    kitetest::LogCapture log;
    batch->addChild(kite::Node::create());
    batch->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(log.lines().size(), 2u);

    // The same rules for the children of a batched sprite.
    Sprite* parent = red();
    batch->addChild(parent);
    log.clear();
    parent->addChild(kite::Node::create());
    parent->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(log.lines().size(), 2u);
    expectIndexesMatchOrder();
}

TEST_F(SpriteBatchTest, ABatchedSpriteKeepsItsTextureAndAnEmptyBatchQueuesNothing) {
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);

    Sprite* s = red();
    batch->addChild(s);
    writeBytes("other.png", quadrantPng());
    s->setTexture(app.director()->getTextureCache()->addImage("other.png"));
    EXPECT_EQ(s->getTexture(), sheet);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);
}

TEST_F(SpriteBatchTest, ColourChangesReachTheAtlasAtOnce) {
    Sprite* s = red();
    batch->addChild(s);
    s->setOpacity(128);
    const kite::TexturedQuad& q = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    EXPECT_EQ(q.bl.colors, kite::Color4B(128, 128, 128, 128));
}

TEST_F(SpriteBatchTest, ASpriteThatOutlivesItsBatchDrawsOnItsOwn) {
    Sprite* s = red();
    s->retain();
    s->setPosition(Vec2(50, 50));
    SpriteBatchNode* local = SpriteBatchNode::createWithTexture(sheet);
    local->retain();
    local->addChild(s);
    EXPECT_EQ(s->getBatchNode(), local);
    s->removeFromParent();  // leaves the batch
    local->addChild(s);
    local->release();
    kitetest::drainPool();  // the batch goes; the sprite stays
    EXPECT_EQ(s->getBatchNode(), nullptr);
    // A move now is an ordinary sprite's move (it must not reach for the
    // batch that is gone).
    s->setPosition(Vec2(80, 40));
    scene->addChild(s);
    const std::vector<uint8_t> pixels = frame();
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 80, 40), RGB{255, 0, 0}, 2));
    EXPECT_FALSE(kitetest::rgbNear(at(pixels, 50, 50), RGB{255, 0, 0}, 2));
    s->release();
}

// Whatever setters run on a batched sprite after a move in the same frame,
// the quad the batch draws is the one a sprite built with the same final
// fields gets; and the move marks the sprite until the batch has drawn it.
// Each change runs after a first move and after a move in an earlier frame,
// on a plain sprite and on one turned and scaled about an odd anchor.
TEST_F(SpriteBatchTest, AnyChangeAfterAMoveDrawsTheQuadOfASpriteBuiltWithTheFinalFields) {
    struct Change {
        const char* name;
        std::function<void(Sprite*)> apply;
    };
    const Change changes[] = {
        {"nothing more", [](Sprite*) {}},
        {"moved again", [](Sprite* s) { s->setPosition(Vec2(12.25f, 80.5f)); }},
        {"moved by x alone", [](Sprite* s) { s->setPositionX(201.5f); }},
        {"a larger box", [](Sprite* s) { s->setContentSize(kite::Size(64, 48)); }},
        {"turned", [](Sprite* s) { s->setRotation(30.0f); }},
        {"turned about x", [](Sprite* s) { s->setRotation3D(kite::Vec3(30.0f, 0.0f, 0.0f)); }},
        {"turned about y", [](Sprite* s) { s->setRotation3D(kite::Vec3(0.0f, 30.0f, 0.0f)); }},
        {"turned about z in 3D", [](Sprite* s) { s->setRotation3D(kite::Vec3(0.0f, 0.0f, 30.0f)); }},
        {"skewed", [](Sprite* s) { s->setSkewX(20.0f); }},
        {"scaled", [](Sprite* s) { s->setScale(2.0f, 0.75f); }},
        {"turned about x and scaled in z",
         [](Sprite* s) {
             s->setRotation3D(kite::Vec3(40.0f, 0.0f, 0.0f));
             s->setScaleZ(3.0f);
         }},
        {"re-anchored", [](Sprite* s) { s->setAnchorPoint(Vec2(0.9f, 0.1f)); }},
        {"anchor ignored for position", [](Sprite* s) { s->ignoreAnchorPointForPosition(true); }},
        {"flipped in x", [](Sprite* s) { s->setFlippedX(true); }},
        {"flipped in y", [](Sprite* s) { s->setFlippedY(true); }},
        {"a new texture rectangle", [](Sprite* s) { s->setTextureRect(Rect(0, 0, 16, 24)); }},
        {"a trimmed frame in a larger box",
         [](Sprite* s) { s->setTextureRect(Rect(32, 0, 20, 12), false, kite::Size(40, 40)); }},
        {"a new depth", [](Sprite* s) { s->setPositionZ(3.0f); }},
        {"hidden", [](Sprite* s) { s->setVisible(false); }},
        {"faded", [](Sprite* s) { s->setOpacity(100); }},
        {"a child added",
         [this](Sprite* s) {
             Sprite* child = green();
             child->setPosition(Vec2(5, 7));
             s->addChild(child);
         }},
    };
    const auto move = [](Sprite* s) { s->setPosition(Vec2(117.3f, 64.9f)); };
    const auto turnAboutAnOddAnchor = [](Sprite* s) {
        s->setAnchorPoint(Vec2(0.3f, 0.8f));
        s->setScale(2.0f, 0.75f);
        s->setRotation(30.0f);
    };
    // The quads of two sprite trees, slot by slot: the sprites' own copies
    // and what the atlas holds, bit for bit.
    std::function<void(Sprite*, Sprite*)> expectSameQuads = [&](Sprite* moved, Sprite* built) {
        const kite::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
        const kite::TexturedQuad& a = quads[moved->getAtlasIndex()];
        EXPECT_EQ(std::memcmp(&a, &quads[built->getAtlasIndex()], sizeof a), 0)
            << "moved: bottom left (" << a.bl.vertices.x << ", " << a.bl.vertices.y << "), built: ("
            << quads[built->getAtlasIndex()].bl.vertices.x << ", " << quads[built->getAtlasIndex()].bl.vertices.y
            << ")";
        EXPECT_EQ(std::memcmp(&a, &moved->getQuad(), sizeof a), 0) << "the sprite's own copy";
        ASSERT_EQ(moved->getChildrenCount(), built->getChildrenCount());
        for (long i = 0; i < moved->getChildrenCount(); ++i) {
            expectSameQuads(static_cast<Sprite*>(moved->getChildren().at(i)),
                            static_cast<Sprite*>(built->getChildren().at(i)));
        }
    };
    for (bool movedBefore : {false, true}) {
        for (bool turned : {false, true}) {
            for (const Change& c : changes) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(turned ? "turned about an odd anchor" : "plain");
                SCOPED_TRACE(movedBefore ? "after a move in an earlier frame" : "first move");
                batch->removeAllChildrenWithCleanup(true);
                Sprite* moved = red();
                moved->setPosition(Vec2(40, 40));
                if (turned) turnAboutAnOddAnchor(moved);
                batch->addChild(moved);
                frame();
                if (movedBefore) {
                    moved->setPosition(Vec2(52, 47));
                    frame();
                }
                ASSERT_FALSE(moved->isDirty());

                move(moved);
                EXPECT_TRUE(moved->isDirty()) << "a move marks the sprite";
                c.apply(moved);
                Sprite* built = red();
                if (turned) turnAboutAnOddAnchor(built);
                move(built);
                c.apply(built);
                batch->addChild(built);
                EXPECT_TRUE(moved->isDirty()) << "until the batch draws";
                frame();
                EXPECT_FALSE(moved->isDirty());
                expectSameQuads(moved, built);
            }
        }
    }
}

// A child added after its parent's moves is placed from the parent's
// present position, as it is under a sprite that never moved.
TEST_F(SpriteBatchTest, AChildAddedAfterMovesIsPlacedFromTheParentsPresentPosition) {
    Sprite* moved = red();
    Sprite* placed = red();
    moved->setPosition(Vec2(40, 40));
    placed->setPosition(Vec2(150, 90));
    batch->addChild(moved);
    batch->addChild(placed);
    frame();
    moved->setPosition(Vec2(60, 50));
    frame();
    moved->setPosition(Vec2(150, 90));
    frame();

    Sprite* childOfMoved = green();
    Sprite* childOfPlaced = green();
    childOfMoved->setPosition(Vec2(5, 7));
    childOfPlaced->setPosition(Vec2(5, 7));
    moved->addChild(childOfMoved);
    placed->addChild(childOfPlaced);
    const std::vector<uint8_t> pixels = frame();

    const kite::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
    const kite::TexturedQuad& a = quads[childOfMoved->getAtlasIndex()];
    const kite::TexturedQuad& b = quads[childOfPlaced->getAtlasIndex()];
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_FLOAT_EQ(a.bl.vertices.x, 150.0f - 16.0f + 5.0f - 16.0f);
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 150 - 16 + 5, 90 - 16 + 7), RGB{0, 255, 0}, 2));
}

// Renumbering (a reorder, a removal before it) gives a sprite a new slot;
// its quad after the next moves must be written there, and the old one left
// to its new owner.
TEST_F(SpriteBatchTest, MovesAfterRenumberingWriteTheSpritesNewSlot) {
    std::vector<Sprite*> s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(red());
        s.back()->setPosition(Vec2(20.0f + 40.0f * static_cast<float>(i), 40));
        batch->addChild(s.back());
    }
    frame();
    for (Sprite* sprite : s) sprite->setPosition(sprite->getPosition() + Vec2(1, 1));
    frame();

    const auto expectEachSlotHoldsItsSprite = [&] {
        const kite::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
        for (Sprite* sprite : s) {
            EXPECT_EQ(std::memcmp(&quads[sprite->getAtlasIndex()], &sprite->getQuad(), sizeof(kite::TexturedQuad)), 0)
                << "sprite at x " << sprite->getPositionX();
        }
    };

    // Twice: the first moves after renumbering, then moves a frame later.
    const auto moveAllTwice = [&] {
        for (int round = 0; round < 2; ++round) {
            for (Sprite* sprite : s) sprite->setPosition(sprite->getPosition() + Vec2(0, 10));
            frame();
            expectEachSlotHoldsItsSprite();
        }
    };

    s[0]->setLocalZOrder(5);  // to the end of the atlas at the next draw
    frame();
    EXPECT_EQ(s[0]->getAtlasIndex(), 3);
    moveAllTwice();

    batch->removeChild(s[1], true);
    s.erase(s.begin() + 1);
    expectIndexesMatchOrder();
    moveAllTwice();
}

// A sprite handed another atlas has its quad rewritten there, and the old
// atlas left alone.
TEST_F(SpriteBatchTest, ASpriteHandedAnotherAtlasIsRewrittenThere) {
    Sprite* s = red();
    s->setPosition(Vec2(40, 40));
    batch->addChild(s);
    frame();

    kite::TextureAtlas* other = kite::TextureAtlas::createWithTexture(sheet, 4);
    ASSERT_NE(other, nullptr);
    other->retain();
    const kite::TexturedQuad before = batch->getTextureAtlas()->getQuads()[0];
    s->setTextureAtlas(other);
    s->setPosition(Vec2(70, 55));
    s->setPosition(Vec2(80, 60));
    s->updateTransform();  // the batch node's rewrite
    EXPECT_EQ(std::memcmp(&other->getQuads()[0], &s->getQuad(), sizeof(kite::TexturedQuad)), 0);
    EXPECT_FLOAT_EQ(other->getQuads()[0].bl.vertices.x, 64.0f);
    EXPECT_EQ(std::memcmp(&before, &batch->getTextureAtlas()->getQuads()[0], sizeof before), 0);
    s->setTextureAtlas(batch->getTextureAtlas());
    other->release();
}

TEST_F(SpriteBatchTest, AMovedSpriteIsRewrittenByTheBatchsDrawAndDrawnThere) {
    Sprite* s = red();
    s->setPosition(Vec2(40, 40));
    batch->addChild(s);
    frame();
    s->setPosition(Vec2(150, 90));
    EXPECT_TRUE(s->isDirty());
    const std::vector<uint8_t> pixels = frame();
    EXPECT_FALSE(s->isDirty());
    // Corners of the 32 x 32 frame about its centre.
    const kite::TexturedQuad& q = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 134.0f);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 74.0f);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 166.0f);
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 150, 90), RGB{255, 0, 0}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 40), RGB{0, 0, 0}, 0));

    // Frames with nothing marked leave the atlas as it is.
    frame();
    const std::vector<uint8_t> again = frame();
    EXPECT_TRUE(kitetest::rgbNear(at(again, 150, 90), RGB{255, 0, 0}, 2));
}
