#include "base/Director.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/ActionManager.h"
#include "2d/FontAtlasPool.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/AnimationCache.h"
#include "2d/DrawPrimitives.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "platform/Application.h"
#include "platform/EngineTime.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";

Director* Director::s_sharedDirector = nullptr;

namespace {

// Vertical field of view of the 3D projection, in degrees.
constexpr float kFieldOfView = 60.0f;
// Frame interval while paused: 4 frames per second.
constexpr double kPausedAnimationInterval = 1.0 / 4;
// Room for the scenes; the stack holds one scene in this system.
constexpr size_t kSceneStackCapacity = 15;

} // namespace

// ---------------------------------------------------------------------------
// Singleton

Director* Director::createInstance() {
    DisplayLinkDirector* director = new (std::nothrow) DisplayLinkDirector();
    KT_ASSERT(director, "the director cannot be allocated");
    s_sharedDirector = director;
    s_sharedDirector->init();
    return s_sharedDirector;
}

float Director::contentScaleOrOne() { return hasInstance() ? getInstance()->getContentScaleFactor() : 1.0f; }

bool Director::hasInstance() {
    return s_sharedDirector != nullptr;
}

void Director::destroyInstance() {
    if (s_sharedDirector) {
        s_sharedDirector->_purgeDirectorInNextLoop = false;
        s_sharedDirector->purgeDirector();
    }
}

Director::Director() = default;

