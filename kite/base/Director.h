// kite::Director: the process-wide owner of the running scene and of the
// engine's managers (scheduler, action manager, event dispatcher), keeper of
// the three matrix stacks and the projection, and the code that draws one
// frame each time the platform's display-link timer fires.
//
// The only concrete director is kite::DisplayLinkDirector (animation start,
// stop, interval and the main loop); getInstance() always makes that class.
//
// Ownership:
// - getInstance() creates the director on first use; it holds its own one
//   reference. end() asks for the teardown, which the next mainLoop() runs
//   (purgeDirector); the last step releases the director, clears the
//   singleton, and a later getInstance() builds a new one.
// - The director owns (one reference each) its scheduler, action manager,
//   event dispatcher, its four custom events and its renderer. Pointers
//   returned by the getters stay valid until the director is destroyed.
// - setOpenGLView() retains the GL view; the purge ends the view (GLView::end
//   releases the view itself) and forgets the pointer.
// - Scenes given to runWithScene / replaceScene are retained by the scene
//   stack; the running scene holds one more reference of its own.
// - The notification node is retained by setNotificationNode.
//
// Time is read from the device clock (platform/EngineTime.h): real time in a
// window, a virtual clock off-screen and in tests, which may install any clock.
//
// - The director owns its texture cache (one reference); the purge stops the
//   cache's loader thread and releases it. getTextureCache() is valid until
//   then.
//
// - The director owns (one reference each) the three statistics labels,
//   made by createStatsLabel and released by the purge or the next
//   createStatsLabel; their texture lives in the texture cache under
//   "/kt_fps_images". The label getters' pointers are valid until then.
//
// - The director owns its debug console (Console.h), made in its init; the
//   console receives every log line until the director is destroyed.
//
// Main thread only. Other threads hand work over through
// Scheduler::performFunctionInKiteThread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/math/Geometry.h"
#include "base/math/Mat4.h"
#include "base/math/Vec2.h"

namespace kite {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Which of the director's matrix stacks an operation addresses.
enum class MatrixStackType : int {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

class Director : public Ref {
public:
    // Names of the custom events the director dispatches; each event's user
    // data is the director.
    static const char* const EVENT_PROJECTION_CHANGED; // "director_projection_changed"
    static const char* const EVENT_AFTER_UPDATE;       // "director_after_update"
    static const char* const EVENT_AFTER_VISIT;        // "director_after_visit"
    static const char* const EVENT_AFTER_DRAW;         // "director_after_draw"

    enum class Projection : int {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // The singleton, created and initialised on first use; never null.
    // Inline: every sprite's draw asks for it more than once a frame.
    static Director* getInstance() { return s_sharedDirector != nullptr ? s_sharedDirector : createInstance(); }
    // True while a director exists (does not create one).
    static bool hasInstance();
    // The director's content scale factor, or 1 when there is no director
    // (fonts and labels can be made before one exists).
    static float contentScaleOrOne();
    // Tests only: tears the current director down at once, exactly as the
    // purge after end() would. Nothing when none exists.
    static void destroyInstance();

    ~Director() override;

    // Reads the start-up settings, creates the managers and resets every
    // field (see the member notes). Always true.
    virtual bool init();

