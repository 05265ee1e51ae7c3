#include "support/XvfbServer.h"

#include "platform/device/Surface.h"  // the off-screen surface that keeps the driver loaded

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace kitetest {

bool XvfbServer::available() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

XvfbServer::XvfbServer() {
    const char* previous = std::getenv("DISPLAY");
    _hadDisplay = previous != nullptr;
    if (previous) {
        _previousDisplay = previous;
    }

    int fds[2];
    if (pipe(fds) != 0) {
        _error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // The read end must not leak into the server; the write end is its
    // -displayfd, where it prints the display number once it accepts clients.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "640x480x24",
                          "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keep the server's chatter out of the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        _error = std::string("cannot start Xvfb: ") + std::strerror(rc);
        return;
    }
    _pid = pid;

    // The server reports its display, or ends and so closes the pipe: either
    // ends the wait, however long a busy machine takes to bring it up (a
    // quarter of a second of work). The bound only ends a wait on a server
    // that hangs.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool reported = false;
    bool ended = false;
    while (!reported && !ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd waiting{fds[0], POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            continue; // interrupted, or the time is up (seen above)
        }
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ended = got != 1;
        reported = !ended && c == '\n';
        if (!ended && !reported) {
            number += c;
        }
    }
    close(fds[0]);
    if (!reported || number.empty()) {
        _error = ended ? "Xvfb ended without reporting a display" : "Xvfb did not report a display in 5 minutes";
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        return;
    }
    _display = ":" + number;
    setenv("DISPLAY", _display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (_hadDisplay) {
        setenv("DISPLAY", _previousDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
}

WindowDisplay::WindowDisplay() {
    kite::device::SurfaceConfig config;
    config.pixelWidth = 1;
    config.pixelHeight = 1;
    config.pointScale = 1.0f;
    // The off-screen EGL display stays open until the test program ends it
    // (TestMain), and the driver it loads stays loaded after that.
    kite::device::createOffscreenSurface(config);

    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        _ready = true;
        return;
    }
    if (!XvfbServer::available()) {
        _skip = true;
        _message = "no display and no Xvfb: a window cannot be tried here";
        return;
    }
    _server.reset(new XvfbServer());
    _ready = _server->running();
    if (!_ready) _message = _server->error();
}

WindowDisplay::~WindowDisplay() = default;

} // namespace kitetest
