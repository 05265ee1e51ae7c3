// OpenGL ES 2.0 and EGL access for everything that draws.
//
// Engine code writes plain GL calls (glClear, glDrawArrays, eglSwapBuffers, ...).
// Each name below is a macro that calls through one process-wide dispatch table
// of function pointers, so that tests can count or record calls by replacing
// entries (see tests/support/GLTableOverride.h) and the real driver is reached
// only through loadDispatchTable(). The Khronos headers are included without
// their prototypes: nothing links against the GL entry points directly.
//
// Life cycle: the device layer calls loadDispatchTable() before it creates the
// first context and resolveExtensions() once a context is current. Until then
// every entry is null and calling it is a programmer error. Extension entries
// whose extension the driver lacks stay null; ask hasExtension() first.
// Main thread only, like the GL context itself.
#pragma once

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#ifndef EGL_EGL_PROTOTYPES
#define EGL_EGL_PROTOTYPES 0
#endif
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>

// Every OpenGL ES 2.0 core entry point: X(name without "gl", PFN name part).
#define KITE_GL_CORE_FUNCTIONS(X) \
    X(ActiveTexture, ACTIVETEXTURE) \
    X(AttachShader, ATTACHSHADER) \
    X(BindAttribLocation, BINDATTRIBLOCATION) \
    X(BindBuffer, BINDBUFFER) \
    X(BindFramebuffer, BINDFRAMEBUFFER) \
    X(BindRenderbuffer, BINDRENDERBUFFER) \
    X(BindTexture, BINDTEXTURE) \
    X(BlendColor, BLENDCOLOR) \
    X(BlendEquation, BLENDEQUATION) \
    X(BlendEquationSeparate, BLENDEQUATIONSEPARATE) \
    X(BlendFunc, BLENDFUNC) \
    X(BlendFuncSeparate, BLENDFUNCSEPARATE) \
    X(BufferData, BUFFERDATA) \
    X(BufferSubData, BUFFERSUBDATA) \
    X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS) \
    X(Clear, CLEAR) \
    X(ClearColor, CLEARCOLOR) \
    X(ClearDepthf, CLEARDEPTHF) \
    X(ClearStencil, CLEARSTENCIL) \
    X(ColorMask, COLORMASK) \
    X(CompileShader, COMPILESHADER) \
    X(CompressedTexImage2D, COMPRESSEDTEXIMAGE2D) \
    X(CompressedTexSubImage2D, COMPRESSEDTEXSUBIMAGE2D) \
    X(CopyTexImage2D, COPYTEXIMAGE2D) \
    X(CopyTexSubImage2D, COPYTEXSUBIMAGE2D) \
    X(CreateProgram, CREATEPROGRAM) \
    X(CreateShader, CREATESHADER) \
    X(CullFace, CULLFACE) \
    X(DeleteBuffers, DELETEBUFFERS) \
    X(DeleteFramebuffers, DELETEFRAMEBUFFERS) \
    X(DeleteProgram, DELETEPROGRAM) \
    X(DeleteRenderbuffers, DELETERENDERBUFFERS) \
    X(DeleteShader, DELETESHADER) \
    X(DeleteTextures, DELETETEXTURES) \
    X(DepthFunc, DEPTHFUNC) \
    X(DepthMask, DEPTHMASK) \
    X(DepthRangef, DEPTHRANGEF) \
    X(DetachShader, DETACHSHADER) \
    X(Disable, DISABLE) \
    X(DisableVertexAttribArray, DISABLEVERTEXATTRIBARRAY) \
    X(DrawArrays, DRAWARRAYS) \
    X(DrawElements, DRAWELEMENTS) \
    X(Enable, ENABLE) \
    X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY) \
    X(Finish, FINISH) \
    X(Flush, FLUSH) \
    X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER) \
    X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D) \
    X(FrontFace, FRONTFACE) \
    X(GenBuffers, GENBUFFERS) \
    X(GenerateMipmap, GENERATEMIPMAP) \
    X(GenFramebuffers, GENFRAMEBUFFERS) \
    X(GenRenderbuffers, GENRENDERBUFFERS) \
    X(GenTextures, GENTEXTURES) \
    X(GetActiveAttrib, GETACTIVEATTRIB) \
    X(GetActiveUniform, GETACTIVEUNIFORM) \
    X(GetAttachedShaders, GETATTACHEDSHADERS) \
    X(GetAttribLocation, GETATTRIBLOCATION) \
    X(GetBooleanv, GETBOOLEANV) \
    X(GetBufferParameteriv, GETBUFFERPARAMETERIV) \
    X(GetError, GETERROR) \
    X(GetFloatv, GETFLOATV) \
    X(GetFramebufferAttachmentParameteriv, GETFRAMEBUFFERATTACHMENTPARAMETERIV) \
    X(GetIntegerv, GETINTEGERV) \
    X(GetProgramiv, GETPROGRAMIV) \
    X(GetProgramInfoLog, GETPROGRAMINFOLOG) \
    X(GetRenderbufferParameteriv, GETRENDERBUFFERPARAMETERIV) \
    X(GetShaderiv, GETSHADERIV) \
    X(GetShaderInfoLog, GETSHADERINFOLOG) \
    X(GetShaderPrecisionFormat, GETSHADERPRECISIONFORMAT) \
    X(GetShaderSource, GETSHADERSOURCE) \
    X(GetString, GETSTRING) \
    X(GetTexParameterfv, GETTEXPARAMETERFV) \
    X(GetTexParameteriv, GETTEXPARAMETERIV) \
    X(GetUniformfv, GETUNIFORMFV) \
    X(GetUniformiv, GETUNIFORMIV) \
    X(GetUniformLocation, GETUNIFORMLOCATION) \
    X(GetVertexAttribfv, GETVERTEXATTRIBFV) \
    X(GetVertexAttribiv, GETVERTEXATTRIBIV) \
    X(GetVertexAttribPointerv, GETVERTEXATTRIBPOINTERV) \
    X(Hint, HINT) \
    X(IsBuffer, ISBUFFER) \
    X(IsEnabled, ISENABLED) \
    X(IsFramebuffer, ISFRAMEBUFFER) \
    X(IsProgram, ISPROGRAM) \
    X(IsRenderbuffer, ISRENDERBUFFER) \
    X(IsShader, ISSHADER) \
    X(IsTexture, ISTEXTURE) \
    X(LineWidth, LINEWIDTH) \
    X(LinkProgram, LINKPROGRAM) \
    X(PixelStorei, PIXELSTOREI) \
    X(PolygonOffset, POLYGONOFFSET) \
    X(ReadPixels, READPIXELS) \
    X(ReleaseShaderCompiler, RELEASESHADERCOMPILER) \
    X(RenderbufferStorage, RENDERBUFFERSTORAGE) \
    X(SampleCoverage, SAMPLECOVERAGE) \
    X(Scissor, SCISSOR) \
    X(ShaderBinary, SHADERBINARY) \
    X(ShaderSource, SHADERSOURCE) \
    X(StencilFunc, STENCILFUNC) \
    X(StencilFuncSeparate, STENCILFUNCSEPARATE) \
    X(StencilMask, STENCILMASK) \
    X(StencilMaskSeparate, STENCILMASKSEPARATE) \
    X(StencilOp, STENCILOP) \
    X(StencilOpSeparate, STENCILOPSEPARATE) \
    X(TexImage2D, TEXIMAGE2D) \
    X(TexParameterf, TEXPARAMETERF) \
    X(TexParameterfv, TEXPARAMETERFV) \
    X(TexParameteri, TEXPARAMETERI) \
    X(TexParameteriv, TEXPARAMETERIV) \
    X(TexSubImage2D, TEXSUBIMAGE2D) \
    X(Uniform1f, UNIFORM1F) \
    X(Uniform1fv, UNIFORM1FV) \
    X(Uniform1i, UNIFORM1I) \
    X(Uniform1iv, UNIFORM1IV) \
    X(Uniform2f, UNIFORM2F) \
    X(Uniform2fv, UNIFORM2FV) \
    X(Uniform2i, UNIFORM2I) \
    X(Uniform2iv, UNIFORM2IV) \
    X(Uniform3f, UNIFORM3F) \
    X(Uniform3fv, UNIFORM3FV) \
    X(Uniform3i, UNIFORM3I) \
    X(Uniform3iv, UNIFORM3IV) \
    X(Uniform4f, UNIFORM4F) \
    X(Uniform4fv, UNIFORM4FV) \
    X(Uniform4i, UNIFORM4I) \
    X(Uniform4iv, UNIFORM4IV) \
    X(UniformMatrix2fv, UNIFORMMATRIX2FV) \
    X(UniformMatrix3fv, UNIFORMMATRIX3FV) \
    X(UniformMatrix4fv, UNIFORMMATRIX4FV) \
    X(UseProgram, USEPROGRAM) \
    X(ValidateProgram, VALIDATEPROGRAM) \
    X(VertexAttrib1f, VERTEXATTRIB1F) \
    X(VertexAttrib1fv, VERTEXATTRIB1FV) \
    X(VertexAttrib2f, VERTEXATTRIB2F) \
    X(VertexAttrib2fv, VERTEXATTRIB2FV) \
    X(VertexAttrib3f, VERTEXATTRIB3F) \
    X(VertexAttrib3fv, VERTEXATTRIB3FV) \
    X(VertexAttrib4f, VERTEXATTRIB4F) \
    X(VertexAttrib4fv, VERTEXATTRIB4FV) \
    X(VertexAttribPointer, VERTEXATTRIBPOINTER) \
    X(Viewport, VIEWPORT) \

