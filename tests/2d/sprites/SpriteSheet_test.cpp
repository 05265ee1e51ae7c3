// Sprite frames and the sprite-frame cache: sheets of formats 0 to 3 written
// as XML property lists, aliases, trimmed and rotated frames, the texture
// beside the list, sheets whose texture is missing, sheets read once,
// malformed sheets refused, and frames that name their texture by file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"
#include "SpriteTestSupport.h"

using kite::Rect;
using kite::Size;
using kite::SpriteFrame;
using kite::SpriteFrameCache;
using kite::Vec2;
using namespace spritetest;

namespace {

// SpriteSheetTest fixture: each case starts with the sheet image written as sheet.png, so any list
// naming "sheet.png" finds a texture. cache() asks for the singleton on every call, so after
// destroyInstance the next call works on a new, empty cache.
class SpriteSheetTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeBytes("sheet.png", quadrantPng());
    }
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    // Goes through the texture cache, which hands back the cached object for a path it already
    // holds, so comparing a frame's texture with this checks that the frame took that same texture
    // object.
    kite::Texture2D* sheetTexture() { return app.director()->getTextureCache()->addImage("sheet.png"); }
};

// One trimmed frame "t.png" (rect 2, 4, 10 x 12 pixels; offset 3, -2;
// untrimmed 20 x 18) and one rotated frame "r.png" (rect 30, 6, 8 x 14) in
// each format's own keys.
struct FormatCase {
    // Written into the sheet's metadata; it decides which of the key sets below the frames are
    // read with.
    int format;
    // The body of the frames dictionary as XML text, built from the key/dict/real/str helpers.
    std::string frames;
    bool rotatedKept;  // format 0 and 1 frames are never rotated
};

// Format 2 reuses format 1's frames text, so the two differ only in the metadata number and in
// whether r.png's rotated flag survives.
std::vector<FormatCase> formatCases() {
    // Format 0 keys: t.png gives its numbers as reals and r.png gives them as strings, so both
    // spellings must parse to the same rectangle; neither entry has a rotated key.
    const std::string f0 = key("t.png") + dict(key("x") + real(2) + key("y") + real(4) + key("width") + real(10) +
                                               key("height") + real(12) + key("offsetX") + real(3) +
                                               key("offsetY") + real(-2) + key("originalWidth") + integer(-20) +
                                               key("originalHeight") + integer(18)) +
                           key("r.png") + dict(key("x") + str("30") + key("y") + str("6") + key("width") +
                                               str("8") + key("height") + str("14") + key("originalWidth") +
                                               integer(8) + key("originalHeight") + integer(14));
    // r.png is written with only a rectangle and the rotated flag, yet the test expects an
    // original size of 8 x 14, the rectangle's own size.
    const std::string f1 = frame2("t.png", "{{2,4},{10,12}}", false, "{3,-2}", "{20,18}") +
                           frame2("r.png", "{{30,6},{8,14}}", true);
    // In format 3, t.png's textureRect says 99 x 99 and r.png's says 14 x 8, but the expected
    // rectangles are 10 x 12 and 8 x 14: the size comes from spriteSize, and only the origin comes
    // from textureRect.
    const std::string f3 =
        key("t.png") + dict(key("textureRect") + str("{{2,4},{99,99}}") + key("spriteSize") + str("{10,12}") +
                            key("spriteOffset") + str("{3,-2}") + key("spriteSourceSize") + str("{20,18}") +
                            key("textureRotated") + boolean(false) + key("aliases") + "<array/>") +
        key("r.png") + dict(key("textureRect") + str("{{30,6},{14,8}}") + key("spriteSize") + str("{8,14}") +
                            key("spriteOffset") + str("{0,0}") + key("spriteSourceSize") + str("{8,14}") +
                            key("textureRotated") + boolean(true) + key("aliases") + "<array/>");
    return {{0, f0, false}, {1, f1, false}, {2, f1, true}, {3, f3, true}};
}

} // namespace

