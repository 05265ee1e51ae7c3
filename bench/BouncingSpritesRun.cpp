// The bouncing-sprites measurement: see BouncingSpritesRun.h.
#include "BouncingSpritesRun.h"

#include <algorithm>
#include <cstddef>  // offsetof
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "CpuMarker.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Types.h"
#include "platform/Application.h"
#include "platform/GL.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace benchsupport {
namespace {


// The window's size in pixels. The surfaces, the references' viewport and projection, and Mover's
// bounce edges all use it, so the engine and the references draw the same scene.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Side of the square sheet in pixels. Dividing the frame's pixel rectangle by it gives the
// references' texture coordinates; for example, u0 = 20/64 = 0.3125 and u1 = 46/64 = 0.71875.
constexpr int kSheetSize = 64;
constexpr float kFrameW = 26.0f;
constexpr float kFrameH = 37.0f;
constexpr float kFrameX = 20.0f;  // the frame's place on the sheet, pixels
constexpr float kFrameY = 10.0f;
// One 60 Hz frame in seconds. The references move every sprite by this fixed step each frame.
constexpr float kStep = 1.0f / 60.0f;

// Thread CPU time at the two marker nodes' draws in the last engine frame.
double g_markMs[2] = {0, 0};

// The sheet both sides draw from: opaque rings of colour with transparent
// corners, straight alpha.
std::vector<uint8_t> sheetPixels() {
    // Four bytes per pixel, row by row: 64 x 64 x 4 = 16,384 bytes.
    std::vector<uint8_t> rgba(kSheetSize * kSheetSize * 4);
    for (int y = 0; y < kSheetSize; ++y) {
        for (int x = 0; x < kSheetSize; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * kSheetSize + x) * 4)];
            // d is the squared distance from (32, 32). Pixels with d under 900 (radius 30) get
            // alpha 255 and the rest alpha 0. The casts keep only the low byte of each colour
            // value.
            const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            p[0] = static_cast<uint8_t>(d * 7);
            p[1] = static_cast<uint8_t>(255 - x * 3);
            p[2] = static_cast<uint8_t>(y * 4);
            p[3] = d < 30 * 30 ? 255 : 0;
        }
    }
    return rgba;
}

// The same motion on both sides: a fixed step, bouncing off the edges.
struct Mover {
    float x, y, vx, vy;
    // Adds velocity times dt, then reflects an overshoot back inside the window and flips that
    // axis's velocity. For example, x = 1030 becomes 2048 - 1030 = 1018, with vx negated.
    void move(float dt) {
        x += vx * dt;
        y += vy * dt;
        if (x < 0.0f) {
            x = -x;
            vx = -vx;
        } else if (x > kWidth) {
            x = 2.0f * kWidth - x;
            vx = -vx;
        }
        if (y < 0.0f) {
            y = -y;
            vy = -vy;
        } else if (y > kHeight) {
            y = 2.0f * kHeight - y;
            vy = -vy;
        }
    }
};

// The fixed seed makes every call with the same n give the same movers, so the engine and the
// three references start from identical positions. Each velocity component lies in [-200, 200)
// pixels per second.
std::vector<Mover> makeMovers(int n) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> px(0.0f, kWidth), py(0.0f, kHeight), v(-200.0f, 200.0f);
    std::vector<Mover> movers(static_cast<size_t>(n));
    for (Mover& m : movers) m = Mover{px(random), py(random), v(random), v(random)};
    return movers;
}

// ---- the engine -------------------------------------------------------------

