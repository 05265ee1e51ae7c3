// kite::Console: the debug console's command interpreter. Fourteen named
// commands report on or change the engine (configuration, file search paths,
// textures, scene graph, projection, resolution, frame-rate display,
// director state, simulated touches, file upload, version); each answers the
// client on the socket it was given.
//
// Nothing here opens, binds or listens on a socket, and no thread is
// started: a program (or a test) that wants the console hands it an already
// connected descriptor, one command at a time (serveCommand, or
// executeCommand with a line it read itself). Work that touches the scene or
// the GL side is handed to the main thread through the director's scheduler
// (performFunctionInKiteThread) and answers at the end of the next
// scheduler update.
//
// An upload is written whole or not at all: to a new file beside its
// target, renamed over whatever had the name (never written through it);
// a failure or a body past kMaxUploadBytes is answered with an "upload: ..."
// line and leaves the old file as it was. The new file, ".upload.tmp-<pid>-<n>",
// is removed by a later upload when its process was killed part-way; no
// upload may take such a name.
//
// Simulated touches ("touch tap", "touch swipe") only reach points on the
// GL view's frame: a coordinate off it or not finite is refused with the
// "touch: invalid arguments." line, so a swipe never has more moves than
// the frame is wide or high.
//
// Besides commands, the console receives every log line (log); it keeps them
// only while "debugmsg on" is in force.
//
// Ownership: the director creates one console at its initialisation and
// deletes it with itself. The console does not own the descriptors it is
// given, except that "exit" closes the one it came on. Main thread only,
// apart from log(), which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace kite {

class Console : public Ref {
public:
    // The largest file an upload writes, in decoded bytes (8 MiB, far above
    // anything pushed to a running game by hand). The body is held in
    // memory before it is written, so a longer one is refused ("upload:
    // file too large!") and its text is not kept.
    static constexpr size_t kMaxUploadBytes = size_t(8) << 20;

    struct Command {
        std::string name;
        std::string help;
        std::function<void(int fd, const std::string& args)> callback;
    };

    Console();
    ~Console() override;

    // Keeps a copy of a finished log line (line feed included) while debug
    // forwarding is on. Any thread.
    void log(const std::string& line);
    bool isForwardingDebugStrings() const { return _sendDebugStrings.load(); }
    // The kept log lines, oldest first.
    std::vector<std::string> getPendingDebugStrings() const;

    // Runs one command line: the first word names the command, the rest
    // after one blank is its argument text. False for an empty or unknown
    // command (which is answered with a short message).
    bool executeCommand(int fd, const std::string& line);
    // Reads one command from the connected socket and runs it: the command
    // word, then (except for upload, which reads its own arguments) the rest
    // of the line. False at the end of the stream, on a read error, or once
    // "exit" closed the socket.
    bool serveCommand(int fd);

    // The command table, ordered by name.
    const std::map<std::string, Command>& getCommands() const { return _commands; }
    // The folder uploads are written into.
    const std::string& getWritablePath() const { return _writablePath; }

    // Handlers with a body of their own.
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandVersion(int fd, const std::string& args);

private:
    void addCommand(const std::string& name, const std::string& help,
                    std::function<void(int, const std::string&)> callback);
    // Hands work to the main thread (at the end of the next scheduler
    // update); nothing happens without a director.
    static void onMainThread(std::function<void()> work);

    std::vector<int> _fds;        // clients the console was told about
    std::string _writablePath;
    std::map<std::string, Command> _commands;
    std::atomic<bool> _sendDebugStrings{false};
    mutable std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;
    // Simulated touches draw their ids from a generator of their own, so the
    // game's rand() sequence is never disturbed.
    std::minstd_rand _touchIds;
    intptr_t _touchId = 0;
};

} // namespace kite