// The cache is destroyed each round because a name already cached keeps its first frame; without
// that, format 0's "t.png" would answer for every later format.
TEST_F(SpriteSheetTest, EveryFormatGivesTheFramesRectOffsetSizeAndRotation) {
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        SpriteFrameCache::destroyInstance();
        const std::string name = "format" + std::to_string(c.format) + ".plist";
        writeText(name, sheet(c.frames, c.format, "sheet.png"));
        cache()->addSpriteFramesWithFile(name);
        EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(name));

        SpriteFrame* trimmed = cache()->getSpriteFrameByName("t.png");
        ASSERT_NE(trimmed, nullptr);
        EXPECT_EQ(trimmed->getRectInPixels(), Rect(2, 4, 10, 12));
        EXPECT_EQ(trimmed->getRect(), Rect(2, 4, 10, 12));  // content scale 1
        EXPECT_EQ(trimmed->getOffsetInPixels(), Vec2(3, -2));
        EXPECT_EQ(trimmed->getOffset(), Vec2(3, -2));
        EXPECT_EQ(trimmed->getOriginalSizeInPixels(), Size(20, 18));  // -20 read as 20 in format 0
        EXPECT_FALSE(trimmed->isRotated());
        // Compared with the texture-cache lookup, so the frame must hold the cache's texture, not
        // a second copy of the image.
        EXPECT_EQ(trimmed->getTexture(), sheetTexture());

        SpriteFrame* rotated = cache()->getSpriteFrameByName("r.png");
        ASSERT_NE(rotated, nullptr);
        EXPECT_EQ(rotated->getRectInPixels(), Rect(30, 6, 8, 14));
        // For format 1 this is false even though its text sets the rotated flag to true.
        EXPECT_EQ(rotated->isRotated(), c.rotatedKept);
        EXPECT_EQ(rotated->getOriginalSizeInPixels(), Size(8, 14));
    }
}

// Both alias strings map to the very frame object of "a.png", and a name never listed ("d") gives
// null rather than any fallback.
TEST_F(SpriteSheetTest, AliasesFindTheSameFrameObject) {
    const std::string frames =
        key("a.png") + dict(key("textureRect") + str("{{0,0},{8,8}}") + key("spriteSize") + str("{8,8}") +
                            key("spriteOffset") + str("{0,0}") + key("spriteSourceSize") + str("{8,8}") +
                            key("textureRotated") + boolean(false) + key("aliases") +
                            "<array>" + str("b") + str("c") + "</array>");
    writeText("aliases.plist", sheet(frames, 3, "sheet.png"));
    cache()->addSpriteFramesWithFile("aliases.plist");
    SpriteFrame* a = cache()->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("b"), a);
    EXPECT_EQ(cache()->getSpriteFrameByName("c"), a);
    EXPECT_EQ(cache()->getSpriteFrameByName("d"), nullptr);
}

