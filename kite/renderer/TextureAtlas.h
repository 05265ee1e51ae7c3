// kite::TextureAtlas: a growable array of textured quads that all use one
// texture, kept in client memory and mirrored in GL buffers, so any number of
// quads draws with one texture bind and one indexed draw call. Sprite batch
// nodes, atlas nodes and labels write quads into it; kite::BatchCommand draws
// it.
//
// Quads are kite::TexturedQuad (four 24-byte corners: top-left, bottom-left,
// top-right, bottom-right); quad q is drawn as the triangles 4q, 4q+1, 4q+2
// and 4q+3, 4q+2, 4q+1 with 16-bit indices, so an atlas holds at most
// MAX_CAPACITY quads.
//
// Ownership: an atlas is reference-counted (create: autoreleased; new: count
// 1 for the maker). It retains its texture, owns its two client arrays and
// its GL buffers (and vertex array object), and frees them when destroyed.
// getQuads() points into the atlas and stays valid until the next
// resizeCapacity() or the atlas's destruction.
//
// Index arguments must lie within the documented ranges (asserted; a call
// outside them does nothing in a release build). Main thread only (GL).
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Types.h" // TexturedQuad

namespace kite {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // 16-bit indices address 65536 vertices: 16384 quads.
    static constexpr int64_t MAX_CAPACITY = 16384;

    // An autoreleased atlas, or null when init fails.
    static TextureAtlas* createWithTexture(Texture2D* texture, int64_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    // Empty atlas of `capacity` quads drawing `texture` (retained). False,
    // with a log line, for a capacity below 0 or above MAX_CAPACITY or when
    // memory runs out; the texture is then not kept.
    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return _totalQuads; }
    int64_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    // Retains the new texture, then releases the old one.
    void setTexture(Texture2D* texture);
    // The quads, for writing in place; marks them for upload.
    TexturedQuad* getQuads();
    const std::string description() const;

    // Copies a quad to `index` (< capacity); the quads in use grow to cover it.
    void updateQuad(const TexturedQuad& quad, int64_t index);
    // Moves quads index .. total - 1 up by one and writes the quad at
    // `index` (<= total; total < capacity).
    void insertQuad(const TexturedQuad& quad, int64_t index);
    // Moves the quads after `index` (< total) down by one.
    void removeQuadAtIndex(int64_t index);
    // No quad in use (the client quads keep their contents).
    void removeAllQuads();
    // Counts `amount` more quads as in use (the total stays within 0 ..
    // capacity).
    void increaseTotalQuadsWith(int64_t amount);
    // Grows or shrinks the arrays (new quads are zero) and the GL buffers;
    // the quads in use are cut down to the new capacity. False, with a log
    // line, for a capacity outside 0 .. MAX_CAPACITY (nothing changes) or
    // when memory runs out (the atlas is then empty, capacity 0).
    bool resizeCapacity(int64_t newCapacity);

    // drawNumberOfQuads(total quads, 0).
    void drawQuads();
    // Binds the texture on unit 0, uploads changed quads and draws `count`
    // quads from quad `start` (start + count <= capacity). Counts one draw
    // call and count x 6 vertices in the director's renderer. The caller sets
    // the program, its uniforms and the blend function first.
    void drawNumberOfQuads(int64_t count, int64_t start);

private:
    void fillIndexPattern();
    void createVaoAndBuffers();
    void createBuffers();
    void uploadBuffers();
    void releaseGLObjects();
    void setAttributePointers();

    uint16_t* _indexArray = nullptr;
    uint32_t _vertexArray = 0;
    uint32_t _bufferNames[2] = {0, 0};
    bool _needsUpload = false;
    int64_t _totalQuads = 0;
    int64_t _capacity = 0;
    Texture2D* _texture = nullptr;
    TexturedQuad* _quadArray = nullptr;
    // Whether the GL objects were made with a vertex array object (the GPU
    // configuration at init); drawing follows the same path.
    bool _useVAO = false;
    bool _useMapBuffer = false;
};

} // namespace kite
