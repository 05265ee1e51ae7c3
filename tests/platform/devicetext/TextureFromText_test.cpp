// Textures made from a system-font text: the device's bitmap with its box
// and stroke, its pixel format, premultiplied alpha, and the texts and alignments
// refused before any GL call.
#include <gtest/gtest.h>

#include "base/SystemFontSpec.h"
#include "platform/Device.h"
#include "renderer/Texture2D.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessApp.h"

using kite::SystemFontSpec;
using kite::Texture2D;
using PF = kite::Texture2D::PixelFormat;

namespace {

// This builds a 320 by 240 pixel headless window with the given point scale.
kitetest::HeadlessOptions window(float scale) {
    kitetest::HeadlessOptions options;
    options.pixelWidth = 320;
    options.pixelHeight = 240;
    options.pointScale = scale;
    return options;
}

SystemFontSpec spec() {
    SystemFontSpec s;
    // Helvetica is not shipped, so the device draws it with its default font.
    s.fontName = "Helvetica";
    s.fontSize = 18;
    s.alignment = kite::TextHAlignment::LEFT;
    s.vertAlignment = kite::TextVAlignment::CENTER;
    return s;
}

// The device's own bitmap size for the text at a scale.
void deviceSize(const char* text, SystemFontSpec s, float scale, int& w, int& h) {
    // The scaled size is truncated. For example, 18 at a scale of 1.5 gives 27.
    s.fontSize = static_cast<int>(static_cast<float>(s.fontSize) * scale);
    s.dimensions = kite::Size(s.dimensions.width * scale, s.dimensions.height * scale);
    s.stroke.strokeSize *= scale;
    bool premultiplied = false;
    const kite::Data data =
        kite::Device::getTextureDataForText(text, s, kite::Device::TextAlign::LEFT, w, h, premultiplied);
    ASSERT_FALSE(data.isNull());
}

} // namespace

TEST(TextureFromText, TheTextureIsTheDevicesBitmap) {
    // The content scale factor is 1 in this engine; the arithmetic still
    // goes through it.
    {
        const float scale = 1.0f;
        kitetest::HeadlessApp app(window(scale));
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_EQ(app.director()->getContentScaleFactor(), scale);
        // AUTO lets the format follow the device's bitmap, which is expected to be RGBA8888.
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);

        SystemFontSpec s = spec();
        s.dimensions = kite::Size(150, 40);
        s.stroke.strokeEnabled = true;
        s.stroke.strokeSize = 1.0f;
        s.shadow.shadowEnabled = true; // not drawn by the device
        int w = 0, h = 0;
        deviceSize("Score 100", s, scale, w, h);
        // The expected width is the box plus one pixel per side for the stroke: 150 + 2 = 152 at a
        // scale of 1.
        EXPECT_EQ(w, static_cast<int>(150 * scale) + 2 * static_cast<int>(scale));

        Texture2D* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithString("Score 100", s));
        EXPECT_EQ(texture->getPixelsWide(), w);
        EXPECT_EQ(texture->getPixelsHigh(), h);
        // The content size is in points, which is pixels divided by the scale.
        EXPECT_EQ(texture->getContentSize().width, static_cast<float>(w) / scale);
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_NE(texture->getName(), 0u);
        texture->release();
    }
}

TEST(TextureFromText, TheDefaultAlphaFormatConvertsTheBitmap) {
    kitetest::HeadlessApp app(window(1.0f));
    ASSERT_TRUE(app.ok()) << app.error();
    // The default format is process-wide, so it is put back at the end. Later tests would
    // otherwise get RGBA4444. The EXPECTs in between do not return early, so the restore always
    // runs.
    const PF previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    Texture2D* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithString("abc", spec()));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
    Texture2D::setDefaultAlphaPixelFormat(previous);
}

TEST(TextureFromText, RefusedTextsMakeNoGLCall) {
    kitetest::HeadlessApp app(window(1.0f));
    ASSERT_TRUE(app.ok()) << app.error();
    Texture2D* texture = new Texture2D();
    SystemFontSpec badAlignment = spec();
    // An alignment value cast from 3, which initWithString must refuse before touching GL.
    badAlignment.vertAlignment = static_cast<kite::TextVAlignment>(3);
    {
        // The recorder covers only the three refused calls. A texture name of 0 afterwards shows
        // no GL object was made.
        kitetest::GLCallRecorder gl;
        EXPECT_FALSE(texture->initWithString("", spec()));
        EXPECT_FALSE(texture->initWithString(nullptr, spec()));
        EXPECT_FALSE(texture->initWithString("abc", badAlignment));
        EXPECT_EQ(gl.calls().size(), 0u) << gl.dump();
    }
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}