class BenchApplication : public kite::Application {
public:
    // Launching does nothing and reports success; the run's constructor builds and starts the
    // scene itself.
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Moves its sprites in its per-frame update.
class BouncingSprites : public kite::Node {
public:
    // batched: the sprites go into batch nodes of the frame's texture, each
    // holding as many as one 16-bit-indexed atlas draw can.
    static BouncingSprites* create(int n, bool batched) {
        // init comes before autorelease, and the scene that adds the node retains it.
        auto* node = new BouncingSprites();
        node->init();
        node->autorelease();
        node->_movers = makeMovers(n);
        kite::Texture2D* texture =
            kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("bouncer.png")->getTexture();
        // 16,384 quads are 65,536 vertices, the most 16-bit indices can address. Each batch node
        // is sized for the sprites still to come, capped at that; for example, n = 40,000 gives
        // 16,384, 16,384 and 7,232.
        constexpr int kPerBatch = 16384;
        // Unbatched, every sprite is a child of this node. Batched, holder moves to a new batch
        // node at i = 0, 16,384, 32,768 and so on.
        kite::Node* holder = node;
        for (int i = 0; i < n; ++i) {
            if (batched && i % kPerBatch == 0) {
                holder = kite::SpriteBatchNode::createWithTexture(texture, std::min(kPerBatch, n - i));
                node->addChild(holder);
            }
            kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName("bouncer.png");
            sprite->setPosition(node->_movers[i].x, node->_movers[i].y);
            holder->addChild(sprite);
            // _sprites[i] and _movers[i] share an index, which update relies on.
            node->_sprites.push_back(sprite);
        }
        return node;
    }
    // Runs once per engine tick once scheduleUpdate has been called. It moves each mover by the
    // engine's dt and copies the result to the sprite at the same index.
    void update(float dt) override {
        for (size_t i = 0; i < _movers.size(); ++i) {
            _movers[i].move(dt);
            _sprites[i]->setPosition(_movers[i].x, _movers[i].y);
        }
    }

private:
    std::vector<Mover> _movers;
    std::vector<kite::Sprite*> _sprites;  // children
};

// ---- the plain reference ----------------------------------------------------

const char* const kVertexShader =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_projection;\n"
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = u_projection * a_position;\n"
    "  v_color = a_color;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";
// The fragment is the vertex colour times the texel. With white vertices it is the sheet's texel,
// blended by its straight alpha through the GL_SRC_ALPHA blend set in init.
const char* const kFragmentShader =
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

// The object variant's stand-in for one sprite: a heap object the size of an
// engine sprite whose position sits mid-object and is set through a virtual
// call, so moving it and reading it back costs what reaching any object per
// sprite costs (its first line for the call, its position's line), with none
// of the engine's work.
class ObjectSprite {
public:
    // The virtual destructor gives the object its vtable pointer, which kPad counts as
    // sizeof(void*).
    virtual ~ObjectSprite() = default;
    // Virtual, so each call goes through the object's vtable. An unchanged position returns early
    // and leaves _moved as it was.
    virtual void setPosition(float x, float y) {
        if (_x == x && _y == y) return;
        _x = x;
        _y = y;
        _moved = true;
    }
    float x() const { return _x; }
    float y() const { return _y; }

private:
    // Takes away the vtable pointer, two floats and the bool from sizeof(kite::Sprite), then
    // splits the rest evenly before and after the position. Integer division and alignment can
    // move the total by a few bytes.
    static constexpr size_t kPad = (sizeof(kite::Sprite) - sizeof(void*) - 2 * sizeof(float) - 1) / 2;
    unsigned char _before[kPad] = {};
    float _x = 0, _y = 0;
    bool _moved = false;
    unsigned char _after[kPad] = {};
};

// Draws the sprites with raw GL ES 2.0 calls. init, frame and the destructor must each run with
// this object's own context current, which BouncingSpritesRun arranges.
class PlainReference {
public:
    // quadsPerDraw 0: one draw call for all quads. perSpriteObjects: keep
    // each sprite's position in an object of its own (see ObjectSprite),
    // moved in one pass and read back in a second, as the engine's update
    // and renderer do.
    bool init(int n, int quadsPerDraw, bool perSpriteObjects = false) {
        // With perSpriteObjects, one ObjectSprite is made per mover, at the same index.
        _movers = makeMovers(n);
        if (perSpriteObjects) {
            for (size_t i = 0; i < _movers.size(); ++i) _objects.push_back(std::make_unique<ObjectSprite>());
        }
        _quadsPerDraw = quadsPerDraw;
        // The quads in one draw decide the index width. For example, n = 20,000 with quadsPerDraw
        // 0 needs 80,000 vertices and so 32-bit indices and the extension, while quadsPerDraw 128
        // needs only 512 vertices.
        const int drawQuads = quadsPerDraw ? quadsPerDraw : n;
        _wideIndices = drawQuads * 4 > 65536;
        // Returns before any GL object exists; the handles stay 0, so the destructor deletes
        // nothing.
        if (_wideIndices && !kite::gl::hasExtension("GL_OES_element_index_uint")) return false;

        _program = glCreateProgram();
        if (!attach(GL_VERTEX_SHADER, kVertexShader) || !attach(GL_FRAGMENT_SHADER, kFragmentShader)) return false;
        // Attribute locations bound before linking take effect at the link. Locations 0 to 2 match
        // the indices used in setPointers.
        glBindAttribLocation(_program, 0, "a_position");
        glBindAttribLocation(_program, 1, "a_color");
        glBindAttribLocation(_program, 2, "a_texCoord");
        glLinkProgram(_program);
        GLint linked = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        glUseProgram(_program);
        // A column-major orthographic matrix mapping pixels to clip space, with the origin at the
        // bottom left. For example, x = 512 gives 512 * 2/1024 - 1 = 0, the centre.
        const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(_program, "u_projection"), 1, GL_FALSE, projection);
        // The sampler reads texture unit 0, the unit made active just below.
        glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);

