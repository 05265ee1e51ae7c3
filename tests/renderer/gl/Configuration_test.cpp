// The GPU configuration: settings lookups with defaults, what the real Mesa
// driver reports, extension detection from the extension text, and that the
// queries leave no GL error behind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GLTestSupport.h"
#include "base/Value.h"
#include "renderer/Configuration.h"
#include "support/GLTableOverride.h"
#include "support/LogCapture.h"

using kite::Configuration;
using kite::Value;

namespace {

// Adds nothing to the GL fixture. The extension-text fixture below derives from it, so both share
// one setup and teardown.
class ConfigurationTest : public gltest::GLTest {};

// ---------------------------------------------------------------------------
// Settings

TEST_F(ConfigurationTest, StartsWithTheEngineKeysOnly) {
    // Before any gather, only the engine's own keys exist. The build keys hold fixed values, and
    // every gl.* key, such as gl.vendor, is still null.
    Configuration* conf = Configuration::getInstance();
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->getValue("kite.version").asString(), "kite 3.3");
    EXPECT_EQ(conf->getValue("kite.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(conf->getValue("kite.compiled_with_profiler").asBool());
    EXPECT_TRUE(conf->getValue("kite.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(conf->getValue("kite.build_type").asString(), "RELEASE");
    EXPECT_TRUE(conf->getValue("gl.vendor").isNull());
}

TEST_F(ConfigurationTest, UnsetKeysAnswerTheCallersDefaultItself) {
    Configuration* conf = Configuration::getInstance();
    const Value fps(60);
    // For an unset key, getValue returns a reference to the caller's own default object, as the
    // address comparison shows. The result is therefore only usable while that default lives; here
    // fps outlives answer.
    const Value& answer = conf->getValue("kite.fps", fps);
    EXPECT_EQ(&answer, &fps);
    EXPECT_EQ(answer.asInt(), 60);
    // The temporary default lives until the end of this full expression, which is long enough for
    // asString to read it.
    EXPECT_EQ(conf->getValue("kite.gl.projection", Value("3d")).asString(), "3d");
    // With no default given, an unset key answers a null value rather than failing.
    EXPECT_TRUE(conf->getValue("no.such.key").isNull());
}

TEST_F(ConfigurationTest, SetValueStoresAndNoneRemoves) {
    Configuration* conf = Configuration::getInstance();
    // The stored 30 wins over the default 60 on the next lookup.
    conf->setValue("kite.fps", Value(30));
    EXPECT_EQ(conf->getValue("kite.fps", Value(60)).asInt(), 30);
    // Setting an empty Value deletes the key, so the same lookup falls back to the default 60
    // again.
    conf->setValue("kite.fps", Value());
    EXPECT_EQ(conf->getValue("kite.fps", Value(60)).asInt(), 60);
}

TEST_F(ConfigurationTest, InfoDescribesEveryKey) {
    Configuration* conf = Configuration::getInstance();
    // Gathering first puts the gl.* keys into the table, so getInfo is checked over both engine
    // and driver keys. A missing key is named in the failure by the streamed key.
    conf->gatherGPUInfo();
    const std::string info = conf->getInfo();
    for (const char* key : {"kite.version", "kite.build_type", "gl.vendor", "gl.max_texture_size",
                            "gl.supports_NPOT", "gl.supports_vertex_array_object"}) {
        EXPECT_NE(info.find(key), std::string::npos) << key;
    }
    EXPECT_NE(info.find("kite 3.3"), std::string::npos);
}

TEST_F(ConfigurationTest, DestroyInstanceStartsAfresh) {
    Configuration::getInstance()->setValue("custom", Value(1));
    // Destroying the singleton drops every stored key. The next getInstance builds a new table in
    // which the custom key reads null.
    Configuration::destroyInstance();
    EXPECT_TRUE(Configuration::getInstance()->getValue("custom").isNull());
}

// The texture cache's loader thread reaches the configuration (every image
// reader's size guard), so its first use may come from any thread: threads
// asking at once all get the one instance.
TEST_F(ConfigurationTest, FirstUseFromManyThreadsAtOnceMakesOneInstance) {
    // Forty rounds give the racing first calls many chances to overlap. Each round destroys the
    // instance, so the six threads race to create it, not merely to read it.
    for (int round = 0; round < 40; ++round) {
        Configuration::destroyInstance();
        std::atomic<bool> go{false};
        // One slot per thread, so no two threads write the same element and the vector needs no
        // lock.
        std::vector<Configuration*> seen(6, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&go, &seen, i] {
                // Each thread spins until go flips, so all six reach getInstance as close together
                // as possible rather than in the order they were started.
                while (!go.load()) {
                }
                seen[i] = Configuration::getInstance();
            });
        }
        go = true;
        for (std::thread& thread : threads) thread.join();
        // Every thread must have seen the same pointer. A later call from the main thread must
        // return it too, so no instance replaced it afterwards.
        for (Configuration* conf : seen) ASSERT_EQ(conf, seen[0]) << "round " << round;
        ASSERT_EQ(Configuration::getInstance(), seen[0]);
    }
}

// ---------------------------------------------------------------------------
// Capabilities from the real driver

TEST_F(ConfigurationTest, CapabilitiesAreFalseUntilGathered) {
    Configuration* conf = Configuration::getInstance();
    // Until gatherGPUInfo runs, limits read zero and capability flags read false, while the three
    // light limits already read one. These expectations hold only if nothing has gathered since
    // the instance was made.
    EXPECT_EQ(conf->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf->supportsNPOT());
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_FALSE(conf->supportsMapBuffer());
    EXPECT_EQ(conf->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(conf->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(conf->getMaxSupportSpotLightInShader(), 1);
}

TEST_F(ConfigurationTest, GathersTheDriversLimitsAndTexts) {
    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();

    // Zeroed so that a driver writing nothing fails the greater-than-zero check instead of passing
    // on stack garbage.
    GLint maxSize = 0;
    GLint maxUnits = 0;
    // Queried straight from the driver so the gathered numbers can be compared with their source.
    // Each must appear both through its getter and under its gl.* key.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    EXPECT_GT(maxSize, 0);
    EXPECT_EQ(conf->getMaxTextureSize(), maxSize);
    EXPECT_EQ(conf->getValue("gl.max_texture_size").asInt(), maxSize);
    EXPECT_EQ(conf->getMaxTextureUnits(), maxUnits);
    EXPECT_EQ(conf->getValue("gl.max_texture_units").asInt(), maxUnits);
    EXPECT_GE(maxUnits, 8); // the GLES 2.0 minimum

    // Each text key must equal the driver's string exactly. The version text must also contain
    // OpenGL ES, since these tests expect a GLES context.
    EXPECT_EQ(conf->getValue("gl.vendor").asString(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(conf->getValue("gl.renderer").asString(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(conf->getValue("gl.version").asString(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_NE(conf->getValue("gl.version").asString().find("OpenGL ES"), std::string::npos);

    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_TRUE(conf->getValue("gl.supports_NPOT", Value(false)).asBool());
    // ETC stays off whatever the driver offers, as the extension-text cases below also show.
    EXPECT_FALSE(conf->supportsETC());

    // The flags agree with the driver's own extension list.
    EXPECT_EQ(conf->supportsShareableVAO(), kite::gl::hasExtension("GL_OES_vertex_array_object"));
    // The VAO flag and its info key must agree, and both follow the driver's own extension list
    // rather than a fixed answer. The test therefore passes whether or not this driver offers the
    // extension.
    EXPECT_EQ(conf->getValue("gl.supports_vertex_array_object").asBool(), conf->supportsShareableVAO());
    EXPECT_EQ(conf->supportsMapBuffer(), kite::gl::hasExtension("GL_OES_mapbuffer"));
    // Gathering must leave the GL error flag clear, so a later caller's glGetError does not see an
    // error raised by a query made here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The multisample limit is an Apple enum most drivers reject; the error it
// raises must not be left for the first texture upload to find.
PFNGLGETINTEGERVPROC s_realGetIntegerv = nullptr;
// Replaces glGetIntegerv. For the one pname it singles out, it forwards an invalid enum to the
// real driver, so a real GL error is raised and the output stays untouched. Every other query
// passes through unchanged.
void GL_APIENTRY rejectingSamplesQuery(GLenum pname, GLint* data) {
    if (pname == 0x8D57) {
        s_realGetIntegerv(0xFFFF, data); // raises GL_INVALID_ENUM, writes nothing
        return;
    }
    s_realGetIntegerv(pname, data);
}

TEST_F(ConfigurationTest, DrainsErrorsLeftByRejectedQueries) {
    kitetest::GLTableOverride gl;
    // The real entry point is saved before its table slot is replaced, so the replacement can
    // still reach the driver.
    s_realGetIntegerv = gl.original().GetIntegerv;
    gl.table().GetIntegerv = &rejectingSamplesQuery;

    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();
    // Had gatherGPUInfo not drained the error raised by the rejected query, it would still be
    // pending here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The rejected query wrote nothing, and the configuration reports zero for that limit, both
    // through the getter and under its key.
    EXPECT_EQ(conf->getMaxSamplesAllowed(), 0);
    EXPECT_EQ(conf->getValue("gl.max_samples_allowed").asInt(), 0);
    // Other queries still reached the driver: the texture size limit arrived.
    EXPECT_GT(conf->getMaxTextureSize(), 0);
}

// ---------------------------------------------------------------------------
// Extension detection, from a substituted extension text

const char* s_fakeExtensions = "";
PFNGLGETSTRINGPROC s_realGetString = nullptr;
// Answers GL_EXTENSIONS with whatever s_fakeExtensions points at when called, including nullptr.
// Every other name goes to the real driver, so vendor, renderer and version stay real.
const GLubyte* GL_APIENTRY fakeGetString(GLenum name) {
    if (name == GL_EXTENSIONS) {
        return reinterpret_cast<const GLubyte*>(s_fakeExtensions);
    }
    return s_realGetString(name);
}
// These do-nothing entry points only need to be non-null.
// NamedExtensionsWithoutEntryPointsAreNotUsed shows that a named extension whose entry point is
// missing is not used.
void GL_APIENTRY fakeBindVertexArray(GLuint) {}
void GL_APIENTRY fakeGenVertexArrays(GLsizei, GLuint*) {}
void GL_APIENTRY fakeDeleteVertexArrays(GLsizei, const GLuint*) {}
void* GL_APIENTRY fakeMapBuffer(GLenum, GLenum) { return nullptr; }
GLboolean GL_APIENTRY fakeUnmapBuffer(GLenum) { return GL_TRUE; }

class ExtensionTextTest : public ConfigurationTest {
protected:
    void SetUp() override {
        ConfigurationTest::SetUp();
        // The override lives on the heap so TearDown can end it at a chosen moment. The real
        // GetString is saved before its slot is swapped.
        _gl = std::make_unique<kitetest::GLTableOverride>();
        s_realGetString = _gl->original().GetString;
        kite::gl::DispatchTable& t = _gl->table();
        t.GetString = &fakeGetString;
        // Entry points present, as a driver naming the extensions loads them.
        t.BindVertexArrayOES = &fakeBindVertexArray;
        t.GenVertexArraysOES = &fakeGenVertexArrays;
        t.DeleteVertexArraysOES = &fakeDeleteVertexArrays;
        t.MapBufferOES = &fakeMapBuffer;
        t.UnmapBufferOES = &fakeUnmapBuffer;
    }
    void TearDown() override {
        // Ending the override first means the base fixture tears down after the table substitution
        // is over.
        _gl.reset();
        ConfigurationTest::TearDown();
    }
    // The fake text is set before gathering because fakeGetString reads the global at the moment
    // the configuration calls it. The same instance comes back each time, so a later gather
    // overwrites an earlier one.
    Configuration* gatherWith(const char* extensions) {
        s_fakeExtensions = extensions;
        Configuration* conf = Configuration::getInstance();
        conf->gatherGPUInfo();
        return conf;
    }
    std::unique_ptr<kitetest::GLTableOverride> _gl;
};

TEST_F(ExtensionTextTest, EachFlagFollowsItsExtensionName) {
    // One row per extension text and the flags it must produce, in field order: ETC1, S3TC, ATITC,
    // PVRTC, BGRA8888, discard, VAO, map buffer.
    struct Case {
        const char* extensions;
        bool etc1, s3tc, atitc, pvrtc, bgra, discard, vao, mapBuffer;
    };
    // Some rows name two extensions to show that a space-separated list is split. For example, the
    // S3TC and AMD ATC pair sets both s3tc and atitc, and the mapbuffer row's extra depth24 name
    // sets nothing.
    const Case cases[] = {
        {"", false, false, false, false, false, false, false, false},
        {"GL_OES_compressed_ETC1_RGB8_texture", true, false, false, false, false, false, false, false},
        {"GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture", false, true, true, false, false, false,
         false, false},
        {"GL_IMG_texture_compression_pvrtc", false, false, false, true, false, false, false, false},
        {"GL_IMG_texture_format_BGRA8888", false, false, false, false, true, false, false, false},
        {"GL_EXT_discard_framebuffer", false, false, false, false, false, true, false, false},
        {"GL_OES_vertex_array_object", false, false, false, false, false, false, true, false},
        {"GL_APPLE_vertex_array_object", false, false, false, false, false, false, true, false},
        {"GL_OES_mapbuffer GL_OES_depth24", false, false, false, false, false, false, false, true},
    };
    // All rows gather into the one instance, so each row also checks that flags set by the
    // previous row were cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        Configuration* conf = gatherWith(c.extensions);
        EXPECT_EQ(conf->getValue("gl.supports_ETC1").asBool(), c.etc1);
        EXPECT_FALSE(conf->supportsETC()); // never used, whatever the driver says
        EXPECT_EQ(conf->supportsS3TC(), c.s3tc);
        EXPECT_EQ(conf->getValue("gl.supports_S3TC").asBool(), c.s3tc);
        EXPECT_EQ(conf->supportsATITC(), c.atitc);
        EXPECT_EQ(conf->getValue("gl.supports_ATITC").asBool(), c.atitc);
        EXPECT_EQ(conf->supportsPVRTC(), c.pvrtc);
        EXPECT_EQ(conf->getValue("gl.supports_PVRTC").asBool(), c.pvrtc);
        EXPECT_EQ(conf->supportsBGRA8888(), c.bgra);
        EXPECT_EQ(conf->getValue("gl.supports_BGRA8888").asBool(), c.bgra);
        EXPECT_EQ(conf->supportsDiscardFramebuffer(), c.discard);
        EXPECT_EQ(conf->getValue("gl.supports_discard_framebuffer").asBool(), c.discard);
        EXPECT_EQ(conf->supportsShareableVAO(), c.vao);
        EXPECT_EQ(conf->getValue("gl.supports_vertex_array_object").asBool(), c.vao);
        EXPECT_EQ(conf->supportsMapBuffer(), c.mapBuffer);
        // NPOT is true for every text, even the empty one, so it does not come from the extension
        // list.
        EXPECT_TRUE(conf->supportsNPOT());
    }
}

TEST_F(ExtensionTextTest, NamedExtensionsWithoutEntryPointsAreNotUsed) {
    // The extensions stay named in the text, but the bind and map entry points are removed.
    _gl->table().BindVertexArrayOES = nullptr;
    _gl->table().MapBufferOES = nullptr;
    // Naming both extensions is not enough. Without those entry points, neither VAO nor map buffer
    // is used, and the VAO info key reads false to match.
    Configuration* conf = gatherWith("GL_OES_vertex_array_object GL_OES_mapbuffer");
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_FALSE(conf->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_FALSE(conf->supportsMapBuffer());
}

TEST_F(ExtensionTextTest, NoExtensionTextLeavesEveryFlagFalse) {
    // A null extension text is answered without crashing. Every extension flag stays false, while
    // NPOT still holds.
    s_fakeExtensions = nullptr;
    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_FALSE(conf->supportsS3TC());
    EXPECT_FALSE(conf->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(conf->supportsNPOT());
}

// The first gather turns S3TC and VAO on. The second names only discard, so it must clear both
// flags and their keys rather than keep them.
TEST_F(ExtensionTextTest, ASecondGatherOverwritesEveryKey) {
    Configuration* conf = gatherWith("GL_EXT_texture_compression_s3tc GL_OES_vertex_array_object");
    ASSERT_TRUE(conf->supportsS3TC());
    ASSERT_TRUE(conf->supportsShareableVAO());
    gatherWith("GL_EXT_discard_framebuffer");
    EXPECT_FALSE(conf->supportsS3TC());
    EXPECT_FALSE(conf->getValue("gl.supports_S3TC").asBool());
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_TRUE(conf->supportsDiscardFramebuffer());
}

TEST_F(ConfigurationTest, WithoutLoadedGLGatheringLogsAndChangesNothing) {
    kitetest::GLTableOverride gl;
    // With GetString gone, the configuration treats GL as not loaded. It logs that, leaves the
    // limits at zero and leaves the gl.* keys unset.
    gl.table().GetString = nullptr;
    kitetest::LogCapture logs;
    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();
    EXPECT_TRUE(logs.contains("GL is not loaded"));
    EXPECT_EQ(conf->getMaxTextureSize(), 0);
    EXPECT_TRUE(conf->getValue("gl.vendor").isNull());
}

} // namespace