bool Director::init() {
    setDefaultValues();

    _notificationNode = nullptr;
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.clear();
    _scenesStack.reserve(kSceneStackCapacity);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _secondsPerFrame = 0.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;
    // Until the animation starts, the first frame measures no time: the
    // clock value of construction is not a frame boundary.
    if (!readClock(_lastUpdate)) {
        _lastUpdate = TimeValue();
    }
    _nextDeltaTimeZero = true;

    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new EventDispatcher();
    _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);

    _textureCache = new (std::nothrow) TextureCache();
    if (!_textureCache) {
        log("Director: out of memory for the texture cache; no texture will load");
    }
    initMatrixStack();

    _renderer = new (std::nothrow) Renderer();
    if (!_renderer) {
        log("Director: out of memory for the renderer; nothing will be drawn");
    }

    // The console serves nobody unless the program hands it a connection;
    // it only receives the log lines.
    _console = new (std::nothrow) Console();
    if (_console) {
        Console* console = _console;
        setLogConsole([console](const std::string& line) { console->log(line); });
    } else {
        log("Director: out of memory for the debug console");
    }
    return true;
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();
    if (!conf) {
        return; // logged by the configuration; the field defaults stay
    }

    double fps = conf->getValue("kite.fps", Value(60)).asDouble();
    if (fps > 0.0) {
        _oldAnimationInterval = _animationInterval = 1.0 / fps;
    } else {
        log("Director: ignoring kite.fps %g, which is not a positive rate", fps);
    }

    _displayStats = conf->getValue("kite.display_fps", Value(false)).asBool();

    std::string projection = conf->getValue("kite.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }

    std::string pngFormat = conf->getValue("kite.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("kite.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

Director::~Director() {
    KT_SAFE_RELEASE_NULL(_runningScene);
    KT_SAFE_RELEASE_NULL(_notificationNode);
    KT_SAFE_RELEASE_NULL(_scheduler);
    KT_SAFE_RELEASE_NULL(_actionManager);

    KT_SAFE_DELETE(_eventAfterUpdate);
    KT_SAFE_DELETE(_eventAfterDraw);
    KT_SAFE_DELETE(_eventAfterVisit);
    KT_SAFE_DELETE(_eventProjectionChanged);

    KT_SAFE_DELETE(_renderer);
    if (_console) {
        // No log line reaches the console once this returns.
        setLogConsole(nullptr);
        KT_SAFE_RELEASE_NULL(_console);
    }
    // Normally gone with the purge already.
    KT_SAFE_RELEASE_NULL(_textureCache);

    KT_SAFE_RELEASE_NULL(_eventDispatcher);

    Configuration::destroyInstance();

    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
    for (Scene* scene : _scenesStack) {
        scene->release();
    }
    _scenesStack.clear();
}

// ---------------------------------------------------------------------------
// GL view and defaults

void Director::setOpenGLView(GLView* openGLView) {
    if (openGLView == _openGLView) {
        return;
    }

    if (Configuration* conf = Configuration::getInstance()) {
        conf->gatherGPUInfo();
    }

    KT_SAFE_RELEASE(_openGLView);
    _openGLView = openGLView;
    KT_SAFE_RETAIN(_openGLView);

    if (_openGLView) {
        _winSizeInPoints = _openGLView->getDesignResolutionSize();
    }
    createStatsLabel();
    if (_openGLView) {
        setGLDefaultValues();
    }

    if (_renderer) {
        _renderer->initGLView();
    }

    if (_eventDispatcher) {
        _eventDispatcher->setEnabled(true);
    }
}

void Director::setGLDefaultValues() {
    if (!_openGLView) {
        return; // no surface and no context to set up yet
    }
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(_projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;

    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, size.width, size.height);
    }

    switch (projection) {
    case Projection::_2D: {
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        Mat4 orthoMatrix;
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
        multiplyMatrix(MatrixStackType::PROJECTION, orthoMatrix);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 matrixPerspective;
        Mat4 matrixLookup;
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        Mat4::createPerspective(kFieldOfView, size.width / size.height, 10, zeye + size.height / 2, &matrixPerspective);
        multiplyMatrix(MatrixStackType::PROJECTION, matrixPerspective);
        Vec3 eye(size.width / 2, size.height / 2, zeye);
        Vec3 center(size.width / 2, size.height / 2, 0.0f);
        Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &matrixLookup);
        multiplyMatrix(MatrixStackType::PROJECTION, matrixLookup);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    default:
        // CUSTOM (and anything else): the caller set the matrices itself.
        break;
    }

    _projection = projection;
    GLStateCache::markProjectionMatrixDirty();
    if (_eventDispatcher) {
        _eventDispatcher->dispatchEvent(_eventProjectionChanged);
    }
}

float Director::getZEye() const {
    // The distance at which the window's height exactly fills the field of
    // view, (h / 2) / tan(30 degrees): there one unit of the z = 0 plane is
    // one pixel of the viewport. Worked out in double from the angle itself;
    // the customary h / 1.1566 rounds 2 tan(30 degrees) = 1.15470 and draws
    // that plane 0.16 % too large (a 4 x 4 square at the window's corner
    // lands a pixel off).
    constexpr double kPiDouble = 3.14159265358979323846;
    const double halfAngle = static_cast<double>(kFieldOfView) * 0.5 * kPiDouble / 180.0;
    return static_cast<float>(static_cast<double>(_winSizeInPoints.height) * 0.5 / std::tan(halfAngle));
}

Size Director::getWinSizeInPixels() const {
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

// ---------------------------------------------------------------------------
// Matrix stacks

namespace {

std::vector<Mat4>* stackOf(MatrixStackType type, std::vector<Mat4>& modelView, std::vector<Mat4>& projection,
                           std::vector<Mat4>& texture) {
    switch (type) {
    case MatrixStackType::MODELVIEW:
        return &modelView;
    case MatrixStackType::PROJECTION:
        return &projection;
    case MatrixStackType::TEXTURE:
        return &texture;
    }
    return nullptr;
}

} // namespace

void Director::initMatrixStack() {
    _modelViewMatrixStack.clear();
    _projectionMatrixStack.clear();
    _textureMatrixStack.clear();
    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    _projectionMatrixStack.push_back(Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

void Director::resetMatrixStack() {
    initMatrixStack();
}

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    if (stack) {
        // Copy first: push_back may reallocate under a reference to back().
        Mat4 top = stack->back();
        stack->push_back(top);
    }
}

void Director::popMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    if (!stack) {
        return;
    }
    KT_ASSERT(stack->size() > 1, "popMatrix would empty a matrix stack");
    if (stack->size() > 1) {
        stack->pop_back();
    }
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    if (stack) {
        stack->back() = Mat4::IDENTITY;
    }
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    std::vector<Mat4>* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    if (stack) {
        stack->back() = mat;
    }
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
    std::vector<Mat4>* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    if (stack) {
        stack->back() *= mat;
    }
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    if (type == MatrixStackType::PROJECTION) {
        return _projectionMatrixStack.back();
    }
    if (type == MatrixStackType::TEXTURE) {
        return _textureMatrixStack.back();
    }
    return _modelViewMatrixStack.back();
}

size_t Director::getMatrixStackDepth(MatrixStackType type) const {
    switch (type) {
    case MatrixStackType::MODELVIEW:
        return _modelViewMatrixStack.size();
    case MatrixStackType::PROJECTION:
        return _projectionMatrixStack.size();
    case MatrixStackType::TEXTURE:
        return _textureMatrixStack.size();
    }
    return 0;
}

void GLToClipTransform(Mat4* transformOut) {
    if (!transformOut) {
        return;
    }
    Director* director = Director::getInstance();
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);
    const Mat4& modelview = director->getMatrix(MatrixStackType::MODELVIEW);
    *transformOut = projection * modelview;
}

Vec2 Director::convertToGL(const Vec2& uiPoint) const {
    Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    if (glSize.width == 0.0f || glSize.height == 0.0f) {
        return uiPoint; // nothing to map onto
    }

    const Mat4 transform = getMatrix(MatrixStackType::PROJECTION) * getMatrix(MatrixStackType::MODELVIEW);
    const float zClip = transform.m[14] / transform.m[15];
    const Mat4 inverse = transform.getInversed();

    Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    if (glCoord.w == 0.0f) {
        return uiPoint;
    }
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

// ---------------------------------------------------------------------------
// Scenes

void Director::runWithScene(Scene* scene) {
    KT_ASSERT(scene, "runWithScene needs a scene");
    KT_ASSERT(!_runningScene, "runWithScene is for the first scene; use replaceScene");
    if (!scene) {
        return;
    }
    _sendCleanupToScene = false;
    scene->retain();
    // A first scene given earlier that has not run yet is superseded: it
    // leaves the stack instead of staying there, unused, until the purge.
    if (_nextScene) {
        auto it = std::find(_scenesStack.begin(), _scenesStack.end(), _nextScene);
        if (it != _scenesStack.end()) {
            _scenesStack.erase(it);
            _nextScene->release();
        }
    }
    _scenesStack.push_back(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    KT_ASSERT(scene, "replaceScene needs a scene");
    if (!scene) {
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }

    if (_nextScene) {
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Retain the new scene before releasing the old top: they may be the same
    // object (a scene replacing itself).
    scene->retain();
    if (_scenesStack.empty()) {
        _scenesStack.push_back(scene);
    } else {
        Scene* old = _scenesStack.back();
        _scenesStack.back() = scene;
        old->release();
    }
    _nextScene = scene;
}

void Director::setNextScene() {
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
    }
    // The incoming scene takes the outgoing one's place before the release:
    // that release may destroy the outgoing scene, and nothing reached from
    // its destruction may find it as the running scene.
    Scene* outgoing = _runningScene;
    _runningScene = _nextScene;
    if (_runningScene) {
        _runningScene->retain();
    }
    _nextScene = nullptr;
    if (outgoing) {
        outgoing->release();
    }

    if (_runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::setNotificationNode(Node* node) {
    if (node == _notificationNode) {
        return;
    }
    KT_SAFE_RETAIN(node);
    KT_SAFE_RELEASE(_notificationNode);
    _notificationNode = node;
}

void Director::end() {
    _purgeDirectorInNextLoop = true;
}

// ---------------------------------------------------------------------------
// Pause and resume

void Director::pause() {
    if (_paused) {
        return;
    }
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) {
        return;
    }
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

// ---------------------------------------------------------------------------
// The frame

bool Director::readClock(TimeValue& out) {
    return readEngineTime(out.seconds, out.microseconds);
}

void Director::calculateDeltaTime() {
    TimeValue now;
    if (!readClock(now)) {
        // The frame is skipped; the next readable frame measures from the
        // last one that was drawn.
        _deltaTime = 0.0f;
        return;
    }

    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = static_cast<float>(now.seconds - _lastUpdate.seconds) +
                     static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f;
        if (_deltaTime < 0.0f) {
            _deltaTime = 0.0f; // the clock went back
        }
    }
    _lastUpdate = now;
}

void Director::drawScene() {
    calculateDeltaTime();

    // No measurable time: nothing to update or draw.
    if (_deltaTime < FLT_EPSILON) {
        return;
    }

    if (_openGLView) {
        _openGLView->pollEvents();
    }

    if (!_paused) {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // After the update, so a scene replaced from an update runs this frame.
    if (_nextScene) {
        setNextScene();
    }

    pushMatrix(MatrixStackType::MODELVIEW);

    if (_runningScene) {
        // The counters then show this scene's drawing only.
        if (_renderer) {
            _renderer->clearDrawStats();
        }
        _runningScene->render(_renderer);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }

    if (_notificationNode) {
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    }

    if (_displayStats) {
        showStats();
    }

    // What the notification node and the statistics queued.
    if (_renderer) {
        _renderer->render();
    }

    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::MODELVIEW);

    _totalFrames++;

    if (_openGLView) {
        _openGLView->swapBuffers();
    }

    if (_displayStats) {
        calculateMPF();
    }
}

// The statistics display (createStatsLabel, showStats, calculateMPF) is in
// DirectorStats.cpp.

// ---------------------------------------------------------------------------
// Caches

void Director::purgeCachedData() {
    // Font atlases nobody uses give up their pages first, so the textures
    // below go with them.
    FontFNT::purgeCachedData();
    FontAtlasPool::purgeCachedData();
    if (_textureCache) {
        _textureCache->removeUnusedTextures();
    }
}

// ---------------------------------------------------------------------------
// Teardown

void Director::purgeDirector() {
    _scheduler->unscheduleAll();

    if (_eventDispatcher) {
        _eventDispatcher->setEnabled(false);
    }

    Scene* outgoing = _runningScene;
    if (outgoing) {
        outgoing->onExit();
        outgoing->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    if (outgoing) {
        outgoing->release();
    }

    for (Scene* scene : _scenesStack) {
        scene->release();
    }
    _scenesStack.clear();

    stopAnimation();

    KT_SAFE_RELEASE_NULL(_FPSLabel);
    KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);
    FontFNT::purgeCachedData();
    FontAtlasPool::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();

    // The loader thread reads files through the file utilities: it ends
    // before they go. The cache itself goes after the GL state below.
    if (_textureCache) {
        _textureCache->waitForQuit();
    }

    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();

    FileUtils::destroyInstance();
    // Flushes pending settings before the store goes.
    UserDefault::destroyInstance();

    GLStateCache::invalidateStateCache();

    KT_SAFE_RELEASE_NULL(_textureCache);

    if (_openGLView) {
        // end() releases the view itself.
        _openGLView->end();
        _openGLView = nullptr;
    }

    release();
}

// ---------------------------------------------------------------------------
// DisplayLinkDirector

void DisplayLinkDirector::startAnimation() {
    Application* app = Application::getInstance();
    if (!app) {
        // Without an application there is no frame driver to start.
        log("Director: startAnimation without an application object does nothing");
        return;
    }

    readClock(_lastUpdate); // unreadable: the next readable frame measures 0 anyway
    _invalid = false;
    app->setAnimationInterval(_animationInterval);

    // The first frame after a start measures no time.
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void DisplayLinkDirector::stopAnimation() {
    _invalid = true;
}

void DisplayLinkDirector::setAnimationInterval(double interval) {
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

} // namespace kite