        const std::vector<uint8_t> pixels = sheetPixels();
        glGenTextures(1, &_texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSheetSize, kSheetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        // The index pattern of one draw: quad q is 4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1.
        glGenBuffers(2, _buffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        if (_wideIndices) {
            std::vector<uint32_t> indices = pattern<uint32_t>(drawQuads);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                         GL_STATIC_DRAW);
        } else {
            std::vector<uint16_t> indices = pattern<uint16_t>(drawQuads);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                         GL_STATIC_DRAW);
        }
        // The array buffer stays bound for good: frame uploads into it, and the offsets in
        // setPointers are relative to it. Nothing in this class changes the attribute arrays,
        // blend or viewport later.
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        // Four vertices per sprite, rewritten every frame.
        _vertices.resize(static_cast<size_t>(n) * 4);
        // Any GL error raised during setup makes init report failure.
        return glGetError() == GL_NO_ERROR;
    }

    // The last frame's CPU milliseconds for moving the sprites and writing
    // their corners.
    double fillMs() const { return _fillMs; }

    ~PlainReference() {
        if (_program) glDeleteProgram(_program);
        if (_texture) glDeleteTextures(1, &_texture);
        if (_buffers[0]) glDeleteBuffers(2, _buffers);
    }

    // One frame; returns the draw calls made.
    int frame() {
        // The frame's rectangle in texture coordinates; for example, v0 = 10/64 and v1 = 47/64.
        const float u0 = kFrameX / kSheetSize, u1 = (kFrameX + kFrameW) / kSheetSize;
        const float v0 = kFrameY / kSheetSize, v1 = (kFrameY + kFrameH) / kSheetSize;
        const kite::Color4B white(255, 255, 255, 255);
        // Only moving and corner writing count toward fillMs; the clear, upload and draws come
        // after the second reading.
        const double fillStart = threadCpuMs();
        kite::TexturedVertex* out = _vertices.data();
        // Centres a 26 x 37 quad on (x, y). For example, (100, 200) spans x 87 to 113 and y 181.5
        // to 218.5. The corner order fits pattern's triangles (0,1,2) and (3,2,1).
        const auto writeCorners = [&](float x, float y) {
            const float x1 = x - kFrameW / 2, x2 = x1 + kFrameW;
            const float y1 = y - kFrameH / 2, y2 = y1 + kFrameH;
            out[0] = {kite::Vec3(x1, y2, 0), white, {u0, v0}};  // top left
            out[1] = {kite::Vec3(x1, y1, 0), white, {u0, v1}};  // bottom left
            out[2] = {kite::Vec3(x2, y2, 0), white, {u1, v0}};  // top right
            out[3] = {kite::Vec3(x2, y1, 0), white, {u1, v1}};  // bottom right
            out += 4;
        };
        if (_objects.empty()) {
            for (Mover& m : _movers) {
                m.move(kStep);
                writeCorners(m.x, m.y);
            }
        } else {
            // Two passes, like the engine's update and then its renderer: all positions are first
            // set through the virtual call, then all are read back, so each object is reached
            // twice per frame.
            for (size_t i = 0; i < _movers.size(); ++i) {
                _movers[i].move(kStep);
                _objects[i]->setPosition(_movers[i].x, _movers[i].y);
            }
            for (const std::unique_ptr<ObjectSprite>& object : _objects) writeCorners(object->x(), object->y());
        }
        _fillMs = threadCpuMs() - fillStart;
        glClear(GL_COLOR_BUFFER_BIT);
        // Re-specifies the whole vertex buffer every frame, giving one upload per frame whatever
        // the draw split.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(kite::TexturedVertex)),
                     _vertices.data(), GL_DYNAMIC_DRAW);
        const int quads = static_cast<int>(_movers.size());
        const int perDraw = _quadsPerDraw ? _quadsPerDraw : quads;
        int draws = 0;
        // For example, n = 1,000 with 128 per draw gives 8 draws, the last with 1000 - 896 = 104
        // quads. quadsPerDraw 0 gives one draw.
        for (int first = 0; first < quads; first += perDraw) {
            const int count = std::min(perDraw, quads - first);
            // 16-bit indices restart at each draw: the attribute pointers
            // move to the draw's first vertex instead.
            setPointers(static_cast<size_t>(first) * 4 * sizeof(kite::TexturedVertex));
            // Each draw reads the index buffer from its start, six indices (two triangles) per
            // quad.
            glDrawElements(GL_TRIANGLES, count * 6, _wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
            ++draws;
        }
        return draws;
    }

