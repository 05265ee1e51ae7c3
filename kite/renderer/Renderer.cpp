// Renderer and RenderQueue: sorting, batching and drawing of render commands.
#include "renderer/Renderer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib> // calloc, free: untouched vertex arrays
#include <cstring>
#include <type_traits>
#include <new>
#include <utility> // std::make_pair

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/QuadIndexPattern.h"
#include "renderer/BatchCommand.h"
#include "renderer/Configuration.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

namespace kite {

namespace {

// Byte distance from one vertex to the next in every batch buffer. Position, colour and texture
// coordinates are interleaved in one TexturedVertex, so all three attribute pointers share this
// stride.
constexpr GLsizei kVertexStride = static_cast<GLsizei>(sizeof(TexturedVertex));
// The triangle vertex buffer's storage: room for VBO_SIZE vertices. It is allocated once with no
// contents and then filled per draw.
constexpr GLsizeiptr kTriangleVertexBytes = static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * Renderer::VBO_SIZE;
// Triangle indices are always 16-bit, unlike quad indices, which may be widened to 32-bit.
constexpr GLsizeiptr kTriangleIndexBytes = static_cast<GLsizeiptr>(sizeof(uint16_t)) * Renderer::INDEX_VBO_SIZE;

// The global order as a sorting key: NaN (which never lands in a sorted
// queue list, but may in the transparent list) sorts as 0, so the comparison
// stays a strict weak order.
float sortKey(const RenderCommand* command) {
    const float order = command->getGlobalOrder();
    // NaN compares false with everything. Left as it is, a NaN would be equivalent to both -1 and
    // 1 while those two are not equivalent to each other, which breaks what std::sort requires of
    // its comparison.
    return std::isnan(order) ? 0.0f : order;
}

// std::sort is not stable, so two commands with the same non-zero order may be drawn in either
// order.
bool ascendingOrder(const RenderCommand* a, const RenderCommand* b) { return sortKey(a) < sortKey(b); }

// Used for the transparent list only: the highest order is drawn first.
bool descendingOrder(const RenderCommand* a, const RenderCommand* b) { return sortKey(a) > sortKey(b); }

// What drawMaterialRuns needs of one entry of a batch.
template <typename Command>
struct BatchPart {
    // The command whose useMaterial sets up the run that this entry starts.
    const Command* command;
    // Zero never joins a neighbour's run; any other value joins an adjacent run with the same
    // value.
    uint32_t materialId;
    // How many indices this entry adds to the run: six per quad, or the command's own index count
    // for triangles.
    uint32_t indexCount;
};

// The position of a vertex moved from node space into model-view space.
inline void transformPosition(const Mat4& mv, Vec3& p) {
    // Column-major: m[12..14] is the translation and w is taken as 1, with no perspective divide.
    // For example, a pure translation with m[12] = 10 moves x = 1 to x = 11.
    const float* m = mv.m;
    const float x = p.x, y = p.y, z = p.z;
    p.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    p.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    p.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

} // namespace

// ---------------------------------------------------------------------------
// RenderQueue

void RenderQueue::push_back(RenderCommand* command) {
    const float order = command->getGlobalOrder();
    // A NaN fails both tests and goes to the zero list, and so does -0.0, since -0.0 < 0 is false.
    if (order < 0) {
        _negativeCommands.push_back(command);
    } else if (order > 0) {
        _positiveCommands.push_back(command);
    } else {
        _zeroCommands.push_back(command);
    }
}

// The three lists, counted in the order operator[] walks them.
size_t RenderQueue::size() const {
    return _negativeCommands.size() + _zeroCommands.size() + _positiveCommands.size();
}

void RenderQueue::sort() {
    // Arrival order of the zero list is the scene's drawing order: never sorted.
    std::sort(_negativeCommands.begin(), _negativeCommands.end(), ascendingOrder);
    std::sort(_positiveCommands.begin(), _positiveCommands.end(), ascendingOrder);
}

// One index runs across the negative, zero and positive lists in turn. With 2 negative and 3 zero
// commands, index 4 is zero[2] and index 5 is positive[0]. Past the end it gives nullptr, which
// visitRenderQueue reads as a queue emptied while being drawn.
RenderCommand* RenderQueue::operator[](size_t index) const {
    if (index < _negativeCommands.size()) return _negativeCommands[index];
    index -= _negativeCommands.size();
    if (index < _zeroCommands.size()) return _zeroCommands[index];
    index -= _zeroCommands.size();
    if (index < _positiveCommands.size()) return _positiveCommands[index];
    return nullptr;
}

// Empties the three lists; each vector keeps its capacity for the next frame.
void RenderQueue::clear() {
    _negativeCommands.clear();
    _zeroCommands.clear();
    _positiveCommands.clear();
}

// ---------------------------------------------------------------------------
// Construction and GL set-up

Renderer::Renderer() {
    // Queue 0 is the stack's base entry. addCommand uses it when no group is pushed, and popGroup
    // never removes it.
    _groupStack.push_back(0);
    // _renderGroups and _visiting grow together so that a queue id indexes both.
    _renderGroups.emplace_back();
    _visiting.push_back(false);
    _batchedTriangles.reserve(64);

    // Both vertex arrays start with room for VBO_SIZE vertices. widenQuadBatch may later replace
    // the quad array with a larger one.
    _triangleVerts = allocateVertices(VBO_SIZE);
    // The nothrow new yields null instead of throwing, and the () zero-fills the indices.
    _triangleIndices.reset(new (std::nothrow) uint16_t[INDEX_VBO_SIZE]());
    _quadVerts = allocateVertices(VBO_SIZE);
    _quadIndices.reset(new (std::nothrow) uint16_t[INDEX_VBO_SIZE]());
    // initGLView refuses to start without all four arrays, so drawing never touches a null array.
    _arraysReady = _triangleVerts && _triangleIndices && _quadVerts && _quadIndices;
    if (!_arraysReady) log("Renderer: out of memory for the vertex arrays; nothing will be drawn");

    // On failure the pointer stays null, which the destructor checks.
    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
    if (_groupCommandManager == nullptr) log("Renderer: out of memory for the group-command manager");
}

Renderer::~Renderer() {
    // The queues hold only borrowed pointers, so clearing them frees no command.
    _renderGroups.clear();
    if (_groupCommandManager != nullptr) {
        // Detached before its reference is released, and the pointer is nulled afterwards.
        _groupCommandManager->detachRenderer();
        _groupCommandManager->release();
        _groupCommandManager = nullptr;
    }
    // GL objects exist only once initGLView has finished; otherwise there is nothing to delete.
    if (_glViewReady) {
        glDeleteBuffers(2, _triangleBuffersVBO);
        glDeleteBuffers(2, _quadBuffersVBO);
        if (_useVAO) {
            glDeleteVertexArraysOES(1, &_triangleVAO);
            glDeleteVertexArraysOES(1, &_quadVAO);
            // Resets the cache's binding so it does not keep naming a deleted VAO.
            GLStateCache::bindVAO(0);
        }
    }
}

void Renderer::initGLView() {
    // A second set of GL objects would leak the first.
    if (_glViewReady) return;
    // An unready renderer draws nothing: render then only empties the queues.
    if (!_arraysReady) {
        log("Renderer::initGLView: no vertex arrays; the renderer stays unready");
        return;
    }
    // Decided once: the buffers are set up one way and used the same way.
    Configuration* configuration = Configuration::getInstance();
    // Both choices are read once, here, and the buffer set-up and every draw follow them.
    _useVAO = configuration != nullptr && configuration->supportsShareableVAO();
    _useMapBuffer = configuration != nullptr && configuration->supportsMapBuffer();
    // Widening is tried only when 32-bit element indices are available. If it fails, the 16-bit
    // MAX_QUADS arrays are kept as they were.
    if (configuration != nullptr && configuration->supportsElementIndexUint() && !widenQuadBatch()) {
        log("Renderer: out of memory for the larger quad batch; quads are drawn 16384 at a time");
    }
    // A successful widening has already filled the 32-bit pattern and dropped the 16-bit array.
    // Otherwise the 16-bit pattern is written here, once, because setupBuffer uploads quad indices
    // a single time.
    if (_quadIndicesWide == nullptr) fillQuadIndexPattern(_quadIndices.get(), MAX_QUADS);

    // Must come after widening: the buffer sizes and index data are read from _maxQuads and from
    // whichever index array exists.
    setupBuffer();
    // Set last, so that a second call returns early only after the GL objects exist.
    _glViewReady = true;
}

// All-zero bytes are the value a constructed vertex has, and a vertex needs
// no destructor, so calloc's storage stands in for new[]'s.
static_assert(std::is_trivially_copyable<TexturedVertex>::value, "vertices are filled by copying");
static_assert(std::is_trivially_destructible<TexturedVertex>::value, "vertices are freed without destruction");

Renderer::VertexArray Renderer::allocateVertices(size_t count) {
    // calloc returns null on failure, including when count times the size would overflow, and
    // callers test for that. The VertexArray's FreeVertices deleter pairs the calloc with free.
    return VertexArray(static_cast<TexturedVertex*>(std::calloc(count, sizeof(TexturedVertex))));
}

// Matches allocateVertices: storage from calloc is released with free, never with delete[].
void Renderer::FreeVertices::operator()(TexturedVertex* vertices) const { std::free(vertices); }

ptrdiff_t Renderer::quadVertexBytes() const {
    // Four vertices per quad. It follows _maxQuads, so it grows after widenQuadBatch.
    return static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * _maxQuads * 4;
}

ptrdiff_t Renderer::quadIndexBytes() const {
    // Six indices per quad, 4 bytes each when the wide array exists and 2 otherwise.
    const size_t size = _quadIndicesWide ? sizeof(uint32_t) : sizeof(uint16_t);
    return static_cast<GLsizeiptr>(size) * _maxQuads * 6;
}

const void* Renderer::quadIndexData() const {
    // Always the array whose size quadIndexBytes gives, since both test the same pointer.
    return _quadIndicesWide ? static_cast<const void*>(_quadIndicesWide.get())
                            : static_cast<const void*>(_quadIndices.get());
}

bool Renderer::widenQuadBatch() {
    // Both new arrays are allocated before anything is replaced. If either fails, the unique_ptrs
    // free whichever one succeeded and the renderer keeps its old arrays.
    VertexArray verts = allocateVertices(static_cast<size_t>(MAX_QUADS_WIDE) * 4);
    std::unique_ptr<uint32_t[]> indices(new (std::nothrow) uint32_t[MAX_QUADS_WIDE * 6]);
    if (!verts || !indices) return false;
    fillQuadIndexPattern(indices.get(), MAX_QUADS_WIDE);
    // The move-assignment frees the smaller quad vertex array.
    _quadVerts = std::move(verts);
    _quadIndicesWide = std::move(indices);
    // From here on the quad-index helpers test _quadIndicesWide to pick the wide data and size.
    _quadIndices.reset();
    _maxQuads = MAX_QUADS_WIDE;
    return true;
}

void Renderer::setupBuffer() {
    // With VAOs, setupVBOAndVAO generates the buffers itself, one set per VAO; without them, both
    // pairs are generated here.
    if (_useVAO) {
        setupVBOAndVAO();
    } else {
        glGenBuffers(2, _triangleBuffersVBO);
        glGenBuffers(2, _quadBuffersVBO);
        setupVBO();
    }
}

void Renderer::setVertexAttribPointers() {
    // The offsets apply to whatever GL_ARRAY_BUFFER is bound at the time of the call, so callers
    // bind the batch's vertex buffer first.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, vertices)));
    // Four unsigned bytes per colour, normalised so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, texCoords)));
}

void Renderer::setupVBOAndVAO() {
    // One entry each for the triangle and quad batches. The quad sizes are read now, after any
    // widening.
    const struct {
        uint32_t* vao;
        uint32_t* buffers;
        GLsizeiptr vertexBytes;
        const void* indices;
        GLsizeiptr indexBytes;
    } sets[2] = {
        {&_triangleVAO, _triangleBuffersVBO, kTriangleVertexBytes, _triangleIndices.get(), kTriangleIndexBytes},
        {&_quadVAO, _quadBuffersVBO, quadVertexBytes(), quadIndexData(), quadIndexBytes()},
    };
    for (const auto& set : sets) {
        glGenVertexArraysOES(1, set.vao);
        // Binding goes through the cache so that its record matches GL's actual binding.
        GLStateCache::bindVAO(*set.vao);
        // buffers[0] holds vertices and buffers[1] holds indices, here and in bindBatchBuffers.
        glGenBuffers(2, set.buffers);

        glBindBuffer(GL_ARRAY_BUFFER, set.buffers[0]);
        // No contents: each draw uploads the vertices it draws, and copying
        // the whole client array would make all of it resident.
        glBufferData(GL_ARRAY_BUFFER, set.vertexBytes, nullptr, GL_DYNAMIC_DRAW);
        // Part of the VAO's own state, not of the state cache's.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        // Enabled while the VAO is bound, so the VAO itself remembers these three attributes.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        // Records in the VAO that these pointers read from buffers[0], which is bound at this
        // point.
        setVertexAttribPointers();

        // The element-array binding is part of the bound VAO's state, so the VAO keeps this index
        // buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set.buffers[1]);
        // For quads this is the final pattern. Triangle indices are sent again with each batch by
        // drawBatchedTriangles.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, set.indexBytes, set.indices, GL_STATIC_DRAW);

        // The VAO is unbound before binding 0 to the element array; in the other order the 0 would
        // replace the VAO's index buffer.
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::setupVBO() {
    // Without VAOs everything goes into the default vertex-array state, so no VAO may be bound.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _triangleBuffersVBO[0]);
    // No contents: each draw uploads the vertices it draws.
    glBufferData(GL_ARRAY_BUFFER, kTriangleVertexBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _quadBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, quadVertexBytes(), nullptr, GL_DYNAMIC_DRAW);
    // Vertex attribute pointers are not set here; bindBatchBuffers sets them before every draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _triangleBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kTriangleIndexBytes, _triangleIndices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadBuffersVBO[1]);
    // The quad pattern is uploaded once; drawBatchedQuads never sends it again.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quadIndexBytes(), quadIndexData(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::uploadVertices(const TexturedVertex* data, int32_t vertexCount) {
    // Callers bind the target GL_ARRAY_BUFFER first. The storage is re-specified at exactly this
    // size, not at the full batch size.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * vertexCount;
    if (_useMapBuffer) {
        // Orphan the storage the GPU may still read from, then write the new
        // vertices straight into the fresh one.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        // Mapping may fail and return null. That case, like a failed unmap, falls through to the
        // plain upload below.
        void* mapped = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (mapped != nullptr) {
            std::memcpy(mapped, data, static_cast<size_t>(bytes));
            // GL_FALSE: the contents were lost while mapped; send them again.
            if (glUnmapBufferOES(GL_ARRAY_BUFFER) == GL_TRUE) return;
        }
    }
    // Reached without map-buffer support, or when mapping failed or the contents were lost.
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_DYNAMIC_DRAW);
}

// ---------------------------------------------------------------------------
// Queues and groups

void Renderer::addCommand(RenderCommand* command) { addCommandToRenderQueue(command, _groupStack.back()); }

// A null command is dropped without a log message. A transparent command ignores the queue id and
// goes to the shared transparent list.
void Renderer::addCommandToRenderQueue(RenderCommand* command, int32_t renderQueueId) {
    if (command == nullptr) return;
    if (command->isTransparent()) {
        _transparentCommands.push_back(command);
        return;
    }
    // Checked before indexing, so an id from an unchecked pushGroup only costs the command.
    if (renderQueueId < 0 || static_cast<size_t>(renderQueueId) >= _renderGroups.size()) {
        log("Renderer: render queue %d does not exist; command dropped", static_cast<int>(renderQueueId));
        return;
    }
    _renderGroups[static_cast<size_t>(renderQueueId)].push_back(command);
}

// Not validated here; a bad id is caught when a command is added under it.
void Renderer::pushGroup(int32_t renderQueueId) { _groupStack.push_back(renderQueueId); }

void Renderer::popGroup() {
    // The base entry for queue 0 stays, so the stack is never empty for addCommand.
    if (_groupStack.size() <= 1) {
        log("Renderer::popGroup: no group was pushed");
        return;
    }
    _groupStack.pop_back();
}

// A new queue's id is the old count: on a fresh renderer, which holds queue 0, the first call
// returns 1.
int32_t Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    _visiting.push_back(false);
    return static_cast<int32_t>(_renderGroups.size() - 1);
}

const RenderQueue* Renderer::getRenderQueue(int32_t renderQueueId) const {
    // The returned pointer becomes invalid once createRenderQueue grows the vector.
    if (renderQueueId < 0 || static_cast<size_t>(renderQueueId) >= _renderGroups.size()) return nullptr;
    return &_renderGroups[static_cast<size_t>(renderQueueId)];
}

// ---------------------------------------------------------------------------
// Rendering

void Renderer::render() {
    if (_glViewReady) {
        // Every queue is sorted, including those reached only through group commands.
        for (RenderQueue& queue : _renderGroups) queue.sort();
        // Drawing begins at queue 0. Any other queue is drawn only where a group command names it,
        // and only if it exists.
        visitRenderQueue(0);
        // Everything still batched from the opaque pass is drawn before the transparent pass
        // starts.
        flush();

        if (!_transparentCommands.empty()) {
            std::sort(_transparentCommands.begin(), _transparentCommands.end(), descendingOrder);
            glEnable(GL_DEPTH_TEST);
            visitTransparentRenderQueue();
            glDisable(GL_DEPTH_TEST);
        }
    }
    // Runs even when not ready, so commands never pile up across frames.
    clean();
}

void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _batchedTriangles.clear();
    _batchedQuads.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _numberQuads = 0;
    // Zero forces the next frame's first run to set its material up again.
    _lastMaterialID = 0;
    _pendingMeshCommand = nullptr;
    _transparentCommands.clear();
}

void Renderer::flush() {
    // Nothing pending is merged across a flush. Afterwards no quads, triangles or open mesh batch
    // remain.
    flushQuads();
    flushTriangles();
    endMeshBatch();
}

void Renderer::endMeshBatch() {
    if (_pendingMeshCommand == nullptr) return;
    MeshCommand* pending = _pendingMeshCommand;
    // Cleared before postBatchDraw, so a call made from inside it finds no open batch.
    _pendingMeshCommand = nullptr;
    pending->postBatchDraw();
}

bool Renderer::meshIsDrawable(const MeshCommand* command) const {
    if (command->getGLProgramState() != nullptr) return true;
    log("Renderer: a mesh command without a program state is not drawn");
    return false;
}

// Example: meshes with ids 7, 7, 9. The first gets preBatchDraw and batchDraw; the second gets
// batchDraw alone; the third ends the first's batch with postBatchDraw and then starts its own.
void Renderer::processMeshCommand(MeshCommand* command) {
    if (!meshIsDrawable(command)) return;
    // Material id 0 (a program state without a program) is never shared:
    // such a mesh gets its own set-up, like a quad command with id 0.
    if (_pendingMeshCommand != nullptr && command->getMaterialID() != 0 &&
        _pendingMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    endMeshBatch();
    command->preBatchDraw();
    command->batchDraw();
    _pendingMeshCommand = command;
}

void Renderer::flushQuads() {
    // Drawing through flushQuads, rather than drawBatchedQuads alone, also forgets the material,
    // so the next run sets it up again.
    drawBatchedQuads();
    _lastMaterialID = 0;
}

void Renderer::flushTriangles() {
    drawBatchedTriangles();
    _lastMaterialID = 0;
}

void Renderer::visitRenderQueue(int32_t renderQueueId) {
    if (renderQueueId < 0 || static_cast<size_t>(renderQueueId) >= _renderGroups.size()) {
        log("Renderer: a group command names render queue %d, which does not exist", static_cast<int>(renderQueueId));
        return;
    }
    const size_t id = static_cast<size_t>(renderQueueId);
    // Stops a group command from drawing its own queue, or any queue already on the way down,
    // which would otherwise recurse without end.
    if (_visiting[id]) {
        log("Renderer: a group command names render queue %d while it is being drawn; skipped",
            static_cast<int>(renderQueueId));
        return;
    }
    // Cleared only after the loop; the early returns above never set it.
    _visiting[id] = true;

    // The count is taken once; the queue is indexed afresh for every command
    // because a command's execution may add queues (moving the storage).
    const size_t count = _renderGroups[id].size();
    for (size_t i = 0; i < count; ++i) {
        RenderCommand* command = _renderGroups[id][i];
        if (command == nullptr) break; // emptied while being drawn
        switch (command->getType()) {
            case RenderCommand::Type::QUAD_COMMAND:
                endMeshBatch();
                // Quads and triangles are never pending together: flush draws quads first, which
                // would put them ahead of triangles queued before them.
                if (_filledIndex > 0) flushTriangles();
                processQuadCommand(static_cast<QuadCommand*>(command));
                break;
            case RenderCommand::Type::TRIANGLES_COMMAND:
                endMeshBatch();
                if (_numberQuads > 0) flushQuads();
                processTrianglesCommand(static_cast<TrianglesCommand*>(command));
                break;
            case RenderCommand::Type::CUSTOM_COMMAND:
                // Pending batches are drawn before the custom code's own GL calls, so drawing
                // order stays the queue order.
                flush();
                static_cast<CustomCommand*>(command)->execute();
                break;
            case RenderCommand::Type::GROUP_COMMAND:
                flush();
                // Draws the named queue in place, between the commands around it.
                visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
                break;
            case RenderCommand::Type::PRIMITIVE_COMMAND:
                flush();
                executePrimitiveCommand(static_cast<PrimitiveCommand*>(command));
                break;
            case RenderCommand::Type::MESH_COMMAND:
                // The open mesh batch is left open, so consecutive meshes with the same material
                // can share it.
                flushQuads();
                flushTriangles();
                processMeshCommand(static_cast<MeshCommand*>(command));
                break;
            case RenderCommand::Type::BATCH_COMMAND:
                flush();
                static_cast<BatchCommand*>(command)->execute();
                break;
            default:
                break; // unknown kinds are skipped
        }
    }
    _visiting[id] = false;
}

void Renderer::visitTransparentRenderQueue() {
    // Only the triangle state is reset: render's flush has already drawn any pending quads.
    _batchedTriangles.clear();
    _filledVertex = 0;
    _filledIndex = 0;

    // Indexed afresh each time: executing a command may not add to this list,
    // but a nested render() may clear it.
    for (size_t i = 0; i < _transparentCommands.size(); ++i) {
        RenderCommand* command = _transparentCommands[i];
        switch (command->getType()) {
            case RenderCommand::Type::QUAD_COMMAND:
                processQuadCommand(static_cast<QuadCommand*>(command));
                // Each transparent quad command is drawn at once, because depth order matters. A
                // command larger than the batch has already drawn its earlier parts inside
                // processQuadCommand.
                drawBatchedQuads();
                break;
            case RenderCommand::Type::TRIANGLES_COMMAND:
                // A rejected command leaves nothing batched, so nothing is drawn.
                if (processTrianglesCommand(static_cast<TrianglesCommand*>(command))) drawBatchedTriangles();
                break;
            // The kinds below set program, texture and blending their own
            // way: the next quads or triangles set their material up again,
            // even when it is the one set up last.
            case RenderCommand::Type::CUSTOM_COMMAND:
                static_cast<CustomCommand*>(command)->execute();
                // Forgets the material, so that the next quads or triangles call useMaterial even
                // when the ids match.
                _lastMaterialID = 0;
                break;
            case RenderCommand::Type::BATCH_COMMAND:
                static_cast<BatchCommand*>(command)->execute();
                _lastMaterialID = 0;
                break;
            case RenderCommand::Type::PRIMITIVE_COMMAND:
                executePrimitiveCommand(static_cast<PrimitiveCommand*>(command));
                _lastMaterialID = 0;
                break;
            case RenderCommand::Type::GROUP_COMMAND:
                visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
                // Also ends any mesh batch the queue left open.
                flush(); // forgets the material too
                // Mesh batches in the queue may have switched depth testing
                // off when they closed (see below).
                glEnable(GL_DEPTH_TEST);
                break;
            case RenderCommand::Type::MESH_COMMAND:
                if (meshIsDrawable(static_cast<MeshCommand*>(command))) {
                    MeshCommand* mesh = static_cast<MeshCommand*>(command);
                    mesh->execute();
                    // A mesh that wants depth testing switches it off when it
                    // is done; the rest of the pass needs it on.
                    if (mesh->isDepthTestEnabled()) glEnable(GL_DEPTH_TEST);
                }
                // Also reset when the mesh is not drawn.
                _lastMaterialID = 0;
                break;
            default:
                break;
        }
    }
}

void Renderer::executePrimitiveCommand(PrimitiveCommand* command) {
    // Only a draw call that was made is counted.
    if (command->execute()) {
        addDrawnBatches(1);
        // The statistics count the primitive's count as vertices.
        addDrawnVertices(static_cast<uint64_t>(command->getPrimitive()->getCount()));
    }
}

void Renderer::processQuadCommand(QuadCommand* command) {
    if (command->getGLProgramState() == nullptr) {
        log("Renderer: a quad command without a program state is not drawn");
        return;
    }
    // Widened to 64 bits, so the limit arithmetic below cannot overflow.
    const int64_t total = command->getQuadCount();
    // Zero quads with no array is accepted: it draws nothing.
    if (total < 0 || (total > 0 && command->getQuads() == nullptr)) {
        log("Renderer: a quad command with %" PRId64 " quads and %s quad array is not drawn", total,
            command->getQuads() ? "a" : "no");
        return;
    }
    if (total > _maxQuads) {
        log("Renderer: a quad command with %" PRId64 " quads (more than %d) is drawn in parts", total, _maxQuads);
    }

    // A command that does not fit in the remaining room starts a fresh batch. With _maxQuads 100
    // and 70 filled, a 50-quad command draws the 70 first. A 250-quad command draws the pending
    // quads, then parts of 100 and 100, and leaves the last 50 pending.
    if (total > _maxQuads - _numberQuads) drawBatchedQuads();

    int64_t done = 0;
    for (;;) {
        // Never more than the room left. When the batch is full and total is 0, this is 0.
        const int64_t part = std::min<int64_t>(total - done, _maxQuads - _numberQuads);
        fillQuads(command, done, part);
        // A zero-quad command still adds an entry; drawBatchedQuads discards such entries when
        // nothing was filled.
        appendToQuadRuns(command, part);
        done += part;
        if (done >= total) break;
        // Drawn only between parts; the last part stays pending for later commands.
        drawBatchedQuads();
    }
}

bool Renderer::processTrianglesCommand(TrianglesCommand* command) {
    if (command->getGLProgramState() == nullptr) {
        log("Renderer: a triangles command without a program state is not drawn");
        return false;
    }
    const int64_t vertexCount = command->getVertexCount();
    const int64_t indexCount = command->getIndexCount();
    // Each limit is checked alone first, so a command that could never fit is refused instead of
    // flushing forever.
    if (vertexCount < 0 || indexCount < 0 || vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE ||
        (vertexCount > 0 && command->getVertices() == nullptr) ||
        (indexCount > 0 && command->getIndices() == nullptr)) {
        log("Renderer: a triangles command with %" PRId64 " vertices and %" PRId64
            " indices does not fit the batch arrays (at most %d and %d) or lacks its data; not drawn",
            vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return false;
    }
    // If this command does not fit beside what is already batched, the batch is drawn first.
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
    }
    // A command with a bad index has counted nothing, and the batch stays as it was.
    if (!fillVerticesAndIndices(command)) return false;
    _batchedTriangles.push_back(command);
    return true;
}

void Renderer::appendToQuadRuns(QuadCommand* command, int64_t quadCount) {
    const uint32_t material = command->getMaterialID();
    // Merges with the last entry only when both ids are equal and non-zero, and the merged run
    // keeps the first command's material. Example: ids 5, 5, 0, 0 give three entries, the two 5s
    // having become one.
    if (material != 0 && !_batchedQuads.empty() && _batchedQuads.back().materialId == material) {
        _batchedQuads.back().quadCount += quadCount;
        return;
    }
    _batchedQuads.push_back(QuadBatchEntry{command, quadCount, material});
}

void Renderer::fillQuads(QuadCommand* command, int64_t firstQuad, int64_t quadCount) {
    // firstQuad counts the quads already taken from this command in earlier parts.
    const TexturedQuad* quads = command->getQuads() + firstQuad;
    const Mat4& mv = command->getModelView();
    // Pointer arithmetic: a full batch meeting a command without quads
    // points one past the end, which indexing would dereference.
    TexturedVertex* out = _quadVerts.get() + static_cast<size_t>(_numberQuads) * 4;
    const float* m = mv.m;
    // A flat model-view (the usual 2D case) leaves z alone and takes no z
    // into x and y: the same positions with the zero terms left out.
    const bool flat = m[2] == 0.0f && m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f && m[14] == 0.0f;
    for (int64_t q = 0; q < quadCount; ++q) {
        // The corner order tl, bl, tr, br is vertices 0-3 of fillQuadIndexPattern, which yields
        // triangles tl-bl-tr and br-tr-bl.
        out[0] = quads[q].tl;
        out[1] = quads[q].bl;
        out[2] = quads[q].tr;
        out[3] = quads[q].br;
        if (flat) {
            for (int k = 0; k < 4; ++k) {
                Vec3& p = out[k].vertices;
                const float x = p.x, y = p.y;
                p.x = m[0] * x + m[4] * y + m[12];
                p.y = m[1] * x + m[5] * y + m[13];
            }
        } else {
            for (int k = 0; k < 4; ++k) transformPosition(mv, out[k].vertices);
        }
        out += 4;
    }
    // Counted only after the vertices are written, so the next fill starts past them.
    _numberQuads += static_cast<int32_t>(quadCount);
}

bool Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    // The casts are in range: processTrianglesCommand has already capped both counts at VBO_SIZE
    // and INDEX_VBO_SIZE.
    const int32_t vertexCount = static_cast<int32_t>(command->getVertexCount());
    const int32_t indexCount = static_cast<int32_t>(command->getIndexCount());

    // Indices first: one past the command's own vertices would draw another
    // command's vertex, or one past the upload. Nothing counts as filled
    // until they are all known good.
    const uint16_t* source = command->getIndices();
    uint16_t* indices = _triangleIndices.get() + _filledIndex;
    // Shifts the command's indices past the vertices already in the batch. With 10 vertices
    // filled, index 2 becomes 12.
    const uint16_t base = static_cast<uint16_t>(_filledVertex);
    uint16_t highest = 0;
    for (int32_t i = 0; i < indexCount; ++i) {
        highest = std::max(highest, source[i]);
        // Written ahead of the check. _filledIndex has not moved yet, so a rejected command's
        // indices are overwritten by the next command.
        indices[i] = static_cast<uint16_t>(source[i] + base);
    }
    // With 4 vertices, indices 0-3 pass and an index of 4 rejects the command. A command with no
    // indices skips the check.
    if (indexCount > 0 && highest >= vertexCount) {
        log("Renderer: a triangles command has index %u, past its %d vertices; not drawn",
            static_cast<unsigned>(highest), static_cast<int>(vertexCount));
        return false;
    }

    const Mat4& mv = command->getModelView();
    TexturedVertex* verts = _triangleVerts.get() + _filledVertex;
    for (int32_t i = 0; i < vertexCount; ++i) {
        verts[i] = command->getVertices()[i];
        transformPosition(mv, verts[i].vertices);
    }
    // Both counts advance only here, once the indices have passed the check.
    _filledVertex += vertexCount;
    _filledIndex += indexCount;
    return true;
}

void Renderer::bindBatchBuffers(uint32_t vao, const uint32_t buffers[2], const TexturedVertex* vertices,
                                int32_t vertexCount) {
    // With a VAO, the attribute set-up is already stored in it, so only the vertices are sent.
    if (_useVAO) {
        GLStateCache::bindVAO(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        uploadVertices(vertices, vertexCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * vertexCount, vertices,
                     GL_DYNAMIC_DRAW);
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // Without a VAO the pointers must be set anew each draw, after the vertex buffer is bound.
        setVertexAttribPointers();
    }
    // Bound in both paths, so that drawing and drawBatchedTriangles' index upload use this batch's
    // index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
}

void Renderer::unbindBatchBuffers() {
    if (_useVAO) {
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Draws a batch as few glDrawElements calls as its materials allow. Entries lie in the index
// buffer in batch order, so each run starts where the previous one ended. Example: triangle
// commands with ids 5, 5, 7 and 6, 3, 12 indices draw 9 indices from offset 0, then 12 from offset
// 9.
template <typename Batch, typename Describe>
void Renderer::drawMaterialRuns(const Batch& batch, uint32_t vao, bool wideIndices, Describe describe) {
    const GLenum indexType = wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const size_t indexSize = wideIndices ? sizeof(uint32_t) : sizeof(uint16_t);
    uint32_t pending = 0;
    uint32_t start = 0;
    // Starts from the material last set up. A batch drawn between the parts of one quad command
    // keeps the id, so a following run with the same id skips useMaterial.
    uint32_t previous = _lastMaterialID;
    const auto drawPending = [&]() {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending), indexType,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * indexSize));
        addDrawnBatches(1);
        // Counts indices, not distinct vertices.
        addDrawnVertices(pending);
        start += pending;
        pending = 0;
    };
    for (const auto& entry : batch) {
        const auto part = describe(entry);
        const uint32_t material = part.materialId;
        // Id 0 always gets its own set-up, even right after another id 0.
        if (material == 0 || material != previous) {
            if (pending > 0) drawPending();
            part.command->useMaterial();
            // A program state that feeds attributes of its own unbinds the VAO.
            if (_useVAO) GLStateCache::bindVAO(vao);
            // Recorded so that the next batch can carry the run on.
            _lastMaterialID = material;
        }
        pending += part.indexCount;
        previous = material;
    }
    if (pending > 0) drawPending();
}

void Renderer::drawBatchedQuads() {
    // A batch made only of zero-quad commands draws nothing, and its entries are dropped here.
    if (_numberQuads <= 0 || _batchedQuads.empty()) {
        // Commands without quads draw nothing; they must not linger into a
        // later batch.
        _batchedQuads.clear();
        _numberQuads = 0;
        return;
    }

    bindBatchBuffers(_quadVAO, _quadBuffersVBO, _quadVerts.get(), _numberQuads * 4);
    // The quad indices never change: they were sent once, by initGLView.
    drawMaterialRuns(_batchedQuads, _quadVAO, usesWideQuadIndices(), [](const QuadBatchEntry& entry) {
        // Six indices per quad, as fillQuadIndexPattern lays them out.
        return BatchPart<QuadCommand>{entry.command, entry.materialId, static_cast<uint32_t>(entry.quadCount) * 6};
    });
    unbindBatchBuffers();
    _batchedQuads.clear();
    _numberQuads = 0;
}

void Renderer::drawBatchedTriangles() {
    // Skipped when either count is zero. The batch is still emptied.
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedTriangles.empty()) {
        _batchedTriangles.clear();
        _filledVertex = 0;
        _filledIndex = 0;
        return;
    }

