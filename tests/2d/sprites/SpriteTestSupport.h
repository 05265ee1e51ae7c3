// Helpers of the sprite, sheet and batch tests: a small off-screen engine
// with a temporary resource folder, sheet textures the tests draw
// themselves, and sprite-sheet property lists written as XML.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessApp.h"
#include "support/ImageFiles.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace spritetest {

using Bytes = std::vector<uint8_t>;

// A 64 x 64 RGBA texture of four opaque 32 x 32 quadrants, as the PNG
// stores them (row 0 at the top): top-left red, top-right green,
// bottom-left blue, bottom-right white.
inline Bytes quadrantPng() {
    Bytes rgba;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32;
            const bool bottom = y >= 32;
            uint8_t r = 0, g = 0, b = 0;
            if (!bottom && !right) r = 255;
            if (!bottom && right) g = 255;
            if (bottom && !right) b = 255;
            if (bottom && right) r = g = b = 255;
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    }
    return kitetest::encodeRgbaPng(64, 64, rgba);
}

// XML property-list pieces.
inline std::string key(const std::string& k) { return "<key>" + k + "</key>"; }
inline std::string str(const std::string& s) { return "<string>" + s + "</string>"; }
inline std::string integer(int v) { return "<integer>" + std::to_string(v) + "</integer>"; }
inline std::string real(float v) { return "<real>" + std::to_string(v) + "</real>"; }
inline std::string boolean(bool v) { return v ? "<true/>" : "<false/>"; }
inline std::string dict(const std::string& body) { return "<dict>" + body + "</dict>"; }
inline std::string plist(const std::string& rootBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           dict(rootBody) + "</plist>\n";
}
// A sheet: the frames dictionary's body and, unless format is -1, metadata
// with the format and (when not empty) the texture file name.
inline std::string sheet(const std::string& framesBody, int format, const std::string& texture) {
    std::string body = key("frames") + dict(framesBody);
    if (format >= 0) {
        std::string meta = key("format") + integer(format);
        if (!texture.empty()) meta += key("textureFileName") + str(texture);
        body += key("metadata") + dict(meta);
    }
    return plist(body);
}
// A format 2 frame (format 1 when rotated is left out).
inline std::string frame2(const std::string& name, const std::string& rect, bool rotated,
                          const std::string& offset = "{0,0}", const std::string& source = "") {
    std::string sourceSize = source;
    if (sourceSize.empty()) {
        // The rect's own size.
        const size_t second = rect.find("},{");
        sourceSize = "{" + rect.substr(second + 3, rect.size() - second - 5) + "}";
    }
    return key(name) + dict(key("frame") + str(rect) + key("rotated") + boolean(rotated) + key("offset") +
                            str(offset) + key("sourceSize") + str(sourceSize));
}

// A running engine on a 256 x 256 off-screen surface (points = pixels) with
// a temporary folder as the only search path, and fresh sprite-frame and
// animation caches. Window point (x, y) is pixel (x, y) counted from the
// bottom.
class EngineFixture : public ::testing::Test {
protected:
    static kitetest::HeadlessOptions options() {
        kitetest::HeadlessOptions o;
        o.pixelWidth = 256;
        o.pixelHeight = 256;
        o.pointScale = 1.0f;
        return o;
    }

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(dir.ok());
        kite::FileUtils::getInstance()->setSearchPaths({dir.path()});
        kite::SpriteFrameCache::destroyInstance();
        kite::AnimationCache::destroyInstance();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(app.director()->getWinSize().width, 256.0f);
    }

    void TearDown() override {
        kite::SpriteFrameCache::destroyInstance();
        kite::AnimationCache::destroyInstance();
    }

    void writeText(const std::string& name, const std::string& text) { dir.write(name, text); }
    void writeBytes(const std::string& name, const Bytes& bytes) {
        dir.makeFolders(name);
        ASSERT_TRUE(kitetest::writeFile(dir.path() + name, bytes));
    }

    kite::Renderer* renderer() { return app.director()->getRenderer(); }
    // Draws one frame; returns its pixels.
    std::vector<uint8_t> frame() { return app.tickAndCapture(); }

    kitetest::HeadlessApp app{options()};
    kitetest::TempDir dir;
    kite::Scene* scene = nullptr;
};

// The engine with the quadrant sheet (quadrantPng) loaded as `sheet`; the
// texture cache retains it for the test's length.
class SheetFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (HasFatalFailure()) return;
        writeBytes("sheet.png", quadrantPng());
        sheet = app.director()->getTextureCache()->addImage("sheet.png");
        ASSERT_NE(sheet, nullptr);
    }

    // The pixel at (x, y) of a frame of the 256 x 256 window.
    kitetest::RGB at(const std::vector<uint8_t>& pixels, int x, int y) {
        return kitetest::rgbAt(pixels, 256, 256, x, y);
    }

    kite::Texture2D* sheet = nullptr;
};

} // namespace spritetest