private:
    template <class T>
    static std::vector<T> pattern(int quads) {
        std::vector<T> indices(static_cast<size_t>(quads) * 6);
        for (int q = 0; q < quads; ++q) {
            const T b = static_cast<T>(q * 4);
            T* i = &indices[static_cast<size_t>(q) * 6];
            i[0] = b;
            i[1] = static_cast<T>(b + 1);
            i[2] = static_cast<T>(b + 2);
            i[3] = static_cast<T>(b + 3);
            i[4] = static_cast<T>(b + 2);
            i[5] = static_cast<T>(b + 1);
        }
        return indices;
    }
    // With a buffer bound to GL_ARRAY_BUFFER, these pointer arguments are byte offsets into it:
    // base plus the field's offset in kite::TexturedVertex. Colours are normalized bytes.
    void setPointers(size_t base) {
        const GLsizei stride = sizeof(kite::TexturedVertex);
        const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(kite::TexturedVertex, vertices)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(kite::TexturedVertex, colors)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(kite::TexturedVertex, texCoords)));
    }
    // Deleting the shader after attaching it only flags it; GL keeps it while the program holds
    // it. The result is the compile status.
    bool attach(GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        glAttachShader(_program, shader);
        glDeleteShader(shader);
        return ok != 0;
    }

    std::vector<Mover> _movers;
    std::vector<std::unique_ptr<ObjectSprite>> _objects;
    std::vector<kite::TexturedVertex> _vertices;
    int _quadsPerDraw = 0;
    bool _wideIndices = false;
    GLuint _program = 0;
    GLuint _texture = 0;
    GLuint _buffers[2] = {0, 0};
    double _fillMs = 0;
};