    bindBatchBuffers(_triangleVAO, _triangleBuffersVBO, _triangleVerts.get(), _filledVertex);
    // Triangle indices change with each batch, so only the _filledIndex indices in use are sent,
    // into the element buffer bound just before.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t)) * _filledIndex,
                 _triangleIndices.get(), GL_STATIC_DRAW);
    drawMaterialRuns(_batchedTriangles, _triangleVAO, false, [](const TrianglesCommand* command) {
        return BatchPart<TrianglesCommand>{command, command->getMaterialID(),
                                           static_cast<uint32_t>(command->getIndexCount())};
    });
    unbindBatchBuffers();
    _batchedTriangles.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

// ---------------------------------------------------------------------------
// Culling

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const {
    // Reports whether the node's box, of the given size under transform, overlaps the window.
    Director* director = Director::getInstance();
    // Only the default camera culls: another camera may look anywhere.
    const Scene* scene = director->getRunningScene();
    // When there is no running scene, culling goes ahead.
    if (scene != nullptr && scene->getDefaultCamera() != Camera::getVisitingCamera()) return true;

    const Size& winSize = director->getWinSize();
    const float halfWidth = winSize.width * 0.5f;
    const float halfHeight = winSize.height * 0.5f;

    const float hx = size.width * 0.5f;
    // Half the node's size; (hx, hy) is the centre of its box in node space.
    const float hy = size.height * 0.5f;
    // The centre of the box, transform x (hx, hy, 0, 1), written out with
    // Mat4::transformVector's terms in its order (same result) since this
    // runs for every sprite that moved.
    const float* m = transform.m;
    // The offset of the box's centre from the window's centre.
    const float dx = (m[0] * hx + m[4] * hy + m[8] * 0.0f + m[12] * 1.0f) - halfWidth;
    const float dy = (m[1] * hx + m[5] * hy + m[9] * 0.0f + m[13] * 1.0f) - halfHeight;

    // Half of the box's width on screen, taken over its two diagonals. Unrotated at scale 1, m[0]
    // is 1 and m[4] is 0, which gives hx.
    const float extentX = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float extentY = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));

    // The box is kept when its nearer edge lies inside the window. Window 480 wide (halfWidth
    // 240), sprite 100 wide centred at x = 600: dx is 360 and the extent is 50, and since 310 is
    // not below 240 the sprite is culled. An edge exactly on the border is culled too.
    return std::fabs(dx) - extentX < halfWidth && std::fabs(dy) - extentY < halfHeight;
}

} // namespace kite
