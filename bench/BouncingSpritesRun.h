// BouncingSpritesRun: the bouncing-sprites measurement, shared by the
// benchmarks that need it (bench_sprites, and bench_game_frame for its
// reference at the game's sprite count).
//
// N sprites of one 26 x 37 frame of a sheet, each moved every frame and
// bounced off the edges of a 1024 x 768 off-screen window, then visited,
// queued, batched and drawn by the engine's director (or, batched, rewritten
// into their batch nodes' atlases, each drawn whole). Beside it, a plain
// OpenGL ES 2.0 reference does the same work per sprite with no engine (move,
// write the four corners into one client buffer, one upload, indexed
// drawing) in three variants: one draw call for all quads; one per 128; and
// one draw for all with each sprite's position kept in a heap object of an
// engine sprite's size, set through a virtual call (what any program with an
// object per sprite pays for reaching its objects, without the engine's
// work). Each of the four draws into its own off-screen surface and GL
// context.
//
// Ownership: the run owns its clock (installed as the device clock while it
// lives), its four surfaces, the references and the engine (director, its
// GL view, the scene); the destructor takes them down and leaves no director
// behind. It needs the director to be free: no other engine (an
// ApplicationHost, another run) may live at the same time. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace benchsupport {

// One frame of each of the four: the main thread's CPU milliseconds
// (glFinish inside the measured part) and the draw calls made. The engine's
// frame is also split at two marker nodes drawn first and last in its scene:
// before the visit (clock, scheduler with the sprites' update, events), the
// visit (transforms, culling, queueing); the rest is the renderer's batching,
// upload and draws, the buffer swap and glFinish. `referenceFillMs` is the
// one-draw reference's own CPU work (moving and writing corners),
// `referenceObjectsFillMs` the object variant's (moving its objects, then
// writing corners from them).
struct BouncingFrame {
    double engineMs = 0;
    double engineBeforeVisitMs = 0;
    double engineVisitMs = 0;
    double referenceAllMs = 0;
    double referenceChunkedMs = 0;
    double referenceObjectsMs = 0;
    double referenceFillMs = 0;
    double referenceObjectsFillMs = 0;
    int engineDraws = 0;
    int referenceAllDraws = 0;
    int referenceChunkedDraws = 0;
    int referenceObjectsDraws = 0;
};

class BouncingSpritesRun {
public:
    // Sets everything up and draws the first frames of the engine (the
    // scene enters on the second) and of both references; see ok().
    // batched: the engine's sprites are children of batch nodes of their
    // texture (one per 16,384) instead of the moving node's own.
    explicit BouncingSpritesRun(int sprites, bool batched = false);
    ~BouncingSpritesRun();
    BouncingSpritesRun(const BouncingSpritesRun&) = delete;
    BouncingSpritesRun& operator=(const BouncingSpritesRun&) = delete;

    // False, with the reason in error(), when a surface or a reference could
    // not be made; frame() must not be called then.
    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }

    // One frame of the engine, then of each reference.
    BouncingFrame frame();

private:
    struct State;
    std::unique_ptr<State> _state;
    std::string _error;
};

} // namespace benchsupport