// Each call makes a separate kWidth x kHeight off-screen surface at scale 1, so points equal
// pixels. The constructor treats a null result as failure.
std::unique_ptr<kite::device::Surface> makeSurface() {
    kite::device::SurfaceConfig config;
    config.pixelWidth = kWidth;
    config.pixelHeight = kHeight;
    config.pointScale = 1.0f;
    return kite::device::createOffscreenSurface(config);
}

} // namespace

// Members are destroyed in reverse order: the references, then the surfaces, then installClock
// before the clock it installed.
struct BouncingSpritesRun::State {
    kite::device::VirtualClock clock;
    std::unique_ptr<kite::device::ScopedClock> installClock;
    std::unique_ptr<kite::device::Surface> engineSurface;
    std::unique_ptr<kite::device::Surface> allSurface;
    std::unique_ptr<kite::device::Surface> chunkSurface;
    std::unique_ptr<kite::device::Surface> objectsSurface;
    std::unique_ptr<PlainReference> all;
    std::unique_ptr<PlainReference> chunked;
    std::unique_ptr<PlainReference> objects;
    // Made last and taken down first; null until the engine started.
    std::unique_ptr<BenchApplication> application;
    kite::Director* director = nullptr;
};

// The clock is installed first so everything made afterwards reads it. Then come the surfaces,
// each reference in its own context, and the engine last. A failure sets _error and returns,
// leaving later members null for the destructor to skip.
BouncingSpritesRun::BouncingSpritesRun(int n, bool batched) : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.installClock = std::make_unique<kite::device::ScopedClock>(s.clock);
    s.engineSurface = makeSurface();
    s.allSurface = makeSurface();
    s.chunkSurface = makeSurface();
    s.objectsSurface = makeSurface();
    if (!s.engineSurface || !s.allSurface || !s.chunkSurface || !s.objectsSurface) {
        _error = "no off-screen surface";
        return;
    }
    // The references, each in a context of its own, so the engine's GL state
    // cache stays true to its context.
    s.all = std::make_unique<PlainReference>();
    s.chunked = std::make_unique<PlainReference>();
    s.objects = std::make_unique<PlainReference>();
    s.allSurface->makeCurrent();
    // Extensions are resolved once, with a context current, before any init asks for
    // GL_OES_element_index_uint.
    kite::gl::resolveExtensions();
    const bool allReady = s.all->init(n, 0);
    s.chunkSurface->makeCurrent();
    // 128 quads per draw means 512 vertices, so 16-bit indices.
    const bool chunkReady = s.chunked->init(n, 128);
    s.objectsSurface->makeCurrent();
    const bool objectsReady = s.objects->init(n, 0, true);
    if (!allReady || !chunkReady || !objectsReady) {
        _error = "the plain reference could not be set up";
        return;
    }

    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    // Resets the shared main run loop before attaching this run's engine surface to it.
    loop.reset();
    loop.setSurface(s.engineSurface.get());
    s.engineSurface->makeCurrent();
    // A non-null application tells the destructor that the engine was started.
    s.application = std::make_unique<BenchApplication>();
    s.director = kite::Director::getInstance();
    kite::KTEAGLView* view =
        kite::KTEAGLView::viewWithFrame(s.engineSurface.get(), kite::KTEAGLView::surfaceFrame(*s.engineSurface));
    view->addToRunLoop(loop);
    s.director->setOpenGLView(kite::GLViewImpl::createWithEAGLView(view));
    s.director->setProjection(kite::Director::Projection::_2D);

    const std::vector<uint8_t> pixels = sheetPixels();
    auto* image = new kite::Image();
    // The same pixels as the references' texture, so both sides sample identical data.
    image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), kSheetSize, kSheetSize, 8, false);
    kite::Texture2D* sheet = s.director->getTextureCache()->addImageForKey(image, "bouncers");
    image->release();
    // Registers the frame under "bouncer.png", the name BouncingSprites::create looks up, so this
    // must come before create.
    kite::SpriteFrameCache::getInstance()->addSpriteFrame(
        kite::SpriteFrame::createWithTexture(sheet, kite::Rect(kFrameX, kFrameY, kFrameW, kFrameH)), "bouncer.png");

    kite::Scene* scene = kite::Scene::create();
    BouncingSprites* sprites = BouncingSprites::create(n, batched);
    // The markers sit at z -1 and 1 around the sprites at the default z. The visit reaches the
    // first marker before the sprites and the second after them.
    scene->addChild(CpuMarker::create(&g_markMs[0]), -1);
    scene->addChild(sprites);
    scene->addChild(CpuMarker::create(&g_markMs[1]), 1);
    sprites->scheduleUpdate();
    s.director->runWithScene(scene);
    // Warm-up frames of all four alike: the scene enters on the engine's
    // second tick, and each context's first draws pay for Mesa compiling its
    // shader variants (tens of milliseconds), which would otherwise weigh on
    // the references' figures in short runs only.
    for (int i = 0; i < 3; ++i) frame();
}