    // ---- Animation (implemented by DisplayLinkDirector) ----
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One display-link tick: the purge when end() was called, else (unless
    // the animation is stopped) one frame and the clearing of the current
    // autorelease pool.
    virtual void mainLoop() = 0;

    // ---- Scenes ----
    // The scene being drawn (retained); null until the first scene entered.
    // A replaced scene is no longer it by the time it is released.
    Scene* getRunningScene() const { return _runningScene; }
    // The first scene: it becomes running at the next drawn frame. Starts
    // the animation. A first scene given earlier that has not run yet is
    // dropped from the stack (released, without cleanup).
    void runWithScene(Scene* scene);
    // Switches to `scene` at the start of the next drawn frame; the outgoing
    // scene is exited and cleaned up. Without a running scene, runWithScene.
    void replaceScene(Scene* scene);
    // Asks for the teardown; it runs at the next mainLoop tick.
    void end();
    bool isPurgeRequested() const { return _purgeDirectorInNextLoop; }

    // Draws at 4 frames per second with the scheduler stopped.
    void pause();
    // Restores the interval from before pause(); the next frame measures 0.
    void resume();
    bool isPaused() const { return _paused; }

    // One frame (see the .cpp for the steps). Also called by the surface view
    // after each layout.
    void drawScene();
    // Runs the teardown now: unscheduling, scenes, GL view, then releases the
    // director (which may destroy it).
    void purgeDirector();

    // ---- GL view and projection ----
    GLView* getOpenGLView() const { return _openGLView; }
    // Installs (and retains) the view; nothing when it is the current one.
    void setOpenGLView(GLView* openGLView);

    Projection getProjection() const { return _projection; }
    // 2D: orthographic over the window; 3D: 60 degree perspective looking at
    // the window's centre; CUSTOM (or any other value): stacks untouched.
    // Always sets the viewport, records the value and sends
    // "director_projection_changed".
    void setProjection(Projection projection);
    // Blending (ONE, ONE_MINUS_SRC_ALPHA), depth test off, the current
    // projection, clear colour opaque black. Nothing without a GL view.
    void setGLDefaultValues();

    // ---- Matrix stacks (kind 0 model-view, 1 projection, 2 texture) ----
    // Each stack always holds at least one matrix between frames.
    void pushMatrix(MatrixStackType type);
    // Removes the top; a stack is never emptied by it (the last matrix stays).
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    // Multiplies the top by `mat` on the right.
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    // The top of the stack; kinds other than PROJECTION and TEXTURE give the
    // model-view top.
    const Mat4& getMatrix(MatrixStackType type) const;
    // Empties the three stacks and pushes one identity on each.
    void initMatrixStack();
    void resetMatrixStack();
    // Number of matrices on a stack (0 for an unknown kind).
    size_t getMatrixStackDepth(MatrixStackType type) const;

    // ---- Coordinates and sizes ----
    // A point of the view (origin top-left, y down, design units) in GL
    // coordinates (origin bottom-left) through the inverse of projection x
    // model-view. Without a GL view the window size stands in for the design
    // resolution; with neither the point comes back unchanged.
    Vec2 convertToGL(const Vec2& point) const;
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // Eye distance of the 3D projection: where the window's height fills the
    // 60-degree field of view, (height / 2) / tan(30 degrees), so that one
    // unit at z = 0 is one pixel.
    float getZEye() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // ---- Managers ----
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // The command-queue renderer every frame draws through (null only when it
    // could not be allocated).
    Renderer* getRenderer() const { return _renderer; }
    // The single texture cache (null only when it could not be allocated, or
    // once the purge has begun).
    TextureCache* getTextureCache() const { return _textureCache; }
    // The debug console (null only when it could not be allocated).
    Console* getConsole() const { return _console; }
    // The answer to a memory warning: drops the cached bitmap-font
    // descriptors, the font atlases no label uses, then every cached texture
    // that nothing but the cache holds. They load again when next asked for.
    void purgeCachedData();

    // ---- Frame facts ----
    float getDeltaTime() const { return _deltaTime; }
    double getAnimationInterval() const { return _animationInterval; }
    unsigned int getTotalFrames() const { return _totalFrames; }

    // Drawn over the scene every frame when set (retained); may be null.
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

    // ---- Frame statistics ----
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    // The statistics labels (null until createStatsLabel made them).
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }
    float getFrameRate() const { return _frameRate; }
    // (Re)creates the three statistics labels (frame rate, draw calls,
    // vertices) over the built-in digit image, keeping the texts of the old
    // ones, in the lower-left corner of the visible area. Without a current
    // GL context, or when the image cannot be made into a texture, no
    // labels exist afterwards.
    void createStatsLabel();
    // Accumulates the frame time; with the display on and the labels made,
    // rewrites their texts (the frame rate at most every 0.1 s, the counts
    // when they change) and queues them after the scene.
    void showStats();
    // Smooths the time spent inside the current frame into getSecondsPerFrame.
    void calculateMPF();

protected:
    // Wall-clock time of a frame boundary, split as the device clock gives it.
    struct TimeValue {
        int64_t seconds = 0;
        int64_t microseconds = 0;
    };

    Director();

    // Reads the "kite." settings from the configuration.
    void setDefaultValues();
    // Measures the time since the previous frame into _deltaTime.
    void calculateDeltaTime();
    // Makes the pending next scene the running one.
    void setNextScene();
    // Reads the device clock; false when it cannot be read.
    static bool readClock(TimeValue& out);

    friend class GLView; // sets the window size when its design resolution changes
    void setWinSizeInPoints(const Size& size) { _winSizeInPoints = size; }

    bool _purgeDirectorInNextLoop = false;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;

    GLView* _openGLView = nullptr;

    double _animationInterval = 1.0 / 60;
    double _oldAnimationInterval = 1.0 / 60;

    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // Smoothed frame time behind the frame rate, and the counts the labels
    // show now (rewritten only when they change). Per director, so a new
    // director's fresh labels never skip a count an old one showed.
    float _smoothedDeltaTime = 0.016f;
    uint64_t _shownDrawnBatches = 0;
    uint64_t _shownDrawnVertices = 0;

    Scene* _runningScene = nullptr;
    // Pending switch; held by the scene stack, not retained here.
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    // Retains its scenes (at most one in this system).
    std::vector<Scene*> _scenesStack;

    TimeValue _lastUpdate;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    Console* _console = nullptr;

private:
    // Makes, installs and initialises the singleton.
    static Director* createInstance();

    static Director* s_sharedDirector;
};

// Stores projection top x model-view top of the director into *transformOut
// (nothing when it is null).
void GLToClipTransform(Mat4* transformOut);

// The director that drives frames from the platform's display-link timer.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;
    ~DisplayLinkDirector() override = default;

    // Stores the interval; when the animation runs, restarts it so that the
    // application's frame driver takes the new interval.
    void setAnimationInterval(double interval) override;
    // Marks the director invalid: ticks do nothing until startAnimation.
    void stopAnimation() override;
    // Resets the frame clock, clears the invalid mark, hands the interval to
    // the application object and makes the next frame measure 0. Without an
    // application object it only logs: there is no frame driver to start.
    void startAnimation() override;
    void mainLoop() override;

    bool isInvalid() const { return _invalid; }

protected:
    bool _invalid = false;
};

} // namespace kite