// With the sheet helper given -1 and no texture name, the frames are read with format 0 keys, and
// the texture path is the list's own path with the extension changed: ui/sheet.plist becomes
// ui/sheet.png.
TEST_F(SpriteSheetTest, WithoutMetadataTheSheetIsFormatZeroWithThePngOfItsOwnName) {
    writeBytes("ui/sheet.png", quadrantPng());
    const std::string frames = key("f") + dict(key("x") + real(1) + key("y") + real(2) + key("width") + real(3) +
                                               key("height") + real(4) + key("originalWidth") + integer(3) +
                                               key("originalHeight") + integer(4));
    writeText("ui/sheet.plist", sheet(frames, -1, ""));
    cache()->addSpriteFramesWithFile("ui/sheet.plist");
    SpriteFrame* f = cache()->getSpriteFrameByName("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRectInPixels(), Rect(1, 2, 3, 4));
    EXPECT_EQ(f->getTexture(), app.director()->getTextureCache()->addImage("ui/sheet.png"));
}

// "pics.png" is resolved from the list's folder deep/art, giving deep/art/pics.png; an image of
// that bare name elsewhere would not be taken.
TEST_F(SpriteSheetTest, TheTextureIsLookedForBesideTheList) {
    writeBytes("deep/art/pics.png", quadrantPng());
    writeText("deep/art/list.plist", sheet(frame2("p", "{{0,0},{4,4}}", false), 2, "pics.png"));
    cache()->addSpriteFramesWithFile("deep/art/list.plist");
    SpriteFrame* p = cache()->getSpriteFrameByName("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTexture(), app.director()->getTextureCache()->addImage("deep/art/pics.png"));
}

// A sheet's texture name comes from the file: one whose spelling leaves the
// resource folder (here "res/"), by ".." or as a full path outside it, is
// refused with a log line, even when the file it names exists and is a
// valid image. A full path into the folder is fine.
TEST_F(SpriteSheetTest, ATextureNameLeavingTheResourceFoldersIsRefused) {
    // Only dir/res is searched. Each list path starts with "res/", and row.list + 4 skips those
    // four characters: "res/escape.plist" is asked for as "escape.plist".
    writeBytes("outside.png", quadrantPng());
    writeBytes("res/inside.png", quadrantPng());
    kite::FileUtils::getInstance()->setSearchPaths({dir / "res"});
    // From res/sub/fine.plist, "../inside.png" ends at res/inside.png and so loads; from
    // res/escape.plist the same step reaches dir/outside.png, outside the folder.
    const struct {
        const char* list;
        std::string texture;
        bool loads;
    } rows[] = {
        {"res/escape.plist", "../outside.png", false},
        {"res/passwd.plist", "../../../../etc/passwd", false},
        {"res/absolute.plist", dir / "outside.png", false},
        {"res/climbing.plist", dir / "res/../outside.png", false},
        {"res/sub/fine.plist", "../inside.png", true},
        {"res/inside.plist", dir / "res/inside.png", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        // Frame names carry the list path so that each row's lookup can only succeed through that
        // row's sheet.
        const std::string frameName = std::string("f-") + row.list;
        // Creates the list's folders (res/sub for one row) before the sheet is written there.
        dir.makeFolders(row.list);
        writeText(row.list, sheet(frame2(frameName, "{{0,0},{4,4}}", false), 2, row.texture));
        kitetest::LogCapture log;
        cache()->addSpriteFramesWithFile(row.list + 4);
        EXPECT_EQ(cache()->getSpriteFrameByName(frameName) != nullptr, row.loads);
        EXPECT_EQ(cache()->isSpriteFramesWithFileLoaded(row.list + 4), row.loads);
        // The refusal message appears exactly for the rows that do not load.
        EXPECT_EQ(log.contains("leaves the resource folders"), !row.loads);
    }
}

// A symbolic link found inside the resource folder is part of that
// installation (a texture linked to where it is installed, a folder of
// links made with ln -s): the texture a sheet names is followed through it
// wherever it points, a link to a folder included, and "..", applied as
// spelt, leads back to the folder holding the link. A link that leads
// nowhere is a missing texture; one to a file that is no image fails as
// that image would, but is not refused.
TEST_F(SpriteSheetTest, ATextureLinkedFromTheResourceFolderIsFollowedWhereverItPoints) {
    writeBytes("installed/outside.png", quadrantPng());
    writeBytes("installed/art/deep.png", quadrantPng());
    writeBytes("res/inside.png", quadrantPng());
    dir.makeFolders("res/sub/");
    // Absolute link from inside res to an image outside it; rows reach it by bare name and by full
    // path.
    ASSERT_EQ(::symlink((dir / "installed/outside.png").c_str(), (dir / "res/font.png").c_str()), 0);
    // A link to a whole folder, so "art/deep.png" under res/sub ends in installed/art.
    ASSERT_EQ(::symlink((dir / "installed/art").c_str(), (dir / "res/sub/art").c_str()), 0);
    // A relative link, resolved from res/sub: ../inside.png is res/inside.png.
    ASSERT_EQ(::symlink("../inside.png", (dir / "res/sub/alias.png").c_str()), 0);
    // The target is never written, so this link leads nowhere.
    ASSERT_EQ(::symlink((dir / "installed/none.png").c_str(), (dir / "res/gone.png").c_str()), 0);
    // Points at a file that exists but is not an image.
    ASSERT_EQ(::symlink("/etc/passwd", (dir / "res/passwd.png").c_str()), 0);
    kite::FileUtils::getInstance()->setSearchPaths({dir / "res"});
    // For the back row, "art/../../inside.png" is read from res/sub as spelt: art/.. returns to
    // res/sub, the next .. reaches res, giving res/inside.png.
    const struct {
        const char* list;
        std::string texture;
        bool loads;
        const char* logged; // with a refusal, never "leaves the resource folders"
    } rows[] = {
        {"res/link.plist", "font.png", true, ""},
        {"res/full.plist", dir / "res/font.png", true, ""},
        {"res/sub/folder.plist", "art/deep.png", true, ""},
        {"res/sub/alias.plist", "alias.png", true, ""},
        // Kernel-style ".." would reach installed/inside.png, which is not there.
        {"res/sub/back.plist", "art/../../inside.png", true, ""},
        {"res/gone.plist", "gone.png", false, "cannot find \"gone.png\""},
        {"res/etc.plist", "passwd.png", false, "could not be loaded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        const std::string frameName = std::string("f-") + row.list;
        writeText(row.list, sheet(frame2(frameName, "{{0,0},{4,4}}", false), 2, row.texture));
        kitetest::LogCapture log;
        cache()->addSpriteFramesWithFile(row.list + 4);
        EXPECT_EQ(cache()->getSpriteFrameByName(frameName) != nullptr, row.loads);
        EXPECT_EQ(cache()->isSpriteFramesWithFileLoaded(row.list + 4), row.loads);
        // No row, not even the link to a system file, may be reported as leaving the folders.
        EXPECT_FALSE(log.contains("leaves the resource folders"));
        if (!row.loads) {
            // A failing row must log its own reason: missing for the dangling link, unloadable for
            // the non-image.
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

// A sheet loaded again and again while its texture name is refused, or its
// texture missing, says so once.
TEST_F(SpriteSheetTest, ARefusedOrMissingTextureIsLoggedOnce) {
    // The escaping sheet is refused by its name and the other has no texture; each is loaded five
    // times in all below.
    writeBytes("outside.png", quadrantPng());
    kite::FileUtils::getInstance()->setSearchPaths({dir / "res"});
    writeText("res/escape.plist", sheet(frame2("escape", "{{0,0},{4,4}}", false), 2, "../outside.png"));
    writeText("res/missing.plist", sheet(frame2("missing", "{{0,0},{4,4}}", false), 2, "missing.png"));
    for (const char* list : {"escape.plist", "missing.plist"}) {
        SCOPED_TRACE(list);
        kitetest::LogCapture log;
        cache()->addSpriteFramesWithFile(list);
        // Everything logged by the first attempt; at least one line must explain the failure, and
        // the four later attempts must add none.
        const size_t once = log.lines().size();
        EXPECT_GE(once, 1u);
        for (int attempt = 0; attempt < 4; ++attempt) cache()->addSpriteFramesWithFile(list);
        EXPECT_EQ(log.lines().size(), once);
        // The list is never marked loaded, so each call tries again but stays silent.
        EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(list));
    }
}

// A texture name that no resource folder holds is not looked for in the
// working directory, even when a file of that name is there.
TEST_F(SpriteSheetTest, ATextureInNoResourceFolderIsNotReadFromTheWorkingDirectory) {
    // A temporary working directory holding a stray.png, while the sheet itself sits in the
    // fixture's folder.
    kitetest::TempDir working;
    ASSERT_TRUE(working.ok());
    ASSERT_TRUE(kitetest::writeFile(working / "stray.png", quadrantPng()));
    writeText("stray.plist", sheet(frame2("stray", "{{0,0},{4,4}}", false), 2, "stray.png"));
    // With a null buffer, getcwd allocates the path itself; it is handed back with std::free
    // below.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    // From here until the directory is restored there is no ASSERT, because an early return would
    // leave the process in the temporary folder; the result is kept in a local and checked only
    // after chdir back.
    ASSERT_EQ(::chdir(working.path().c_str()), 0);
    kitetest::LogCapture log;
    cache()->addSpriteFramesWithFile("stray.plist");
    const bool loaded = cache()->getSpriteFrameByName("stray") != nullptr;
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("stray.plist"));
    // The message names the texture and says the resource folders were searched, not the working
    // directory.
    EXPECT_TRUE(log.contains("cannot find \"stray.png\" in the resource folders searched"));
}

// A missing texture adds no frames and leaves the list unmarked, so the same call made after the
// image exists reads the sheet in full.
TEST_F(SpriteSheetTest, ASheetWhoseTextureIsMissingAddsNothingAndLoadsLater) {
    writeText("late.plist", sheet(frame2("late", "{{0,0},{4,4}}", false), 2, "late.png"));
    kitetest::LogCapture log;
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("late"), nullptr);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("late.plist"));
    EXPECT_TRUE(log.contains("late.png"));

    writeBytes("late.png", quadrantPng());
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_NE(cache()->getSpriteFrameByName("late"), nullptr);
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded("late.plist"));
}

// Once a list is marked loaded, asking for it again does not reread the file.
TEST_F(SpriteSheetTest, ASheetIsReadOnceAndTheFirstFrameOfANameStays) {
    writeText("once.plist", sheet(frame2("first", "{{0,0},{4,4}}", false), 2, "sheet.png"));
    cache()->addSpriteFramesWithFile("once.plist");
    SpriteFrame* first = cache()->getSpriteFrameByName("first");
    ASSERT_NE(first, nullptr);

    // Loading the name again reads nothing: a frame written since is not seen.
    writeText("once.plist", sheet(frame2("first", "{{8,8},{4,4}}", false) + frame2("second", "{{0,0},{2,2}}", false),
                                  2, "sheet.png"));
    cache()->addSpriteFramesWithFile("once.plist");
    // "second" was added to the file after the first load, so it can only be absent if nothing was
    // read.
    EXPECT_EQ(cache()->getSpriteFrameByName("second"), nullptr);

    // Another sheet with a frame of the same name keeps the earlier frame.
    writeText("other.plist", sheet(frame2("first", "{{8,8},{4,4}}", false) + frame2("third", "{{0,0},{2,2}}", false),
                                   2, "sheet.png"));
    cache()->addSpriteFramesWithFile("other.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("first"), first);
    // The rectangle proves the first frame was not overwritten in place by other.plist's values
    // for the same name.
    EXPECT_EQ(first->getRectInPixels(), Rect(0, 0, 4, 4));
    // The rest of other.plist still loads alongside the clash.
    EXPECT_NE(cache()->getSpriteFrameByName("third"), nullptr);
}

TEST_F(SpriteSheetTest, MalformedSheetsAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string oneFrame = frame2("bad", "{{0,0},{4,4}}", false);
    // Every case reuses the file name bad.plist; because no case is marked loaded, each rewrite is
    // read afresh. An explicit format of -1 in the metadata is refused, unlike the sheet with no
    // metadata above.
    const std::vector<Case> cases = {
        {"no frames", plist(key("metadata") + dict(key("format") + integer(2) + key("textureFileName") +
                                                    str("sheet.png")))},
        {"frames not a dictionary", plist(key("frames") + str("x"))},
        {"format 4", sheet(oneFrame, 4, "sheet.png")},
        {"format -1", plist(key("frames") + dict(oneFrame) + key("metadata") + dict(key("format") + integer(-1)))},
        {"metadata not a dictionary", plist(key("frames") + dict(oneFrame) + key("metadata") + str("2"))},
        {"not a property list", "this is not xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("bad.plist", c.text);
        kitetest::LogCapture log;
        cache()->addSpriteFramesWithFile("bad.plist");
        EXPECT_EQ(cache()->getSpriteFrameByName("bad"), nullptr);
        EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("bad.plist"));
        // The log line names the list file.
        EXPECT_TRUE(log.contains("bad.plist"));
    }
}

TEST_F(SpriteSheetTest, FramesThatAreNotDictionariesAreSkipped) {
    // A frame entry whose value is a string rather than a dictionary is skipped and named in the
    // log, and the rest of the sheet still loads.
    writeText("mixed.plist", sheet(key("odd") + str("x") + frame2("good", "{{0,0},{4,4}}", false), 2, "sheet.png"));
    kitetest::LogCapture log;
    cache()->addSpriteFramesWithFile("mixed.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("odd"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("good"), nullptr);
    EXPECT_TRUE(log.contains("odd"));
}

// A frame made from a file name looks its texture up in the texture cache on every getTexture
// call, and an empty name gives null.
TEST_F(SpriteSheetTest, AFrameNamingItsTextureByFileAsksTheCacheEachTime) {
    SpriteFrame* byName = SpriteFrame::create("sheet.png", Rect(0, 0, 8, 8), false, Vec2::ZERO, Size(8, 8));
    ASSERT_NE(byName, nullptr);
    kite::Texture2D* texture = byName->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, sheetTexture());
    // Not kept by the frame: the cache's own reference is the only one.
    app.director()->getTextureCache()->removeTextureForKey("sheet.png");
    kite::Texture2D* again = byName->getTexture();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, app.director()->getTextureCache()->getTextureForKey("sheet.png"));

    SpriteFrame* none = SpriteFrame::create("", Rect(0, 0, 8, 8), false, Vec2::ZERO, Size(8, 8));
    EXPECT_EQ(none->getTexture(), nullptr);
}

// The clone is a separate object holding copies of the rectangle, rotation, offset and original
// size, but the same texture pointer.
TEST_F(SpriteSheetTest, ACloneCopiesTheValuesAndSharesTheTexture) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheetTexture(), Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), frame->getTexture());
    EXPECT_EQ(copy->getRectInPixels(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(5, 6));
    EXPECT_EQ(copy->getOriginalSizeInPixels(), Size(7, 8));
}

TEST_F(SpriteSheetTest, FramesKeepTheirSheetTextureAfterTheCacheIsDestroyed) {
    writeText("keep.plist", sheet(frame2("k", "{{0,0},{4,4}}", false), 2, "sheet.png"));
    cache()->addSpriteFramesWithFile("keep.plist");
    // Drains pending autoreleases first, so the reference count read below counts only the cache's
    // hold and this test's retain.
    kitetest::drainPool();
    SpriteFrame* k = cache()->getSpriteFrameByName("k");
    ASSERT_NE(k, nullptr);
    k->retain();
    SpriteFrameCache::destroyInstance();
    // A count of 1 means the destroyed cache released its hold and only the retain above keeps the
    // frame alive, while the frame still has its sheet texture.
    EXPECT_EQ(k->getReferenceCount(), 1u);
    EXPECT_NE(k->getTexture(), nullptr);
    // A fresh cache from getInstance starts empty and does not carry frames over from the
    // destroyed one.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("k"), nullptr);
    k->release();
}