// Each part is taken down with its own context current. The engine goes first (director, its
// caller, application, run loop), then each reference that was made.
BouncingSpritesRun::~BouncingSpritesRun() {
    State& s = *_state;
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    if (s.application) {
        s.engineSurface->makeCurrent();
        kite::Director::destroyInstance();
        kite::KTDirectorCaller::destroy();
        s.application.reset();
        loop.reset();
    }
    if (s.all) {
        s.allSurface->makeCurrent();
        s.all.reset();
    }
    if (s.chunked) {
        s.chunkSurface->makeCurrent();
        s.chunked.reset();
    }
    if (s.objects) {
        s.objectsSurface->makeCurrent();
        s.objects.reset();
    }
}

// Waits for the virtual clock's next refresh, then times one director loop with glFinish inside,
// so queued GPU work counts. For example, start 100.0, markers 100.8 and 102.3 and end 105.0 give
// 0.8 ms before the visit, 1.5 ms for the visit and 5.0 ms in all.
BouncingFrame BouncingSpritesRun::frame() {
    State& s = *_state;
    BouncingFrame out;

    s.engineSurface->makeCurrent();
    s.clock.waitForNextRefresh();
    const double start = threadCpuMs();
    s.director->mainLoop();
    glFinish();
    out.engineMs = threadCpuMs() - start;
    out.engineBeforeVisitMs = g_markMs[0] - start;
    out.engineVisitMs = g_markMs[1] - g_markMs[0];
    // The draw calls the renderer counted for the frame just drawn.
    out.engineDraws = static_cast<int>(s.director->getRenderer()->getDrawnBatches());

    // One reference frame in its own context: its CPU milliseconds, and
    // the draws it made.
    const auto drawReference = [](kite::device::Surface& surface, PlainReference& reference, double* ms) {
        // Times present and glFinish along with the reference's frame, so each figure covers the
        // finished draw.
        surface.makeCurrent();
        const double begin = threadCpuMs();
        const int draws = reference.frame();
        surface.present();
        glFinish();
        *ms = threadCpuMs() - begin;
        return draws;
    };
    out.referenceAllDraws = drawReference(*s.allSurface, *s.all, &out.referenceAllMs);
    out.referenceChunkedDraws = drawReference(*s.chunkSurface, *s.chunked, &out.referenceChunkedMs);
    out.referenceObjectsDraws = drawReference(*s.objectsSurface, *s.objects, &out.referenceObjectsMs);

    // Fill times from the reference frames just drawn above; the chunked variant's fill time is
    // not reported.
    out.referenceFillMs = s.all->fillMs();
    out.referenceObjectsFillMs = s.objects->fillMs();
    return out;
}

} // namespace benchsupport
