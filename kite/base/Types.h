// Colour values (kite::Color3B, kite::Color4B, kite::Color4F) with their
// named constants, the GL blend-factor pair kite::BlendFunc, and the vertex
// layouts that sprites, atlases, draw nodes and the renderer share.
//
// Plain values: copied freely, no ownership. The constants are immutable and
// hold their values before any dynamic initialiser runs, so any code (and any
// thread) may read them at any time.
#pragma once

#include <cstdint>

#include "base/math/Vec2.h" // TexturedVertex2D position
#include "base/math/Vec3.h" // TexturedVertex position

namespace kite {

struct Color4B;
struct Color4F;

// Byte from a nominal 0..1 float channel: times 255, truncated towards zero,
// and clamped to 0..255 so out-of-range input saturates instead of wrapping
// (1.2 gives 255, -0.1 gives 0, NaN gives 0).
std::uint8_t colorChannelToByte(float channel);

// Opaque RGB colour of a node.
struct Color3B {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    constexpr Color3B() : r(0), g(0), b(0) {}
    constexpr Color3B(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb) : r(rr), g(gg), b(bb) {}
    // The first three channels; alpha is dropped.
    explicit Color3B(const Color4B& color);
    // Each channel by colorChannelToByte; alpha is dropped.
    explicit Color3B(const Color4F& color);

    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// RGBA in bytes: the colour of every vertex handed to the renderer. The
// default is transparent black.
struct Color4B {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;

    constexpr Color4B() : r(0), g(0), b(0), a(0) {}
    constexpr Color4B(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb, std::uint8_t aa)
        : r(rr), g(gg), b(bb), a(aa) {}
    constexpr explicit Color4B(const Color3B& color, std::uint8_t aa = 255)
        : r(color.r), g(color.g), b(color.b), a(aa) {}
    // Each channel by colorChannelToByte (truncating, clamped to 0..255).
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// RGBA in floats, nominally 0..1 but stored as given (no clamping).
struct Color4F {
    float r;
    float g;
    float b;
    float a;

    constexpr Color4F() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Bytes divided by 255.
    explicit Color4F(const Color3B& color, float aa = 1.0f);
    explicit Color4F(const Color4B& color);

    constexpr bool operator==(const Color4F& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    // Orange is (1, 0.5, 0, 1) and gray 0.65, which are not conversions of the
    // byte constants (127 and 166).
    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// A GL blend-factor pair (source, destination), GL enumerant values.
// (GL_ONE, GL_ZERO) means blending off: the GL state cache disables GL_BLEND.
// A default-constructed pair is OFF.
struct BlendFunc {
    std::uint32_t src = 1;
    std::uint32_t dst = 0;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // (GL_ONE, GL_ZERO) = (1, 0): no blending; the default of render commands.
    static const BlendFunc OFF;
    // (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) = (1, 0x303): colours already multiplied
    // by alpha (premultiplied textures, draw nodes, colour layers).
    static const BlendFunc PREMULTIPLIED_ALPHA;
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) = (0x302, 0x303): straight alpha.
    static const BlendFunc STRAIGHT_ALPHA;
};

// Texture coordinates; (0, 0) by default, so a new vertex or quad is all zero.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// The engine's batched vertex, fed to GL as-is: position (attribute 0), colour
// read as normalised bytes (attribute 1), texture coordinates (attribute 2).
// 24 bytes, no padding.
struct TexturedVertex {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four vertices in the order top-left, bottom-left, top-right, bottom-right.
struct TexturedQuad {
    TexturedVertex tl;
    TexturedVertex bl;
    TexturedVertex tr;
    TexturedVertex br;
};

// A draw node's vertex: 2D position, colour, texture coordinates; 20 bytes.
struct TexturedVertex2D {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// GL reads these straight from memory with fixed strides and offsets.
static_assert(sizeof(TexturedVertex) == 24, "TexturedVertex must be 24 bytes");
static_assert(sizeof(TexturedQuad) == 96, "TexturedQuad must be 4 vertices");
static_assert(sizeof(TexturedVertex2D) == 20, "TexturedVertex2D must be 20 bytes");

} // namespace kite
