// kite::Renderer turns the render commands that nodes queue while the scene
// is visited into OpenGL ES 2.0 draw calls, and kite::RenderQueue is one of
// its queues.
//
// Commands go into the queue whose id is on top of the group stack (queue 0
// unless a group command's owner pushed another). render() sorts the queues
// by global order, walks queue 0 (a group command walks its own queue in
// place), merges consecutive quad commands - and consecutive triangles
// commands - that share a non-zero material id into one indexed draw call
// out of fixed client-side arrays of 65536 vertices, draws consecutive mesh
// commands of one material between one set-up and one restore, runs custom
// and primitive commands after everything before them has been drawn, draws
// the transparent commands last, and empties every queue. It also counts draw
// calls and drawn vertices for the statistics display and answers the
// culling question of sprites and labels (checkVisibility).
//
// Ownership: the director owns the one renderer (made in its init, deleted
// with it). The renderer never owns or frees a command: a queued command must
// stay alive until render() has drawn and cleaned its queue. It owns its GL
// buffers and vertex array objects (made by initGLView, deleted by the
// destructor, which must therefore run while the GL context is current) and
// holds one reference to its group-command manager.
//
// Limits: a quad batch holds at most 16384 quads (65536 where the GPU takes
// 32-bit indices, GL_OES_element_index_uint: the busiest scenes then go out
// in one draw) and a triangles batch at most 65536 vertices and 98304
// indices; pending quads or triangles are drawn before a command that would
// overflow them. A quad command with more quads than a batch holds is drawn
// in parts; a triangles command larger than the arrays,
// or with an index past its own vertices, is refused. These cases are
// logged. Nothing is ever written past the arrays, and no draw reads past
// the vertices uploaded for it.
// Quad, triangles and mesh commands without a program state are skipped
// with a log line.
//
// Main thread only, with the GL context current while drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Types.h"        // TexturedVertex
#include "base/math/Geometry.h" // Size
#include "base/math/Mat4.h"

namespace kite {

class GroupCommandManager;
class MeshCommand;
class PrimitiveCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;

// Commands of one queue, split by the sign of their global order. Holds
// pointers only; the commands belong to their nodes.
class RenderQueue {
public:
    // Order < 0 to the negative list, > 0 to the positive list, anything else
    // (0 and NaN) to the zero list.
    void push_back(RenderCommand* command);
    // Commands in all three lists.
    size_t size() const;
    // Sorts the negative and positive lists by ascending global order; the
    // zero list keeps arrival order. Equal non-zero orders keep no
    // guaranteed relative order.
    void sort();
    // The command at that position counted through the negative, zero and
    // positive lists in turn; null past the end.
    RenderCommand* operator[](size_t index) const;
    // Empties the lists; their capacity stays.
    void clear();

private:
    std::vector<RenderCommand*> _negativeCommands;
    std::vector<RenderCommand*> _zeroCommands;
    std::vector<RenderCommand*> _positiveCommands;
};

class Renderer {
public:
    // Vertices in each of the two client-side arrays (16384 quads).
    static constexpr int VBO_SIZE = 65536;
    // Indices in each index array (6 per quad).
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE / 4 * 6;
    // Quads one quad batch can hold with 16-bit indices.
    static constexpr int MAX_QUADS = VBO_SIZE / 4;
    // Quads one quad batch holds with 32-bit indices.
    static constexpr int MAX_QUADS_WIDE = 4 * MAX_QUADS;