// The extension entry points the engine uses: X(name, PFN part, extension).
#define KITE_GL_EXTENSION_FUNCTIONS(X) \
    X(BindVertexArrayOES, BINDVERTEXARRAYOES, "GL_OES_vertex_array_object") \
    X(DeleteVertexArraysOES, DELETEVERTEXARRAYSOES, "GL_OES_vertex_array_object") \
    X(GenVertexArraysOES, GENVERTEXARRAYSOES, "GL_OES_vertex_array_object") \
    X(IsVertexArrayOES, ISVERTEXARRAYOES, "GL_OES_vertex_array_object") \
    X(MapBufferOES, MAPBUFFEROES, "GL_OES_mapbuffer") \
    X(UnmapBufferOES, UNMAPBUFFEROES, "GL_OES_mapbuffer") \
    X(GetBufferPointervOES, GETBUFFERPOINTERVOES, "GL_OES_mapbuffer") \
    X(DiscardFramebufferEXT, DISCARDFRAMEBUFFEREXT, "GL_EXT_discard_framebuffer")

// The EGL entry points the device layer uses: X(name without "egl", PFN part).
#define KITE_EGL_FUNCTIONS(X) \
    X(BindAPI, BINDAPI) \
    X(ChooseConfig, CHOOSECONFIG) \
    X(CreateContext, CREATECONTEXT) \
    X(CreatePbufferSurface, CREATEPBUFFERSURFACE) \
    X(CreateWindowSurface, CREATEWINDOWSURFACE) \
    X(DestroyContext, DESTROYCONTEXT) \
    X(DestroySurface, DESTROYSURFACE) \
    X(GetConfigAttrib, GETCONFIGATTRIB) \
    X(GetCurrentContext, GETCURRENTCONTEXT) \
    X(GetCurrentDisplay, GETCURRENTDISPLAY) \
    X(GetCurrentSurface, GETCURRENTSURFACE) \
    X(GetDisplay, GETDISPLAY) \
    X(GetError, GETERROR) \
    X(GetPlatformDisplay, GETPLATFORMDISPLAY) \
    X(GetProcAddress, GETPROCADDRESS) \
    X(Initialize, INITIALIZE) \
    X(MakeCurrent, MAKECURRENT) \
    X(QueryString, QUERYSTRING) \
    X(QuerySurface, QUERYSURFACE) \
    X(ReleaseThread, RELEASETHREAD) \
    X(SwapBuffers, SWAPBUFFERS) \
    X(SwapInterval, SWAPINTERVAL) \
    X(Terminate, TERMINATE)

