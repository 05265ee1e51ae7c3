#include "platform/GL.h"

#include <dlfcn.h>

#include <set>
#include <sstream>

#include "base/Log.h"

namespace kite {
namespace gl {

namespace detail {
DispatchTable g_dispatch;
} // namespace detail

namespace {

struct LoaderState {
    bool attempted = false;
    bool loaded = false;
    void* glesLibrary = nullptr;
    // Everything the driver offered, kept so that a later context can
    // re-enable extension entries an earlier one lacked.
    DispatchTable offered;
    std::set<std::string> extensions;
    // Whether the GL entries came through another API than EGL (a window's
    // context): an EGL surface made later resolves them through EGL again.
    bool resolvedElsewhere = false;
};

LoaderState& loader() {
    static LoaderState state;
    return state;
}

// The libraries stay loaded for the life of the process: drivers do not
// survive being unloaded while their threads or atexit handlers live on.
void* openFirst(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
            return handle;
        }
    }
    return nullptr;
}

template <typename Fn>
Fn symbolFrom(void* library, const char* name) {
    return library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

// Fills the GL entries of `table` through `resolve`. False, with the missing
// core entries' names in `missing`, when a core entry is not there;
// extension entries may be missing.
template <typename Resolve>
bool resolveGLEntries(DispatchTable& table, Resolve resolve, std::string& missing) {
    bool complete = true;
#define KITE_LOAD_GL(name, pfn)                                           \
    table.name = reinterpret_cast<PFNGL##pfn##PROC>(resolve("gl" #name)); \
    if (!table.name) {                                                    \
        complete = false;                                                 \
        missing += " gl" #name;                                           \
    }
    KITE_GL_CORE_FUNCTIONS(KITE_LOAD_GL)
#undef KITE_LOAD_GL
#define KITE_LOAD_GL_EXT(name, pfn, ext) table.name = reinterpret_cast<PFNGL##pfn##PROC>(resolve("gl" #name));
    KITE_GL_EXTENSION_FUNCTIONS(KITE_LOAD_GL_EXT)
#undef KITE_LOAD_GL_EXT
    return complete;
}

// The GL entries through eglGetProcAddress, falling back to the GLES
// library's own symbols.
bool resolveThroughEgl(LoaderState& state, DispatchTable& table, std::string& missing) {
    void* glesLibrary = state.glesLibrary;
    PFNEGLGETPROCADDRESSPROC getProcAddress = table.egl.GetProcAddress;
    return resolveGLEntries(
        table,
        [getProcAddress, glesLibrary](const char* name) -> ProcAddress {
            ProcAddress fn = getProcAddress(name);
            return fn ? fn : symbolFrom<ProcAddress>(glesLibrary, name);
        },
        missing);
}

} // namespace

bool loadDispatchTable() {
    LoaderState& state = loader();
    if (state.attempted) {
        if (state.loaded && state.resolvedElsewhere) {
            DispatchTable table = state.offered;
            std::string missing;
            if (!resolveThroughEgl(state, table, missing)) {
                log("GL: the EGL driver lacks required entry points:%s", missing.c_str());
                return false;
            }
            state.offered = table;
            state.resolvedElsewhere = false;
            detail::g_dispatch = table;
        }
        return state.loaded;
    }
    state.attempted = true;

    void* eglLibrary = openFirst({"libEGL.so.1", "libEGL.so"});
    if (!eglLibrary) {
        log("GL: cannot load the EGL library: %s", dlerror());
        return false;
    }
    state.glesLibrary = openFirst({"libGLESv2.so.2", "libGLESv2.so"});

    DispatchTable table;
#define KITE_LOAD_EGL(name, pfn) table.egl.name = symbolFrom<PFNEGL##pfn##PROC>(eglLibrary, "egl" #name);
    KITE_EGL_FUNCTIONS(KITE_LOAD_EGL)
#undef KITE_LOAD_EGL

    // eglGetPlatformDisplay arrived with EGL 1.5; callers fall back to
    // eglGetDisplay without it. Every other EGL entry point is required.
    bool complete = true;
    std::string missing;
#define KITE_CHECK_EGL(name, pfn)                                           \
    if (!table.egl.name && std::string(#name) != "GetPlatformDisplay") {    \
        complete = false;                                                   \
        missing += " egl" #name;                                            \
    }
    KITE_EGL_FUNCTIONS(KITE_CHECK_EGL)
#undef KITE_CHECK_EGL

    if (table.egl.GetProcAddress && !resolveThroughEgl(state, table, missing)) {
        complete = false;
    }

    if (!complete) {
        log("GL: the driver lacks required entry points:%s", missing.c_str());
        return false;
    }
    state.offered = table;
    detail::g_dispatch = table;
    state.loaded = true;
    return true;
}

bool useContextEntries(ProcAddress (*resolve)(const char* name), const char* api) {
    LoaderState& state = loader();
    if (!state.loaded) {
        log("GL: the %s context's entry points asked for before the table was loaded", api);
        return false;
    }
    DispatchTable table = state.offered;
    std::string missing;
    if (!resolveGLEntries(table, resolve, missing)) {
        log("GL: the %s context lacks required entry points:%s", api, missing.c_str());
        return false;
    }
    state.offered = table;
    state.resolvedElsewhere = true;
    detail::g_dispatch = table;
    return true;
}

bool isDispatchTableLoaded() {
    return loader().loaded;
}

void resolveExtensions() {
    LoaderState& state = loader();
    if (!state.loaded) {
        log("GL: extensions asked for before the GL entry points were loaded");
        return;
    }
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    if (!text) {
        log("GL: no current context to read the extensions from");
        return;
    }
    state.extensions.clear();
    std::istringstream words(reinterpret_cast<const char*>(text));
    std::string word;
    while (words >> word) {
        state.extensions.insert(word);
    }
    DispatchTable& live = detail::g_dispatch;
#define KITE_RESOLVE_EXT(name, pfn, ext) live.name = hasExtension(ext) ? state.offered.name : nullptr;
    KITE_GL_EXTENSION_FUNCTIONS(KITE_RESOLVE_EXT)
#undef KITE_RESOLVE_EXT
}

bool hasExtension(const std::string& name) {
    const std::set<std::string>& known = loader().extensions;
    return known.find(name) != known.end();
}

bool checkError(const char* where) {
    if (!detail::g_dispatch.GetError) {
        return false;
    }
    bool any = false;
    // A context may queue several errors; drain a bounded number so a lost
    // context (which reports forever) cannot hang the caller.
    for (int i = 0; i < 16; ++i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        log("OpenGL error 0x%04X in %s", static_cast<unsigned>(error), where);
        any = true;
    }
    return any;
}

} // namespace gl
} // namespace kite
