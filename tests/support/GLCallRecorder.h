// Records the GL calls the engine makes for one scope and passes each one on
// to the driver, so a test can check which calls reached GL, in what order
// and with what values.
//
//   kitetest::GLCallRecorder gl;            // every GL entry point
//   renderer.render();
//   EXPECT_EQ(gl.count("DrawElements"), 2) << gl.dump();
//
// Every core and extension entry point that the driver has is wrapped (EGL
// is left alone); a recorder can be narrowed to a list of entry points, and
// those can be kept from the driver, for tests that feed the engine made-up
// GL names. Built on GLTableOverride: the table is put back when the
// recorder goes. The table holds plain function pointers, so the recording
// lives in statics: one recorder at a time.
//
// Mapped buffers are the one call that does not reach the driver as made:
// MapBufferOES hands out a zeroed copy of the bound buffer's size and
// UnmapBufferOES records it and sends it with BufferSubData, because what a
// write-only mapping holds cannot be read back. The two are recorded
// together, when either is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GL.h"
#include "support/GLTableOverride.h"

namespace kitetest {

// One recorded call.
struct GLCall {
    // The entry point without "gl": "DrawElements", "BindVertexArrayOES",
    // or "Mark" for a label added with GLCallRecorder::mark().
    std::string name;
    // The arguments as numbers, pointers as their addresses, except that an
    // array whose length the call gives stands as its values: uniform and
    // vertex-attribute arrays (Uniform4fv: location, count, 4 * count
    // floats), and the names made or deleted (GenBuffers, DeleteTextures:
    // n, then the n names).
    std::vector<double> args;
    // The name argument of BindAttribLocation, GetAttribLocation and
    // GetUniformLocation, or a mark's label.
    std::string text;
    // The bytes sent by BufferData (when it has data), BufferSubData and
    // UnmapBufferOES.
    std::vector<uint8_t> data;
};

class GLCallRecorder {
public:
    // Whether a recorded call goes on to the driver.
    enum class Driver {
        Called,
        // Recorded only: for calls that return nothing and fill nothing,
        // made with names GL does not know.
        Skipped,
    };

    // Records every entry point and passes each call on.
    GLCallRecorder();
    // Records only the named entry points ("UseProgram"); the others reach
    // the driver unrecorded.
    explicit GLCallRecorder(std::vector<std::string> only, Driver driver = Driver::Called);
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // The recording so far; the reference stays valid while the recorder
    // lives (clear() empties it).
    const std::vector<GLCall>& calls() const;
    // Calls of that name, in order.
    std::vector<GLCall> named(const std::string& name) const;
    int count(const std::string& name) const;
    // Uniform calls (any Uniform* entry point) sent to this location.
    std::vector<GLCall> uniformsAt(int location) const;
    // Every recorded call as "Name(a, b, ...)", one per line, for messages.
    std::string dump() const;
    void clear();

    // Adds a "Mark" call carrying the label to the recorder in scope (none:
    // nothing happens), to check where something happened between GL calls.
    static void mark(const std::string& label);

    // The live table, to replace further entries for this scope; replacing a
    // recorded entry stops its recording.
    kite::gl::DispatchTable& table() { return _override.table(); }

private:
    GLTableOverride _override;
};

} // namespace kitetest