namespace kite {
namespace gl {

// The EGL half of the table, members named without the "egl" prefix.
struct EglEntries {
#define KITE_EGL_MEMBER(name, pfn) PFNEGL##pfn##PROC name = nullptr;
    KITE_EGL_FUNCTIONS(KITE_EGL_MEMBER)
#undef KITE_EGL_MEMBER
};

// One pointer per entry point. Members are named without the "gl" prefix
// (Clear, BindVertexArrayOES) because the prefixed names are the call macros;
// EGL entries live in `egl` (egl.SwapBuffers). A plain struct: copy it to
// save it, assign the copy back to restore.
struct DispatchTable {
#define KITE_GL_MEMBER(name, pfn) PFNGL##pfn##PROC name = nullptr;
#define KITE_GL_EXT_MEMBER(name, pfn, ext) PFNGL##pfn##PROC name = nullptr;
    KITE_GL_CORE_FUNCTIONS(KITE_GL_MEMBER)
    KITE_GL_EXTENSION_FUNCTIONS(KITE_GL_EXT_MEMBER)
    EglEntries egl;
#undef KITE_GL_MEMBER
#undef KITE_GL_EXT_MEMBER
};

namespace detail {
extern DispatchTable g_dispatch;
} // namespace detail

// The live table every GL macro calls through. Tests may overwrite entries;
// they restore a saved copy afterwards.
inline DispatchTable& table() { return detail::g_dispatch; }

// Fills the table from the system's EGL and GLES 2.0 libraries (core entry
// points and extensions through eglGetProcAddress, falling back to the
// libraries' own symbols). Safe to call again: later calls report the first
// result, and where useContextEntries() took the GL entries from elsewhere
// since, resolve them through EGL again (for an EGL context made now).
// False, with a log line, when a library or a core entry point is missing;
// the table is then left empty.
bool loadDispatchTable();

// An entry point's address by name, as a context's API gives it.
using ProcAddress = void (*)();

// Takes the GL entries (core and extensions) from the API that made the
// current context, for a context that EGL did not make (a window's GLX
// context): calls then reach that context's driver. The EGL entries stay.
// Needs loadDispatchTable() first. False, with a log line naming `api`,
// when a core entry is missing; the table is then unchanged.
bool useContextEntries(ProcAddress (*resolve)(const char* name), const char* api);

// True once loadDispatchTable() has succeeded.
bool isDispatchTableLoaded();

// Reads the current context's extension string, remembers it for
// hasExtension() and clears the extension entries whose extension the driver
// lacks. Needs a current context; without one it logs and changes nothing.
void resolveExtensions();

// True when the driver named the extension (exact name match, for example
// "GL_OES_vertex_array_object"). False before resolveExtensions().
bool hasExtension(const std::string& name);

// Reports (and drains) the pending GL errors with the place they were
// noticed; true when one was pending. Used after set-up steps where an error
// must not pass silently.
bool checkError(const char* where);

} // namespace gl
} // namespace kite