    // Queue 0 and the group stack [0]; no GL call. When the vertex arrays
    // cannot be allocated the renderer logs it and never draws (but still
    // empties its queues).
    Renderer();
    // Forgets the queues, detaches and releases the group-command manager,
    // deletes the GL buffers and vertex array objects (when made).
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the quad index pattern (32-bit indices and the larger quad batch
    // when the GPU takes them and the memory is there), creates the GL
    // buffers (and, when the GPU supports them, two vertex array objects)
    // and makes the renderer ready.
    // Called by the director when its GL view is installed; a second call
    // does nothing.
    void initGLView();
    bool isGLViewReady() const { return _glViewReady; }

    // Queues the command into the queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // Queues into the given queue; a transparent command goes to the
    // transparent list whatever the id. An id that names no queue is
    // refused with a log line. Null commands are ignored.
    void addCommandToRenderQueue(RenderCommand* command, int32_t renderQueueId);
    // Makes the queue the target of addCommand until the matching popGroup.
    void pushGroup(int32_t renderQueueId);
    // Pops the group stack; queue 0 at its bottom is never popped (logged).
    void popGroup();
    // The id addCommand queues into now.
    int32_t getCurrentRenderQueueId() const { return _groupStack.back(); }

    // Appends an empty queue and returns its id. Called by the group-command
    // manager.
    int32_t createRenderQueue();
    size_t getRenderQueueCount() const { return _renderGroups.size(); }
    // The queue with that id, or null. The pointer stays valid until the
    // next createRenderQueue (which may move the queues).
    const RenderQueue* getRenderQueue(int32_t renderQueueId) const;

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Draws everything queued and then empties it (before initGLView: draws
    // nothing, still empties).
    void render();
    // Draws the pending quad and triangles batches and closes an open mesh
    // batch.
    void flush();
    // Empties every queue, the batches and the transparent list.
    void clean();

    // True when a node with this model-view transform and content size is
    // (partly) inside the window, or when the camera being visited is not
    // the running scene's default camera. Window coordinates, origin at the
    // lower left; touching an edge exactly counts as outside.
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    // Draw calls and drawn vertices (indices for indexed draws) since the last
    // clearDrawStats(). The director clears them before it renders the
    // running scene; commands that draw on their own add to them.
    uint64_t getDrawnBatches() const { return _drawnBatches; }
    uint64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(uint64_t number) { _drawnBatches += number; }
    void addDrawnVertices(uint64_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    // Whether initGLView set up vertex array objects (decided once there).
    bool usesVAO() const { return _useVAO; }
    // Whether quads are drawn with 32-bit indices, and how many one quad
    // batch (so one draw) holds: MAX_QUADS_WIDE or MAX_QUADS. Decided once,
    // by initGLView.
    bool usesWideQuadIndices() const { return _quadIndicesWide != nullptr; }
    int getMaxQuads() const { return _maxQuads; }

protected:
    // A run of the pending quad batch: consecutive commands of one shared
    // material (or a single command of material 0), starting with `command`,
    // whose quads follow each other in the vertex array. A command with more
    // quads than fit is spread over several batches. Kept per run so that
    // drawing reads no command but the run's first: with thousands of
    // sprites the commands have long left the cache by then.
    struct QuadBatchEntry {
        QuadCommand* command;
        int64_t quadCount;
        uint32_t materialId;
    };

    void visitRenderQueue(int32_t renderQueueId);
    void visitTransparentRenderQueue();
    // Runs the primitive command and counts its draw call and vertices when
    // it made one.
    void executePrimitiveCommand(PrimitiveCommand* command);
    // Appends the command's quads (in parts when needed, drawing full
    // batches between them).
    void processQuadCommand(QuadCommand* command);
    // Appends a triangles command (drawing pending triangles first when they
    // would overflow). False when the command was refused.
    bool processTrianglesCommand(TrianglesCommand* command);
    void fillQuads(QuadCommand* command, int64_t firstQuad, int64_t quadCount);
    // Adds `quadCount` quads of `command`, just filled, to the batch's last
    // run when they share its material, else starts a run.
    void appendToQuadRuns(QuadCommand* command, int64_t quadCount);
    // False, with a log line and nothing filled, when an index names a
    // vertex past the command's own.
    bool fillVerticesAndIndices(const TrianglesCommand* command);
    void drawBatchedQuads();
    void drawBatchedTriangles();
    // Makes one batch kind's vertex array current (without vertex array
    // objects: its buffers and the attribute pointers), gives its vertex
    // buffer the batch's vertices and leaves its index buffer bound for the
    // draw calls.
    void bindBatchBuffers(uint32_t vao, const uint32_t buffers[2], const TexturedVertex* vertices,
                          int32_t vertexCount);
    // Unbinds what bindBatchBuffers bound, once the batch is drawn.
    void unbindBatchBuffers();
    // Draws the bound indices of a quad or triangles batch in order, one draw
    // call per run of entries that share a non-zero material id; the first
    // entry of every run applies its material (rebinding `vao`, which a
    // program state may have unbound). describe(entry) gives an entry's
    // BatchPart: its command, material id and number of indices. Defined in
    // Renderer.cpp, the only place it is used.
    // `wideIndices`: the bound indices are 32-bit, else 16-bit.
    template <typename Batch, typename Describe>
    void drawMaterialRuns(const Batch& batch, uint32_t vao, bool wideIndices, Describe describe);
    // Switches the quad batch to 32-bit indices and MAX_QUADS_WIDE quads;
    // false (nothing changed) when the arrays cannot be had.
    bool widenQuadBatch();
    // The quad batch's vertex and index arrays in bytes, and its indices.
    ptrdiff_t quadVertexBytes() const;
    ptrdiff_t quadIndexBytes() const;
    const void* quadIndexData() const;
    // Continues the open mesh batch when the material matches, else ends it
    // and opens one with this command. A command without a program state is
    // skipped.
    void processMeshCommand(MeshCommand* command);
    // False, with a log line, for a mesh command without a program state.
    bool meshIsDrawable(const MeshCommand* command) const;
    // postBatchDraw of the open mesh batch, if any.
    void endMeshBatch();
    // Draws quads and triangles that are pending before a command of
    // another kind.
    void flushQuads();
    void flushTriangles();

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    // Gives the whole vertex array `data` to the buffer bound to
    // GL_ARRAY_BUFFER, through a mapped buffer when available.
    void uploadVertices(const TexturedVertex* data, int32_t vertexCount);
    void setVertexAttribPointers();

    std::vector<int32_t> _groupStack;
    std::vector<RenderQueue> _renderGroups;
    // Queues being walked right now, so that a group command that names its
    // own queue (or an enclosing one) is not followed forever.
    std::vector<bool> _visiting;
    std::vector<RenderCommand*> _transparentCommands;

    uint32_t _lastMaterialID = 0;
    // The mesh command whose batch is open (its postBatchDraw is still due).
    MeshCommand* _pendingMeshCommand = nullptr;

    std::vector<TrianglesCommand*> _batchedTriangles;
    std::vector<QuadBatchEntry> _batchedQuads;

    // Client-side vertex arrays come zeroed from calloc rather than
    // constructed: a large array's pages then stay untouched, so not
    // resident, until a batch writes them (the wide quad batch is 6 MB of
    // which a game fills a few hundred quads).
    struct FreeVertices {
        void operator()(TexturedVertex* vertices) const;
    };
    using VertexArray = std::unique_ptr<TexturedVertex[], FreeVertices>;
    static VertexArray allocateVertices(size_t count);

    VertexArray _triangleVerts;
    std::unique_ptr<uint16_t[]> _triangleIndices;
    uint32_t _triangleVAO = 0;
    uint32_t _triangleBuffersVBO[2] = {0, 0};
    int32_t _filledVertex = 0;
    int32_t _filledIndex = 0;

    // _maxQuads * 4 vertices; the indices are _quadIndices (16-bit) or,
    // once widened, _quadIndicesWide (32-bit), _maxQuads * 6 of them.
    VertexArray _quadVerts;
    std::unique_ptr<uint16_t[]> _quadIndices;
    std::unique_ptr<uint32_t[]> _quadIndicesWide;
    int32_t _maxQuads = MAX_QUADS;
    uint32_t _quadVAO = 0;
    uint32_t _quadBuffersVBO[2] = {0, 0};
    int32_t _numberQuads = 0;

    bool _arraysReady = false;
    bool _glViewReady = false;
    bool _useVAO = false;
    bool _useMapBuffer = false;

    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;

    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace kite
