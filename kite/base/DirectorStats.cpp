// The director's frame statistics display: three character-map labels over
// the built-in digit image, in the lower-left corner of the visible area,
// showing the smoothed frame rate with the time spent per frame, and the
// draw calls and vertices of the scene's drawing in the last frame.
#include <new>
#include <string>

#include "2d/LabelAtlas.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/StatsDigitsImage.h"
#include "base/StringUtils.h"
#include "platform/GL.h" // a current context is needed for the texture
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Cache key of the digit texture. The texture under it is removed only when old labels existed,
// and a new one is then added from the embedded image.
const char* const kStatsTextureKey = "/kt_fps_images";
// The digit image's cells, and its first character.
constexpr int kCellWidth = 12;
// Cell size in texture pixels and the first character of the map. All three are handed to
// LabelAtlas::initWithString for every statistics label.
constexpr int kCellHeight = 32;
constexpr int kFirstCharacter = '.';

// The eglGetCurrentContext call is reached only when the dispatch table is loaded and its
// current-context entry exists. A missing entry therefore reads as "no context" instead of being
// called.
bool hasCurrentContext() {
    return gl::isDispatchTableLoaded() && gl::table().egl.GetCurrentContext != nullptr &&
           eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// The retain is the director's own reference to the label, later dropped by KT_SAFE_RELEASE_NULL.
// On a failed init it is given back and null is returned. The content scale factor is ignored, so
// the caller's scale is what sizes the label.
LabelAtlas* makeStatsLabel(const std::string& text, Texture2D* texture, float scale) {
    LabelAtlas* label = LabelAtlas::create();
    if (label == nullptr) {
        return nullptr;
    }
    label->retain();
    label->setIgnoreContentScaleFactor(true);
    if (!label->initWithString(text, texture, kCellWidth, kCellHeight, kFirstCharacter)) {
        label->release();
        return nullptr;
    }
    label->setScale(scale);
    return label;
}

} // namespace

void Director::createStatsLabel() {
    // This check runs before anything is released, so labels made earlier stay shown when no
    // context is current.
    if (!hasCurrentContext() || _textureCache == nullptr) {
        return; // no GL to make the texture with; the next view installation will
    }

    // Texts for a first creation. On re-creation the old labels' texts replace them, so the
    // display keeps what it showed.
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    if (_FPSLabel != nullptr) {
        fpsText = _FPSLabel->getString();
        if (_drawnBatchesLabel) batchesText = _drawnBatchesLabel->getString();
        if (_drawnVerticesLabel) verticesText = _drawnVerticesLabel->getString();
        KT_SAFE_RELEASE_NULL(_FPSLabel);
        KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
        KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);
        // The old texture leaves the cache, so addImageForKey below builds a new one from the
        // image.
        _textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    // The default alpha format is RGBA4444 only while the texture is made. It is restored on both
    // exits: after a failed image and after the labels are made.
    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    Image* image = new (std::nothrow) Image();
    // The image comes from the embedded PNG bytes. When this fails after old labels were released,
    // no labels remain.
    if (image == nullptr || !image->initWithImageData(statsDigitsPng(), statsDigitsPngSize())) {
        KT_SAFE_RELEASE(image);
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }
    // The cache holds the texture under the key, so the local image reference is dropped right
    // away.
    Texture2D* texture = _textureCache->addImageForKey(image, kStatsTextureKey);
    image->release();

    // For example, a content scale factor of 2 gives labels a scale of 0.5.
    const float scale = 1.0f / _contentScaleFactor;
    if (texture != nullptr) {
        _FPSLabel = makeStatsLabel(fpsText, texture, scale);
        _drawnBatchesLabel = makeStatsLabel(batchesText, texture, scale);
        _drawnVerticesLabel = makeStatsLabel(verticesText, texture, scale);
        if (!_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) {
            // All three or none: showStats draws only a complete set.
            KT_SAFE_RELEASE_NULL(_FPSLabel);
            KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
            KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);
        }
    }

    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
    if (_FPSLabel == nullptr) {
        return;
    }

    // The row spacing is 22 divided by the factor, truncated to a whole number. A factor of 1
    // gives 22, 2 gives 11 and 1.5 gives 14. The vertex count sits two rows up, draw calls one row
    // up, and the frame rate sits on the corner itself.
    const float spacing = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    // Without a GL view the corner is (0, 0).
    const Vec2 origin = _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
    _drawnVerticesLabel->setPosition(Vec2(0.0f, spacing * 2.0f) + origin);
    _drawnBatchesLabel->setPosition(Vec2(0.0f, spacing) + origin);
    _FPSLabel->setPosition(Vec2::ZERO + origin);
}

void Director::showStats() {
    // Time accumulates even while the display is off or the labels are missing. The first frame
    // after enabling may therefore rewrite the frame rate at once.
    _accumDt += _deltaTime;
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) {
        return;
    }

    // Exponential smoothing with weight 0.1 for the new frame. From 0.016 with a 0.033 s frame:
    // 0.0033 + 0.0144 = 0.0177, a frame rate of about 56.5.
    _smoothedDeltaTime = _deltaTime * 0.1f + _smoothedDeltaTime * 0.9f;
    _frameRate = 1.0f / _smoothedDeltaTime;

    // The text is rewritten only once more than 0.1 s has accumulated, then the count restarts.
    // The result reads like "56.5 / 0.017".
    if (_accumDt > 0.1f) {
        _FPSLabel->setString(StringUtils::format("%.1f / %.3f", _frameRate, _secondsPerFrame));
        _accumDt = 0.0f;
    }

    // Without a renderer both counts read 0.
    const uint64_t batches = _renderer ? _renderer->getDrawnBatches() : 0;
    const uint64_t vertices = _renderer ? _renderer->getDrawnVertices() : 0;
    // Counts are compared with the ones shown last, so a label's text changes only when its number
    // does. The shown values start at 0, so a zero count leaves the initial "000" in place.
    if (batches != _shownDrawnBatches) {
        // The cast keeps the argument matching %lu; the count is padded to six columns.
        _drawnBatchesLabel->setString(StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(batches)));
        _shownDrawnBatches = batches;
    }
    if (vertices != _shownDrawnVertices) {
        _drawnVerticesLabel->setString(StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(vertices)));
        _shownDrawnVertices = vertices;
    }

    // Each label is visited with an identity parent transform, so its position is used as set in
    // createStatsLabel.
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    TimeValue now;
    // When the clock cannot be read, the previous value stays.
    if (!readClock(now)) {
        return;
    }
    // Seconds and microseconds are subtracted separately. A negative microsecond part balances a
    // carried second: from 10.999900 to 11.000100 gives 1 + (-999800 / 1e6) = 0.0002 s.
    const float spentInFrame = static_cast<float>(now.seconds - _lastUpdate.seconds) +
                               static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f;
    // Same 0.1-weighted smoothing: 0.016 before plus a 0.026 s frame gives 0.0144 + 0.0026 =
    // 0.017.
    _secondsPerFrame = _secondsPerFrame * 0.9f + spentInFrame * 0.1f;
}

} // namespace kite
