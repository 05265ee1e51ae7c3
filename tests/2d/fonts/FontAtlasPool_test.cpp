// The atlas pool: names of atlases, one atlas per name shared by its users
// and forgotten when the last gives it back, its own reference that keeps a
// kept atlas alive, and the purge.
#include <gtest/gtest.h>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasPool.h"
#include "FontAtlasTestSupport.h"

using kite::FontAtlas;
using kite::FontAtlasPool;
using kite::GlyphSetKind;
using kite::OutlineFontSpec;

namespace {
class AtlasPool : public fonttest::EngineTest {};
} // namespace

TEST(AtlasKey, NamesSayFileKindFieldAndSize) {
    EXPECT_EQ(FontAtlasPool::atlasKey("font.fnt", 0, GlyphSetKind::CUSTOM, false), "font.fnt_CUSTOM_0");
    EXPECT_EQ(FontAtlasPool::atlasKey("x.ttf", 24, GlyphSetKind::DYNAMIC, false), "x.ttf_DYNAMIC_24");
    EXPECT_EQ(FontAtlasPool::atlasKey("x.ttf", 50, GlyphSetKind::ASCII, true), "x.ttf_ASCII_df50");
    EXPECT_EQ(FontAtlasPool::atlasKey("x.ttf", 8, GlyphSetKind::NEHE, false), "x.ttf_NEHE_8");
}

TEST_F(AtlasPool, UsersOfOneFileShareOneAtlasUntilTheLastGivesItBack) {
    writeFont("small", fonttest::smallFont());
    FontAtlas* a = FontAtlasPool::acquireBitmapFont("small.fnt");
    FontAtlas* b = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(FontAtlasPool::atlasCount(), 1u);
    EXPECT_TRUE(FontAtlasPool::giveBack(a));
    EXPECT_EQ(FontAtlasPool::atlasCount(), 1u);
    EXPECT_TRUE(FontAtlasPool::giveBack(b));
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
    EXPECT_FALSE(FontAtlasPool::giveBack(b)); // no longer kept: nothing released
    EXPECT_FALSE(FontAtlasPool::giveBack(nullptr));

    FontAtlas* c = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getReferenceCount(), 2u); // the caller's and the pool's
    FontAtlasPool::giveBack(c);
}

TEST_F(AtlasPool, AnAtlasHeldElsewhereStaysValidWhileKept) {
    writeFont("small", fonttest::smallFont());
    FontAtlas* a = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(a, nullptr);
    a->retain(); // someone else keeps it too
    EXPECT_TRUE(FontAtlasPool::giveBack(a));
    a->release();
    // The pool still holds its own reference: the next user gets a live
    // atlas (the sanitizer would report a freed one).
    FontAtlas* again = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getLineHeight(), 16.0f);
    FontAtlasPool::giveBack(again);
    FontAtlasPool::purgeCachedData();
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
}

TEST_F(AtlasPool, PurgeKeepsAtlasesInUse) {
    writeFont("small", fonttest::smallFont());
    FontAtlas* used = FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(used, nullptr);
    FontAtlasPool::purgeCachedData();
    EXPECT_EQ(FontAtlasPool::atlasCount(), 1u);
    EXPECT_EQ(FontAtlasPool::acquireBitmapFont("small.fnt"), used);
    FontAtlasPool::giveBack(used);
    FontAtlasPool::giveBack(used);
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
}

TEST_F(AtlasPool, OutlineFontsDifferingOnlyInGlyphSetShareAnAtlas) {
    FontAtlas* dynamic = FontAtlasPool::acquireOutline(OutlineFontSpec(fonttest::kSansFont, 20));
    FontAtlas* ascii = FontAtlasPool::acquireOutline(OutlineFontSpec(fonttest::kSansFont, 20, GlyphSetKind::ASCII));
    FontAtlas* outlined = FontAtlasPool::acquireOutline(
        OutlineFontSpec(fonttest::kSansFont, 20, GlyphSetKind::DYNAMIC, nullptr, false, 1));
    // With a distance field the size is fixed at 50 and the request's is ignored.
    FontAtlas* field12 = FontAtlasPool::acquireOutline(
        OutlineFontSpec(fonttest::kSansFont, 12, GlyphSetKind::DYNAMIC, nullptr, true, 0));
    FontAtlas* field30 = FontAtlasPool::acquireOutline(
        OutlineFontSpec(fonttest::kSansFont, 30, GlyphSetKind::DYNAMIC, nullptr, true, 0));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_NE(outlined, nullptr);
    ASSERT_NE(field12, nullptr);
    EXPECT_EQ(dynamic, ascii);
    EXPECT_NE(dynamic, outlined);
    EXPECT_EQ(field12, field30);
    EXPECT_EQ(FontAtlasPool::atlasCount(), 3u);
    for (FontAtlas* atlas : {dynamic, ascii, outlined, field12, field30}) EXPECT_TRUE(FontAtlasPool::giveBack(atlas));
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
    EXPECT_EQ(FontAtlasPool::acquireOutline(OutlineFontSpec("missing.ttf", 20)), nullptr);
    EXPECT_EQ(FontAtlasPool::atlasCount(), 0u);
}
