// Colour values, their conversions and named constants, the blend pairs and
// the vertex layouts GL reads directly.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <type_traits>

#include "kite/kite.h" // the umbrella header must compile on its own

using kite::BlendFunc;
using kite::Color3B;
using kite::Color4B;
using kite::Color4F;

namespace {

// Compares each byte channel against a plain int, so a failure prints numbers rather than
// characters.
void expectColor(const Color4B& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

} // namespace

TEST(Color, DefaultsAreAllZero) {
    expectColor(Color4B(), 0, 0, 0, 0); // transparent black
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
    // Floats are stored as given, out of range included.
    const Color4F loud(2.0f, -1.0f, 0.5f, 1.5f);
    EXPECT_EQ(loud.r, 2.0f);
    EXPECT_EQ(loud.g, -1.0f);
}

TEST(Color, FloatToByteTruncatesAndSaturates) {
    struct Case {
        float in;
        int out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A channel is scaled by 255, truncated toward zero and clamped to 0..255. For example, 0.65 *
    // 255 = 165.75 gives 165, and 0.999 * 255 = 254.745 gives 254. NaN gives 0.
    const Case cases[] = {
        {1.0f, 255}, {0.5f, 127},  // 127.5 truncated, not rounded
        {0.999f, 254}, {0.0f, 0}, {0.65f, 165},
        {1.2f, 255}, {-0.1f, 0},    // out of range saturates rather than wrapping
        {1e30f, 255}, {-inf, 0}, {inf, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kite::colorChannelToByte(c.in), c.out) << c.in;
    }
    expectColor(Color4B(Color4F(1, 0.5f, 0, 0.999f)), 255, 127, 0, 254);
    // 0.25 * 255 = 63.75 truncates to 63, while 1.2 and -0.1 clamp to 255 and 0.
    expectColor(Color4B(Color4F(1.2f, -0.1f, 0.25f, 1)), 255, 0, 63, 255);
    // Gray in floats is 0.65, which converts to 165, not the byte gray 166.
    expectColor(Color4B(Color4F::GRAY), 165, 165, 165, 255);
    EXPECT_EQ(Color3B(Color4F(1, 0.5f, 0, 0)), Color3B(255, 127, 0));
}

TEST(Color, ConversionsBetweenTypes) {
    // Converting to Color3B drops alpha. Color3B to Color4B sets alpha to 255 unless an alpha is
    // given.
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3)), Color4B(1, 2, 3, 255));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 9), Color4B(1, 2, 3, 9));
    // Byte to float divides by 255, so 51 becomes 0.2.
    EXPECT_EQ(Color4F(Color4B(255, 0, 51, 255)), Color4F(1, 0, 0.2f, 1));
    // A Color3B plus a float alpha gives Color4F: the channels are divided by 255 and alpha is
    // stored as given.
    const Color4F orange(Color3B::ORANGE, 0.5f);
    EXPECT_FLOAT_EQ(orange.g, 127.0f / 255.0f);
    EXPECT_EQ(orange.a, 0.5f);
    // Byte -> float -> byte is lossless.
    for (int v = 0; v <= 255; ++v) {
        // All 256 byte values go to float and back, so truncation must never drop a value by one.
        const auto b = static_cast<std::uint8_t>(v);
        EXPECT_EQ(Color4B(Color4F(Color4B(b, b, b, b))), Color4B(b, b, b, b)) << v;
    }
}

TEST(Color, NamedConstants) {
    struct Row {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F f4;
        Color3B expected3;
        Color4F expectedF;
    };
    // GRAY is the only row where the float constant does not match the byte constant divided by
    // 255. The bytes are 166, the floats 0.65.
    const Row rows[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0, 1}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0, 1}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0, 1}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 1}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0, 1}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.c3, r.expected3);
        EXPECT_EQ(r.c4, Color4B(r.expected3, 255)); // every byte constant is opaque
        EXPECT_EQ(r.f4, r.expectedF);
    }
}

// OFF, the pair {1, 0}, is also the default. The two alpha pairs share the destination factor
// 0x303 and differ only in the source factor.
TEST(BlendFunc, NamedPairsAndDefault) {
    EXPECT_EQ(BlendFunc::OFF, (BlendFunc{1, 0}));
    EXPECT_EQ(BlendFunc::PREMULTIPLIED_ALPHA, (BlendFunc{1, 0x303}));
    EXPECT_EQ(BlendFunc::STRAIGHT_ALPHA, (BlendFunc{0x302, 0x303}));
    EXPECT_EQ(BlendFunc(), BlendFunc::OFF);
    EXPECT_NE(BlendFunc::PREMULTIPLIED_ALPHA, BlendFunc::STRAIGHT_ALPHA);
}

TEST(TexturedVertex, LayoutMatchesTheGLAttributeOffsets) {
    // The static_asserts fail at compile time. Standard layout is also what makes offsetof
    // well-defined for these types.
    static_assert(std::is_standard_layout<kite::TexturedVertex>::value, "GL reads it raw");
    static_assert(std::is_standard_layout<kite::TexturedVertex2D>::value, "GL reads it raw");
    EXPECT_EQ(offsetof(kite::TexturedVertex, vertices), 0u);
    // Colors at offset 12 means the position takes 12 bytes. Texture coordinates start right after
    // the 4-byte Color4B.
    EXPECT_EQ(offsetof(kite::TexturedVertex, colors), 12u);
    EXPECT_EQ(offsetof(kite::TexturedVertex, texCoords), 16u);
    EXPECT_EQ(offsetof(kite::TexturedQuad, tl), 0u);
    // The corners are 24 bytes apart: 12 bytes of position, 4 of colour and 8 of texture
    // coordinates, with no padding.
    EXPECT_EQ(offsetof(kite::TexturedQuad, bl), 24u);
    EXPECT_EQ(offsetof(kite::TexturedQuad, tr), 48u);
    EXPECT_EQ(offsetof(kite::TexturedQuad, br), 72u);
    // The 2D vertex keeps an 8-byte position, so colour and texture coordinates each sit 4 bytes
    // earlier than in TexturedVertex.
    EXPECT_EQ(offsetof(kite::TexturedVertex2D, colors), 8u);
    EXPECT_EQ(offsetof(kite::TexturedVertex2D, texCoords), 12u);

    // A default quad has every field zero, down to the last corner.
    const kite::TexturedQuad q;
    EXPECT_EQ(q.br.vertices, kite::Vec3::ZERO);
    EXPECT_EQ(q.br.colors, Color4B());
    EXPECT_EQ(q.br.texCoords.u, 0.0f);
    EXPECT_EQ(q.tl.texCoords.v, 0.0f);
}
