// Shared pieces of the texture and atlas tests: one off-screen GLES 2.0
// context (Mesa) for the executable, a fixture that reads the GPU
// configuration (so the maximum texture size is known) and cleans the
// engine's GL singletons after every test, and helpers to make textures and
// read them back through a framebuffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/GL.h"
#include "renderer/Texture2D.h"

namespace textest {

using Bytes = std::vector<uint8_t>;

class TextureTest : public ::testing::Test {
protected:
    // Makes the context current, forgets cached GL state, reads the GPU.
    void SetUp() override;
    // Destroys the program caches, any director and the configuration, and
    // fails on any GL error left behind.
    void TearDown() override;
};

// The same, parameterised: true reads the GPU configuration (vertex array
// objects and mapped buffers in use), false leaves it unread.
class ConfiguredTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool configured() const { return GetParam(); }
};

// A texture (count 1, the caller's) of RGBA8888 pixels; null on failure.
kite::Texture2D* makeRgbaTexture(int width, int height, const Bytes& rgba);
// Level 0 of an RGBA texture read back through a framebuffer, rows in GL
// order (row 0 is the texture's first row); a deferred copy is completed
// first.
Bytes readTexture(kite::Texture2D& texture);
// The parameter of the texture bound on unit 0 for a GL name (binds it
// directly, then forgets the cache).
int textureParameter(uint32_t name, uint32_t parameter);

} // namespace textest
