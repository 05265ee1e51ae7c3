// A running engine (off-screen, content scale 1) with a resource folder on
// the search path, for the font tests that make textures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "2d/FontAtlasPool.h"
#include "2d/FontFNTConfiguration.h"
#include "2d/FontFreeType.h"
#include "base/FileUtils.h"
#include "FontTestSupport.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"

namespace fonttest {

inline kitetest::HeadlessOptions smallWindow(float scale = 1.0f) {
    kitetest::HeadlessOptions options;
    options.pixelWidth = 320;
    options.pixelHeight = 240;
    options.pointScale = scale;
    return options;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(dir.ok());
        kite::FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        kitetest::drainPool();
        kite::FontAtlasPool::purgeCachedData();
        kite::purgeFntConfigurations();
    }

    // Writes the font as <name>.fnt (text) and <name>-binary.fnt with its
    // page image.
    void writeFont(const std::string& name, const TestFont& font) {
        dir.write(name + ".fnt", font.text());
        dir.write(name + "-binary.fnt", font.binary());
        dir.write(font.page, pagePng(font));
    }

    kitetest::HeadlessApp app{smallWindow()};
    kitetest::TempDir dir;
};

} // namespace fonttest