// checkError with the place given as "<function> <source line>", for
// example "KTES2Renderer::create 53". `function` is a string literal.
#define KITE_GL_CHECK_ERROR(function) ::kite::gl::checkError(function " " KITE_GL_LINE_TEXT(__LINE__))
#define KITE_GL_LINE_TEXT(line) KITE_GL_LINE_TEXT_(line)
#define KITE_GL_LINE_TEXT_(line) #line

// Plain GL and EGL names, routed through the table.
#define glActiveTexture (::kite::gl::detail::g_dispatch.ActiveTexture)
#define glAttachShader (::kite::gl::detail::g_dispatch.AttachShader)
#define glBindAttribLocation (::kite::gl::detail::g_dispatch.BindAttribLocation)
#define glBindBuffer (::kite::gl::detail::g_dispatch.BindBuffer)
#define glBindFramebuffer (::kite::gl::detail::g_dispatch.BindFramebuffer)
#define glBindRenderbuffer (::kite::gl::detail::g_dispatch.BindRenderbuffer)
#define glBindTexture (::kite::gl::detail::g_dispatch.BindTexture)
#define glBlendColor (::kite::gl::detail::g_dispatch.BlendColor)
#define glBlendEquation (::kite::gl::detail::g_dispatch.BlendEquation)
#define glBlendEquationSeparate (::kite::gl::detail::g_dispatch.BlendEquationSeparate)
#define glBlendFunc (::kite::gl::detail::g_dispatch.BlendFunc)
#define glBlendFuncSeparate (::kite::gl::detail::g_dispatch.BlendFuncSeparate)
#define glBufferData (::kite::gl::detail::g_dispatch.BufferData)
#define glBufferSubData (::kite::gl::detail::g_dispatch.BufferSubData)
#define glCheckFramebufferStatus (::kite::gl::detail::g_dispatch.CheckFramebufferStatus)
#define glClear (::kite::gl::detail::g_dispatch.Clear)
#define glClearColor (::kite::gl::detail::g_dispatch.ClearColor)
#define glClearDepthf (::kite::gl::detail::g_dispatch.ClearDepthf)
#define glClearStencil (::kite::gl::detail::g_dispatch.ClearStencil)
#define glColorMask (::kite::gl::detail::g_dispatch.ColorMask)
#define glCompileShader (::kite::gl::detail::g_dispatch.CompileShader)
#define glCompressedTexImage2D (::kite::gl::detail::g_dispatch.CompressedTexImage2D)
#define glCompressedTexSubImage2D (::kite::gl::detail::g_dispatch.CompressedTexSubImage2D)
#define glCopyTexImage2D (::kite::gl::detail::g_dispatch.CopyTexImage2D)
#define glCopyTexSubImage2D (::kite::gl::detail::g_dispatch.CopyTexSubImage2D)
#define glCreateProgram (::kite::gl::detail::g_dispatch.CreateProgram)
#define glCreateShader (::kite::gl::detail::g_dispatch.CreateShader)
#define glCullFace (::kite::gl::detail::g_dispatch.CullFace)
#define glDeleteBuffers (::kite::gl::detail::g_dispatch.DeleteBuffers)
#define glDeleteFramebuffers (::kite::gl::detail::g_dispatch.DeleteFramebuffers)
#define glDeleteProgram (::kite::gl::detail::g_dispatch.DeleteProgram)
#define glDeleteRenderbuffers (::kite::gl::detail::g_dispatch.DeleteRenderbuffers)
#define glDeleteShader (::kite::gl::detail::g_dispatch.DeleteShader)
#define glDeleteTextures (::kite::gl::detail::g_dispatch.DeleteTextures)
#define glDepthFunc (::kite::gl::detail::g_dispatch.DepthFunc)
#define glDepthMask (::kite::gl::detail::g_dispatch.DepthMask)
#define glDepthRangef (::kite::gl::detail::g_dispatch.DepthRangef)
#define glDetachShader (::kite::gl::detail::g_dispatch.DetachShader)
#define glDisable (::kite::gl::detail::g_dispatch.Disable)
#define glDisableVertexAttribArray (::kite::gl::detail::g_dispatch.DisableVertexAttribArray)
#define glDrawArrays (::kite::gl::detail::g_dispatch.DrawArrays)
#define glDrawElements (::kite::gl::detail::g_dispatch.DrawElements)
#define glEnable (::kite::gl::detail::g_dispatch.Enable)
#define glEnableVertexAttribArray (::kite::gl::detail::g_dispatch.EnableVertexAttribArray)
#define glFinish (::kite::gl::detail::g_dispatch.Finish)
#define glFlush (::kite::gl::detail::g_dispatch.Flush)
#define glFramebufferRenderbuffer (::kite::gl::detail::g_dispatch.FramebufferRenderbuffer)
#define glFramebufferTexture2D (::kite::gl::detail::g_dispatch.FramebufferTexture2D)
#define glFrontFace (::kite::gl::detail::g_dispatch.FrontFace)
#define glGenBuffers (::kite::gl::detail::g_dispatch.GenBuffers)
#define glGenerateMipmap (::kite::gl::detail::g_dispatch.GenerateMipmap)
#define glGenFramebuffers (::kite::gl::detail::g_dispatch.GenFramebuffers)
#define glGenRenderbuffers (::kite::gl::detail::g_dispatch.GenRenderbuffers)
#define glGenTextures (::kite::gl::detail::g_dispatch.GenTextures)
#define glGetActiveAttrib (::kite::gl::detail::g_dispatch.GetActiveAttrib)
#define glGetActiveUniform (::kite::gl::detail::g_dispatch.GetActiveUniform)
#define glGetAttachedShaders (::kite::gl::detail::g_dispatch.GetAttachedShaders)
#define glGetAttribLocation (::kite::gl::detail::g_dispatch.GetAttribLocation)
#define glGetBooleanv (::kite::gl::detail::g_dispatch.GetBooleanv)
#define glGetBufferParameteriv (::kite::gl::detail::g_dispatch.GetBufferParameteriv)
#define glGetError (::kite::gl::detail::g_dispatch.GetError)
#define glGetFloatv (::kite::gl::detail::g_dispatch.GetFloatv)
#define glGetFramebufferAttachmentParameteriv (::kite::gl::detail::g_dispatch.GetFramebufferAttachmentParameteriv)
#define glGetIntegerv (::kite::gl::detail::g_dispatch.GetIntegerv)
#define glGetProgramiv (::kite::gl::detail::g_dispatch.GetProgramiv)
#define glGetProgramInfoLog (::kite::gl::detail::g_dispatch.GetProgramInfoLog)
#define glGetRenderbufferParameteriv (::kite::gl::detail::g_dispatch.GetRenderbufferParameteriv)
#define glGetShaderiv (::kite::gl::detail::g_dispatch.GetShaderiv)
#define glGetShaderInfoLog (::kite::gl::detail::g_dispatch.GetShaderInfoLog)
#define glGetShaderPrecisionFormat (::kite::gl::detail::g_dispatch.GetShaderPrecisionFormat)
#define glGetShaderSource (::kite::gl::detail::g_dispatch.GetShaderSource)
#define glGetString (::kite::gl::detail::g_dispatch.GetString)
#define glGetTexParameterfv (::kite::gl::detail::g_dispatch.GetTexParameterfv)
#define glGetTexParameteriv (::kite::gl::detail::g_dispatch.GetTexParameteriv)
#define glGetUniformfv (::kite::gl::detail::g_dispatch.GetUniformfv)
#define glGetUniformiv (::kite::gl::detail::g_dispatch.GetUniformiv)
#define glGetUniformLocation (::kite::gl::detail::g_dispatch.GetUniformLocation)
#define glGetVertexAttribfv (::kite::gl::detail::g_dispatch.GetVertexAttribfv)
#define glGetVertexAttribiv (::kite::gl::detail::g_dispatch.GetVertexAttribiv)
#define glGetVertexAttribPointerv (::kite::gl::detail::g_dispatch.GetVertexAttribPointerv)
#define glHint (::kite::gl::detail::g_dispatch.Hint)
#define glIsBuffer (::kite::gl::detail::g_dispatch.IsBuffer)
#define glIsEnabled (::kite::gl::detail::g_dispatch.IsEnabled)
#define glIsFramebuffer (::kite::gl::detail::g_dispatch.IsFramebuffer)
#define glIsProgram (::kite::gl::detail::g_dispatch.IsProgram)
#define glIsRenderbuffer (::kite::gl::detail::g_dispatch.IsRenderbuffer)
#define glIsShader (::kite::gl::detail::g_dispatch.IsShader)
#define glIsTexture (::kite::gl::detail::g_dispatch.IsTexture)
#define glLineWidth (::kite::gl::detail::g_dispatch.LineWidth)
#define glLinkProgram (::kite::gl::detail::g_dispatch.LinkProgram)
#define glPixelStorei (::kite::gl::detail::g_dispatch.PixelStorei)
#define glPolygonOffset (::kite::gl::detail::g_dispatch.PolygonOffset)
#define glReadPixels (::kite::gl::detail::g_dispatch.ReadPixels)
#define glReleaseShaderCompiler (::kite::gl::detail::g_dispatch.ReleaseShaderCompiler)
#define glRenderbufferStorage (::kite::gl::detail::g_dispatch.RenderbufferStorage)
#define glSampleCoverage (::kite::gl::detail::g_dispatch.SampleCoverage)
#define glScissor (::kite::gl::detail::g_dispatch.Scissor)
#define glShaderBinary (::kite::gl::detail::g_dispatch.ShaderBinary)
#define glShaderSource (::kite::gl::detail::g_dispatch.ShaderSource)
#define glStencilFunc (::kite::gl::detail::g_dispatch.StencilFunc)
#define glStencilFuncSeparate (::kite::gl::detail::g_dispatch.StencilFuncSeparate)
#define glStencilMask (::kite::gl::detail::g_dispatch.StencilMask)
#define glStencilMaskSeparate (::kite::gl::detail::g_dispatch.StencilMaskSeparate)
#define glStencilOp (::kite::gl::detail::g_dispatch.StencilOp)
#define glStencilOpSeparate (::kite::gl::detail::g_dispatch.StencilOpSeparate)
#define glTexImage2D (::kite::gl::detail::g_dispatch.TexImage2D)
#define glTexParameterf (::kite::gl::detail::g_dispatch.TexParameterf)
#define glTexParameterfv (::kite::gl::detail::g_dispatch.TexParameterfv)
#define glTexParameteri (::kite::gl::detail::g_dispatch.TexParameteri)
#define glTexParameteriv (::kite::gl::detail::g_dispatch.TexParameteriv)
#define glTexSubImage2D (::kite::gl::detail::g_dispatch.TexSubImage2D)
#define glUniform1f (::kite::gl::detail::g_dispatch.Uniform1f)
#define glUniform1fv (::kite::gl::detail::g_dispatch.Uniform1fv)
#define glUniform1i (::kite::gl::detail::g_dispatch.Uniform1i)
#define glUniform1iv (::kite::gl::detail::g_dispatch.Uniform1iv)
#define glUniform2f (::kite::gl::detail::g_dispatch.Uniform2f)
#define glUniform2fv (::kite::gl::detail::g_dispatch.Uniform2fv)
#define glUniform2i (::kite::gl::detail::g_dispatch.Uniform2i)
#define glUniform2iv (::kite::gl::detail::g_dispatch.Uniform2iv)
#define glUniform3f (::kite::gl::detail::g_dispatch.Uniform3f)
#define glUniform3fv (::kite::gl::detail::g_dispatch.Uniform3fv)
#define glUniform3i (::kite::gl::detail::g_dispatch.Uniform3i)
#define glUniform3iv (::kite::gl::detail::g_dispatch.Uniform3iv)
#define glUniform4f (::kite::gl::detail::g_dispatch.Uniform4f)
#define glUniform4fv (::kite::gl::detail::g_dispatch.Uniform4fv)
#define glUniform4i (::kite::gl::detail::g_dispatch.Uniform4i)
#define glUniform4iv (::kite::gl::detail::g_dispatch.Uniform4iv)
#define glUniformMatrix2fv (::kite::gl::detail::g_dispatch.UniformMatrix2fv)
#define glUniformMatrix3fv (::kite::gl::detail::g_dispatch.UniformMatrix3fv)
#define glUniformMatrix4fv (::kite::gl::detail::g_dispatch.UniformMatrix4fv)
#define glUseProgram (::kite::gl::detail::g_dispatch.UseProgram)
#define glValidateProgram (::kite::gl::detail::g_dispatch.ValidateProgram)
#define glVertexAttrib1f (::kite::gl::detail::g_dispatch.VertexAttrib1f)
#define glVertexAttrib1fv (::kite::gl::detail::g_dispatch.VertexAttrib1fv)
#define glVertexAttrib2f (::kite::gl::detail::g_dispatch.VertexAttrib2f)
#define glVertexAttrib2fv (::kite::gl::detail::g_dispatch.VertexAttrib2fv)
#define glVertexAttrib3f (::kite::gl::detail::g_dispatch.VertexAttrib3f)
#define glVertexAttrib3fv (::kite::gl::detail::g_dispatch.VertexAttrib3fv)
#define glVertexAttrib4f (::kite::gl::detail::g_dispatch.VertexAttrib4f)
#define glVertexAttrib4fv (::kite::gl::detail::g_dispatch.VertexAttrib4fv)
#define glVertexAttribPointer (::kite::gl::detail::g_dispatch.VertexAttribPointer)
#define glViewport (::kite::gl::detail::g_dispatch.Viewport)
#define glBindVertexArrayOES (::kite::gl::detail::g_dispatch.BindVertexArrayOES)
#define glDeleteVertexArraysOES (::kite::gl::detail::g_dispatch.DeleteVertexArraysOES)
#define glGenVertexArraysOES (::kite::gl::detail::g_dispatch.GenVertexArraysOES)
#define glIsVertexArrayOES (::kite::gl::detail::g_dispatch.IsVertexArrayOES)
#define glMapBufferOES (::kite::gl::detail::g_dispatch.MapBufferOES)
#define glUnmapBufferOES (::kite::gl::detail::g_dispatch.UnmapBufferOES)
#define glGetBufferPointervOES (::kite::gl::detail::g_dispatch.GetBufferPointervOES)
#define glDiscardFramebufferEXT (::kite::gl::detail::g_dispatch.DiscardFramebufferEXT)
#define eglBindAPI (::kite::gl::detail::g_dispatch.egl.BindAPI)
#define eglChooseConfig (::kite::gl::detail::g_dispatch.egl.ChooseConfig)
#define eglCreateContext (::kite::gl::detail::g_dispatch.egl.CreateContext)
#define eglCreatePbufferSurface (::kite::gl::detail::g_dispatch.egl.CreatePbufferSurface)
#define eglCreateWindowSurface (::kite::gl::detail::g_dispatch.egl.CreateWindowSurface)
#define eglDestroyContext (::kite::gl::detail::g_dispatch.egl.DestroyContext)
#define eglDestroySurface (::kite::gl::detail::g_dispatch.egl.DestroySurface)
#define eglGetConfigAttrib (::kite::gl::detail::g_dispatch.egl.GetConfigAttrib)
#define eglGetCurrentContext (::kite::gl::detail::g_dispatch.egl.GetCurrentContext)
#define eglGetCurrentDisplay (::kite::gl::detail::g_dispatch.egl.GetCurrentDisplay)
#define eglGetCurrentSurface (::kite::gl::detail::g_dispatch.egl.GetCurrentSurface)
#define eglGetDisplay (::kite::gl::detail::g_dispatch.egl.GetDisplay)
#define eglGetError (::kite::gl::detail::g_dispatch.egl.GetError)
#define eglGetPlatformDisplay (::kite::gl::detail::g_dispatch.egl.GetPlatformDisplay)
#define eglGetProcAddress (::kite::gl::detail::g_dispatch.egl.GetProcAddress)
#define eglInitialize (::kite::gl::detail::g_dispatch.egl.Initialize)
#define eglMakeCurrent (::kite::gl::detail::g_dispatch.egl.MakeCurrent)
#define eglQueryString (::kite::gl::detail::g_dispatch.egl.QueryString)
#define eglQuerySurface (::kite::gl::detail::g_dispatch.egl.QuerySurface)
#define eglReleaseThread (::kite::gl::detail::g_dispatch.egl.ReleaseThread)
#define eglSwapBuffers (::kite::gl::detail::g_dispatch.egl.SwapBuffers)
#define eglSwapInterval (::kite::gl::detail::g_dispatch.egl.SwapInterval)
#define eglTerminate (::kite::gl::detail::g_dispatch.egl.Terminate)
