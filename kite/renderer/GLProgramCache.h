// kite::GLProgramCache: the engine's 21 built-in shader programs, each
// compiled and linked the first time it is asked for by key
// (GLProgram::SHADER_NAME_...), then handed out from the cache. A program
// nobody draws with is never compiled, so start-up pays only for the ones
// its first frames use.
//
// Ownership: the cache holds one reference to each program for its whole
// life; getGLProgram returns that program without retaining it (a caller
// that keeps it past destroyInstance() retains it). The cache itself is
// reference-counted; getInstance() creates it on first use and keeps its
// one reference until destroyInstance(). Asking for a built-in needs a
// current GL context; without a loaded GL dispatch table nothing is built
// (getInstance logs it once) and every lookup answers null. Main thread
// only.
#pragma once

#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "renderer/GLProgram.h" // kite::Map needs the complete value type

namespace kite {


class GLProgramCache : public Ref {
public:
    // Type numbers of the built-in programs, also their creation order.
    enum BuiltInProgram : int {
        kPositionTextureColor = 0,
        kPositionTextureColorNoMVP,
        kPositionTextureColorAlphaTest,
        kPositionTextureColorAlphaTestNoMV,
        kPositionColor,
        kPositionColorNoMVP,
        kPositionTexture,
        kPositionTextureUColor,
        kPositionTextureA8Color,
        kPositionUColor,
        kPositionLengthTextureColor,
        kLabelDistanceFieldNormal,
        kLabelDistanceFieldGlow,
        kLabelNormal,
        kLabelOutline,
        k3DPosition,
        k3DPositionTexture,
        k3DSkinPositionTexture,
        k3DPositionNormal,
        k3DPositionNormalTexture,
        k3DSkinPositionNormalTexture,
        kBuiltInProgramCount,
    };

    // The single cache, made with every built-in program on first use. Null,
    // with a log line, when it cannot be allocated.
    static GLProgramCache* getInstance();
    // Releases the cache (and with it its references to the programs).
    static void destroyInstance();

    // The program stored under the key; a built-in's key not asked for
    // before compiles and links that program first. Null for any other key,
    // or for a built-in when GL is not loaded.
    GLProgram* getGLProgram(const std::string& key);

    // Makes every built-in program not made yet, in type order, and stores
    // each under its key; a key already present keeps its program.
    void loadDefaultGLPrograms();
    // Compiles and links `program` as the built-in of the given type.
    // False, with a log line, for an unknown type or when compiling or
    // linking fails (the program is kept either way).
    bool loadDefaultGLProgram(GLProgram* program, int type);
    // The key of a built-in type, or null for an unknown type.
    static const char* getKeyForType(int type);

    // The "#define MAX_..._LIGHT_NUM" lines put in front of the lit
    // programs' sources, from the configuration's light limits.
    std::string getShaderMacrosForLight() const;

    ~GLProgramCache() override;

private:
    GLProgramCache();
    // Makes, stores and returns the built-in of that type; null without GL
    // or memory.
    GLProgram* makeBuiltIn(int type);

    Map<std::string, GLProgram*> _programs;
};

} // namespace kite
