#include "support/XvfbServer.h"

#include "platform/device/Surface.h"  // the off-screen surface that keeps the driver loaded

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    // Generous: a loaded machine may take a while to bring the server up.
    while (poll(&waiting, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        _error = "Xvfb did not report a display";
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
