// kite::Configuration: the process-wide record of what the GPU can do (texture
// size limit, compressed formats, vertex array objects, ...) and a small
// dictionary of engine settings.
//
// The GPU facts are read by gatherGPUInfo(), which the director calls when its
// GL view is installed; until then every capability answers false and the
// texture size limit is 0. The dictionary holds the "kite." keys set at
// creation and the "gl." keys set by gatherGPUInfo(); every other key answers
// with the default the caller passes. No configuration file is read.
//
// Ownership: getInstance() creates the singleton on first use and keeps its one
// reference; destroyInstance() releases it (the director does so when it is
// destroyed). Pointers to it are valid until then. References returned by
// getValue() stay valid until the key is set again or the instance goes.
// getInstance() may be called from any thread (the texture cache's loader
// thread reaches it through the image readers' size guard); everything else
// is main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace kite {

class Configuration : public Ref {
public:
    // The single configuration, created (and init()ed) by the first call.
    // Null, with a log line, only when it cannot be allocated.
    static Configuration* getInstance();
    // Releases the singleton and forgets it; the next getInstance() makes a
    // fresh one. Nothing happens when none exists.
    static void destroyInstance();

    // Sets the "kite.version", "kite.compiled_with_profiler",
    // "kite.compiled_with_gl_state_cache" and "kite.build_type" keys. True.
    bool init();

    // Queries the current GL context: vendor, renderer and version texts,
    // texture size and unit limits, the multisample limit and the extension
    // flags, each stored in its field and under its "gl." key. A second call
    // repeats every query. Needs a current context; without a loaded GL
    // dispatch table it logs and changes nothing. GL errors raised by queries
    // the driver does not know are drained so that they do not surface later.
    void gatherGPUInfo();

    // The stored value for the key, else `defaultValue` itself (no copy).
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // Stores a setting (for example "kite.fps" before the director starts).
    // A NONE value removes the key.
    void setValue(const std::string& key, const Value& value);

    // The whole dictionary as indented text (the console's "config" command).
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }

    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC1 textures are never used, whatever the driver offers; the driver's
    // answer is kept under "gl.supports_ETC1".
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    // Vertex array objects: named by the driver and their entry points loaded.
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    // GL_OES_mapbuffer: named by the driver and its entry points loaded.
    bool supportsMapBuffer() const { return _supportsMapBuffer; }
    // GL_OES_element_index_uint: indexed draws may use 32-bit indices.
    bool supportsElementIndexUint() const { return _supportsElementIndexUint; }

    // Light counts compiled into the lit built-in programs.
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

    ~Configuration() override;

private:
    Configuration();
    // True when the extension text contains `name` anywhere.
    bool checkForGLExtension(const char* name) const;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsMapBuffer = false;
    bool _supportsElementIndexUint = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy of the driver's extension text (empty before gatherGPUInfo).
    std::string _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
};

} // namespace kite
