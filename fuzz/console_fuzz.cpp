// Console commands: the input is a script of command lines, each run through
// Console::executeCommand on a connection of its own (a socket pair) of an
// engine on an off-screen surface; a frame then runs the work the command
// handed to the main thread. The line after an "upload" line is what the
// client sends for it (file name, a blank, the Base64 body).
//
// What every script must keep: no crash or hang; simulated touches at
// finite points, no more per command than a swipe across the screen has;
// uploads only into the writable folder, as plain files. "director end" is not run: it ends the engine the
// whole run shares.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "base/Console.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/FileUtils.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "platform/PlatformFolders.h"

namespace {

constexpr size_t kMostLines = 48;

kitetest::HeadlessApp* s_app = nullptr;
kite::Director::Projection s_projection = kite::Director::Projection::DEFAULT;
kite::Size s_design;
kite::ResolutionPolicy s_policy = kite::ResolutionPolicy::UNKNOWN;
// Touches that reached the view during the current input.
int s_touches = 0;

std::string docs() { return kitefuzz::scratchFolder() + "docs/"; }

// Locations are in design units (a "resolution" command changes the
// mapping), so what holds for every one is that it is a number.
void checkTouches(const std::vector<kite::Touch*>& touches, kite::Event*) {
    for (kite::Touch* touch : touches) {
        const kite::Vec2 at = touch->getLocationInView();
        FUZZ_CHECK(std::isfinite(at.x) && std::isfinite(at.y));
        ++s_touches;
    }
}

// Puts back what commands may have changed in the shared engine.
void restoreEngine() {
    kite::Director* director = kite::Director::getInstance();
    director->resume();
    director->startAnimation();
    director->setDisplayStats(false);
    director->setProjection(s_projection);
    director->getOpenGLView()->setDesignResolutionSize(s_design.width, s_design.height, s_policy);
}

// Runs one command line on a fresh connection, `clientSends` already
// waiting on it. Whatever the console answers is read and dropped.
void runCommand(kite::Console* console, const std::string& line, const std::string& clientSends) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        std::fprintf(stderr, "fuzz: no socket pair: %s\n", std::strerror(errno));
        std::abort();
    }
    // Neither side ever blocks: answers beyond the buffer are dropped, and a
    // read past what the client sent ends like the end of the stream.
    ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    if (!clientSends.empty() && ::send(pair[1], clientSends.data(), clientSends.size(), 0) < 0) {
        std::fprintf(stderr, "fuzz: the client cannot send %zu bytes: %s\n", clientSends.size(), std::strerror(errno));
        std::abort();
    }
    ::shutdown(pair[1], SHUT_WR);
    console->executeCommand(pair[0], line);
    s_app->tick();
    char sink[4096];
    while (::recv(pair[1], sink, sizeof sink, 0) > 0) {
    }
    ::close(pair[0]); // "exit" may have closed it already: then this fails harmlessly
    ::close(pair[1]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kite::PlatformFolders::setDocumentsPath(docs());
    ::mkdir(docs().c_str(), 0777);
    s_app = kitefuzz::startEngine(96, 64, true);
    s_app->runEmptyScene();
    kite::Director* director = s_app->director();
    s_projection = director->getProjection();
    s_design = director->getOpenGLView()->getDesignResolutionSize();
    s_policy = director->getOpenGLView()->getResolutionPolicy();
    auto* listener = kite::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = checkTouches;
    listener->onTouchesMoved = checkTouches;
    listener->onTouchesEnded = checkTouches;
    listener->onTouchesCancelled = checkTouches;
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size && lines.size() < kMostLines; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    if (!line.empty() && lines.size() < kMostLines) lines.push_back(line);

    kite::Console* console = new kite::Console();
    FUZZ_CHECK(console->getWritablePath() == docs());
    // Anything still held back from the last input (a restarted director's
    // first frame only measures time) is delivered before the count starts.
    s_app->tick(2);
    s_touches = 0;
    int touchCommands = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& command = lines[i];
        if (command == "director end") continue;
        if (command.compare(0, 6, "touch ") == 0) ++touchCommands;
        std::string clientSends;
        if (command.compare(0, 6, "upload") == 0 && i + 1 < lines.size()) clientSends = lines[++i] + "\n";
        runCommand(console, command, clientSends);
    }
    console->release();
    // Work a paused or stopped director held back is done now.
    restoreEngine();
    s_app->tick(2);
    // A tap is two touches; a swipe at most one per pixel of the screen's
    // longer side and two.
    const kite::Size& frame = kite::Director::getInstance()->getOpenGLView()->getFrameSize();
    FUZZ_CHECK(s_touches <= touchCommands * (3 + static_cast<int>(std::max(frame.width, frame.height))));

    // Uploads stay in the writable folder, as plain files; nothing else was
    // made beside it.
    const std::vector<std::string> made = kitefuzz::listFolder(kitefuzz::scratchFolder());
    FUZZ_CHECK(made.size() == 1 && made[0] == "docs");
    for (const std::string& name : kitefuzz::listFolder(docs())) {
        struct stat st;
        FUZZ_CHECK(::lstat((docs() + name).c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }
    kitefuzz::clearFolder(docs());
    return 0;
}
