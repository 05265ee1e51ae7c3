#include "renderer/Configuration.h"

#include <atomic>
#include <mutex>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GL.h"

namespace kite {

namespace {

// The texture cache's loader thread asks for the instance too (the image
// readers' size guard): creating and forgetting it take the lock, finding
// it takes only the pointer.
std::atomic<Configuration*> s_sharedConfiguration{nullptr};
std::mutex s_sharedConfigurationLock;

// Multisample limit of the Apple framebuffer-multisample extension (the same
// value as GL_MAX_SAMPLES_EXT); drivers without it raise GL_INVALID_ENUM.
constexpr GLenum kMaxSamplesAllowed = 0x8D57;

// A lost context can report errors without end; a handful is plenty for what
// the queries above can leave behind.
constexpr int kMaxDrainedErrors = 32;

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

Configuration* Configuration::getInstance() {
    Configuration* configuration = s_sharedConfiguration.load(std::memory_order_acquire);
    if (configuration) return configuration;
    std::lock_guard<std::mutex> lock(s_sharedConfigurationLock);
    configuration = s_sharedConfiguration.load(std::memory_order_relaxed);
    if (configuration) return configuration;
    configuration = new (std::nothrow) Configuration();
    if (!configuration) {
        log("Configuration: out of memory");
        return nullptr;
    }
    configuration->init();
    s_sharedConfiguration.store(configuration, std::memory_order_release);
    return configuration;
}

void Configuration::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_sharedConfigurationLock);
    Configuration* configuration = s_sharedConfiguration.exchange(nullptr);
    KT_SAFE_RELEASE(configuration);
}

Configuration::Configuration() = default;

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["kite.version"] = Value("kite 3.3");
    _valueDict["kite.compiled_with_profiler"] = Value(false);
    _valueDict["kite.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["kite.build_type"] = Value("RELEASE");
    return true;
}

bool Configuration::checkForGLExtension(const char* name) const {
    return _glExtensions.find(name) != std::string::npos;
}

void Configuration::gatherGPUInfo() {
    const gl::DispatchTable& table = gl::table();
    if (!table.GetString || !table.GetIntegerv || !table.GetError) {
        log("Configuration: GL is not loaded; GPU limits left unknown");
        return;
    }

    _valueDict["gl.vendor"] = Value(glText(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glText(GL_RENDERER));
    _valueDict["gl.version"] = Value(glText(GL_VERSION));

    _glExtensions = glText(GL_EXTENSIONS);

    _maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = glInteger(kMaxSamplesAllowed);
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);
    _supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);
    _supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);
    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);
    // A prefix of GL_IMG_texture_format_BGRA8888, so that name matches too.
    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);
    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);
    // Whatever vendor names the extension, the calls go through the OES entry
    // points; without them the no-VAO paths must be taken.
    _supportsShareableVAO = checkForGLExtension("vertex_array_object") && table.BindVertexArrayOES &&
                            table.GenVertexArraysOES && table.DeleteVertexArraysOES;
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);
    _supportsMapBuffer = checkForGLExtension("GL_OES_mapbuffer") && table.MapBufferOES && table.UnmapBufferOES;
    _supportsElementIndexUint = checkForGLExtension("GL_OES_element_index_uint");

    // Queries the driver does not know (the multisample limit, typically)
    // leave an error that the next unrelated check would blame on itself.
    for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) {
    if (value.isNull()) {
        _valueDict.erase(key);
    } else {
        _valueDict[key] = value;
    }
}

std::string Configuration::getInfo() const {
    return Value(_valueDict).getDescription();
}

} // namespace kite
