#include "base/Console.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/GLView.h"
#include "renderer/Configuration.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Replies longer than this are cut.
constexpr size_t kReplyBufferSize = 16386;
constexpr size_t kMaxUploadName = 511;
// Uploads are written through "<stem>.tmp-<pid>-<n>" in the writable folder.
constexpr const char* kUploadStem = ".upload";
// A command line longer than this is cut; the rest of it is skipped.
constexpr size_t kMaxCommandLine = 16384;

const char kDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";

const char kTouchHelp[] =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

// Sends bytes, ignoring the result; a closed peer raises no signal.
void sendBytes(int fd, const void* bytes, size_t length) {
    if (length == 0) return;
    (void)::send(fd, bytes, length, MSG_NOSIGNAL);
}

void sendText(int fd, const char* text) {
    sendBytes(fd, text, std::strlen(text));
}

void sendFormat(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sendFormat(int fd, const char* format, ...) {
    char buffer[kReplyBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written <= 0) return;
    const size_t length = std::min(static_cast<size_t>(written), sizeof(buffer) - 1);
    sendBytes(fd, buffer, length);
}

void sendPrompt(int fd) {
    sendBytes(fd, "> ", 2);
}

// Reads one byte, retrying a read that a signal interrupted. False at the
// end of the stream or on an error.
bool readByte(int fd, char& c, bool& interrupted) {
    for (;;) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) {
            interrupted = true;
            continue;
        }
        return false;
    }
}

// Reads the rest of a line from the socket: up to a line feed (consumed,
// not kept) or the end of the stream. At most `most` bytes are appended to
// `out`; false when the line was longer, its rest then read and dropped so
// that the next command starts where it should. Whatever is waiting is
// peeked at and taken in pieces up to the line feed, never past it.
bool readRestOfLine(int fd, std::string& out, size_t most) {
    bool whole = true;
    char piece[16384];
    for (;;) {
        ssize_t waiting = ::recv(fd, piece, sizeof piece, MSG_PEEK);
        if (waiting < 0 && errno == EINTR) continue;
        if (waiting <= 0) return whole;
        const void* lineFeed = std::memchr(piece, '\n', static_cast<size_t>(waiting));
        const size_t wanted =
            lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - piece) + 1 : static_cast<size_t>(waiting);
        ssize_t taken = ::recv(fd, piece, wanted, 0);
        while (taken < 0 && errno == EINTR) taken = ::recv(fd, piece, wanted, 0);
        if (taken <= 0) return whole;
        const bool ended = lineFeed && static_cast<size_t>(taken) == wanted;
        const size_t length = static_cast<size_t>(taken) - (ended ? 1 : 0);
        if (out.size() + length <= most) {
            out.append(piece, length);
        } else {
            whole = false;
        }
        if (ended) return whole;
    }
}

// A whole word that reads as a float from a stream that does not skip
// leading blanks.
bool isFloat(const std::string& word) {
    std::istringstream in(word);
    float value = 0.0f;
    in >> std::noskipws >> value;
    return !in.fail() && in.eof();
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ' ')) words.push_back(word);
    return words;
}

void dispatchTouch(int phase, intptr_t id, float x, float y) {
    if (!Director::hasInstance()) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    const intptr_t ids[1] = {id};
    const float xs[1] = {x};
    const float ys[1] = {y};
    switch (phase) {
    case 0: view->handleTouchesBegin(1, ids, xs, ys); break;
    case 1: view->handleTouchesMove(1, ids, xs, ys); break;
    default: view->handleTouchesEnd(1, ids, xs, ys); break;
    }
}

// True when every (x, y) pair lies on the GL view's frame (0 to its width
// and height, the coordinates touches arrive in); false for a value that is
// not finite, or without a view to touch.
bool onScreen(const std::vector<float>& xy) {
    if (!Director::hasInstance()) return false;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return false;
    const Size& frame = view->getFrameSize();
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const float x = xy[i];
        const float y = xy[i + 1];
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f || x > frame.width || y > frame.height) {
            return false;
        }
    }
    return true;
}

void printSceneGraph(int fd, int level, Node* node, int& count) {
    for (int i = 0; i < level; ++i) sendBytes(fd, "-", 1);
    sendFormat(fd, " %s\n", node->getDescription().c_str());
    ++count;
    for (Node* child : node->getChildren()) {
        printSceneGraph(fd, level + 1, child, count);
    }
}

} // namespace

Console::Console() : _touchIds(std::random_device{}()) {
    using namespace std::placeholders;
    addCommand("config", "Print the Configuration object", std::bind(&Console::commandConfig, this, _1, _2));
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               std::bind(&Console::commandDebugMsg, this, _1, _2));
    addCommand("exit", "Close connection to the console", std::bind(&Console::commandExit, this, _1, _2));
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               std::bind(&Console::commandFileUtils, this, _1, _2));
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", std::bind(&Console::commandFps, this, _1, _2));
    addCommand("help", "Print this message", std::bind(&Console::commandHelp, this, _1, _2));
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               std::bind(&Console::commandProjection, this, _1, _2));
    addCommand("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
               std::bind(&Console::commandResolution, this, _1, _2));
    addCommand("scenegraph", "Print the scene graph", std::bind(&Console::commandSceneGraph, this, _1, _2));
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               std::bind(&Console::commandTextures, this, _1, _2));
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               std::bind(&Console::commandDirector, this, _1, _2));
    addCommand("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
               std::bind(&Console::commandTouch, this, _1, _2));
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string&) { commandUpload(fd); });
    addCommand("version", "print version string ", std::bind(&Console::commandVersion, this, _1, _2));

    if (FileUtils* files = FileUtils::getInstance()) {
        _writablePath = files->getWritablePath();
    }
}

Console::~Console() {
    // No worker thread was ever started: nothing to wait for.
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.clear();
}

void Console::addCommand(const std::string& name, const std::string& help,
                         std::function<void(int, const std::string&)> callback) {
    _commands[name] = Command{name, help, std::move(callback)};
}

void Console::onMainThread(std::function<void()> work) {
    if (!Director::hasInstance()) return;
    if (Scheduler* scheduler = Director::getInstance()->getScheduler()) {
        scheduler->performFunctionInKiteThread(std::move(work));
    }
}

// ---------------------------------------------------------------------------
// Log lines

void Console::log(const std::string& line) {
    if (!_sendDebugStrings.load()) return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    try {
        _debugStrings.push_back(line);
    } catch (const std::bad_alloc&) {
        // Out of memory: the line is dropped (logging it would come back here).
    }
}

std::vector<std::string> Console::getPendingDebugStrings() const {
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    return _debugStrings;
}

// ---------------------------------------------------------------------------
// Reading and running commands

bool Console::executeCommand(int fd, const std::string& line) {
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string args = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (name.empty()) return false;
    const auto it = _commands.find(name);
    if (it == _commands.end()) {
        sendFormat(fd, "Unknown command '%s'. Type 'help' for the list of commands.\n", name.c_str());
        return false;
    }
    it->second.callback(fd, args);
    return true;
}

bool Console::serveCommand(int fd) {
    std::string word;
    char c = 0;
    bool interrupted = false;
    bool more = false;
    while (readByte(fd, c, interrupted)) {
        if (c == ' ' || c == '\n') {
            more = true;
            break;
        }
        if (word.size() < kMaxCommandLine) word.push_back(c);
    }
    if (!more && word.empty()) return false;
    if (!word.empty() && word.back() == '\r') word.pop_back();

    if (c == ' ' && word == "upload") {
        commandUpload(fd);
        return true;
    }
    std::string line = word;
    if (c == ' ') {
        line.push_back(' ');
        while (readByte(fd, c, interrupted) && c != '\n') {
            if (line.size() < kMaxCommandLine) line.push_back(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    if (word.empty()) return more;
    const bool exiting = word == "exit";
    executeCommand(fd, line);
    return !exiting;
}

// ---------------------------------------------------------------------------
// Commands

void Console::commandConfig(int fd, const std::string&) {
    onMainThread([fd]() {
        if (Configuration* config = Configuration::getInstance()) {
            sendFormat(fd, "%s", config->getInfo().c_str());
        }
        sendPrompt(fd);
    });
}

void Console::commandDebugMsg(int fd, const std::string& args) {
    if (args == "on") {
        _sendDebugStrings.store(true);
    } else if (args == "off") {
        _sendDebugStrings.store(false);
    } else {
        sendFormat(fd, "Debug message is: %s\n", _sendDebugStrings.load() ? "on" : "off");
    }
}

void Console::commandDirector(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendBytes(fd, kDirectorHelp, sizeof(kDirectorHelp) - 1);
    } else if (args == "pause") {
        onMainThread([]() { Director::getInstance()->pause(); });
    } else if (args == "resume") {
        if (Director::hasInstance()) Director::getInstance()->resume();
    } else if (args == "stop") {
        onMainThread([]() { Director::getInstance()->stopAnimation(); });
    } else if (args == "start") {
        if (Director::hasInstance()) Director::getInstance()->startAnimation();
    } else if (args == "end") {
        if (Director::hasInstance()) Director::getInstance()->end();
    }
}

void Console::commandExit(int fd, const std::string&) {
    _fds.erase(std::remove(_fds.begin(), _fds.end(), fd), _fds.end());
    ::close(fd);
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
    } else if (args.empty()) {
        onMainThread([fd]() {
            FileUtils* files = FileUtils::getInstance();
            if (files) {
                sendText(fd, "\nSearch Paths:\n");
                for (const std::string& path : files->getSearchPaths()) sendFormat(fd, "%s\n", path.c_str());
                sendText(fd, "\nResolution Order:\n");
                for (const std::string& order : files->getSearchResolutionsOrder()) {
                    sendFormat(fd, "%s\n", order.c_str());
                }
                sendText(fd, "\nWriteble Path:\n");
                sendFormat(fd, "%s\n", files->getWritablePath().c_str());
                sendText(fd, "\nFull Path Cache:\n");
                for (const auto& entry : files->getFullPathCache()) {
                    sendFormat(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
                }
            }
            sendPrompt(fd);
        });
    } else {
        sendFormat(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandFps(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        onMainThread([on]() { Director::getInstance()->setDisplayStats(on); });
    } else {
        const bool on = Director::hasInstance() && Director::getInstance()->isDisplayStats();
        sendFormat(fd, "FPS is: %s\n", on ? "on" : "off");
    }
}

void Console::commandHelp(int fd, const std::string&) {
    // The heading goes out with its terminating zero.
    static const char kHeading[] = "\nAvailable commands:\n";
    sendBytes(fd, kHeading, sizeof(kHeading));
    for (const auto& entry : _commands) {
        const Command& command = entry.second;
        sendFormat(fd, "\t%s", command.name.c_str());
        const int tabs = 3 - static_cast<int>(command.name.size() / 8);
        for (int i = 0; i < tabs; ++i) sendBytes(fd, "\t", 1);
        sendFormat(fd, "%s\n", command.help.c_str());
    }
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args.empty()) {
        const char* name = "unknown";
        if (Director::hasInstance()) {
            switch (Director::getInstance()->getProjection()) {
            case Director::Projection::_2D: name = "2d"; break;
            case Director::Projection::_3D: name = "3d"; break;
            case Director::Projection::CUSTOM: name = "custom"; break;
            default: break;
            }
        }
        sendFormat(fd, "Current projection: %s\n", name);
    } else if (args == "2d") {
        onMainThread([]() { Director::getInstance()->setProjection(Director::Projection::_2D); });
    } else if (args == "3d") {
        onMainThread([]() { Director::getInstance()->setProjection(Director::Projection::_3D); });
    } else {
        sendFormat(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    if (args.empty()) {
        if (!Director::hasInstance()) return;
        Director* director = Director::getInstance();
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        GLView* view = director->getOpenGLView();
        const Size design = view ? view->getDesignResolutionSize() : Size();
        const int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
        const Rect visible = view ? view->getVisibleRect() : Rect();
        sendFormat(fd,
                   "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                   "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                   static_cast<int>(points.width), static_cast<int>(points.height),
                   static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                   static_cast<int>(design.width), static_cast<int>(design.height), policy,
                   static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                   static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
        return;
    }
    std::istringstream in(args);
    int width = 0;
    int height = 0;
    int policy = 0;
    in >> width >> height >> policy;
    if (in.fail() || policy < 0 || policy > static_cast<int>(ResolutionPolicy::UNKNOWN)) {
        sendFormat(fd, "Unsupported argument: '%s'. Supported arguments: 'width height resolution_policy' or nothing\n",
                   args.c_str());
        return;
    }
    onMainThread([width, height, policy]() {
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandSceneGraph(int fd, const std::string&) {
    onMainThread([fd]() {
        sendBytes(fd, "\n", 1);
        int count = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            printSceneGraph(fd, 0, scene, count);
        }
        sendFormat(fd, "Total Nodes: %d\n", count);
        sendPrompt(fd);
    });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        onMainThread([]() {
            if (TextureCache* cache = Director::getInstance()->getTextureCache()) cache->removeUnusedTextures();
        });
    } else if (args.empty()) {
        onMainThread([fd]() {
            if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
                sendFormat(fd, "%s", cache->getCachedTextureInfo().c_str());
            }
            sendPrompt(fd);
        });
    } else {
        sendFormat(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendBytes(fd, kTouchHelp, sizeof(kTouchHelp) - 1);
        return;
    }
    const std::vector<std::string> words = splitAtBlanks(args);
    if (words.empty() || (words[0] != "tap" && words[0] != "swipe")) return;
    const size_t wanted = words[0] == "tap" ? 3 : 5;
    bool valid = words.size() == wanted;
    for (size_t i = 1; valid && i < words.size(); ++i) valid = isFloat(words[i]);
    if (!valid) {
        static const char kInvalid[] = "touch: invalid arguments.\n";
        sendBytes(fd, kInvalid, sizeof(kInvalid) - 1);
        return;
    }
    std::vector<float> v;
    for (size_t i = 1; i < words.size(); ++i) v.push_back(static_cast<float>(utils::atof(words[i].c_str())));
    // Only points on the screen can be touched: anything else (a huge or
    // non-finite number, or no screen at all) is refused, which also bounds
    // a swipe's steps by the screen's size.
    if (!onScreen(v)) {
        static const char kInvalid[] = "touch: invalid arguments.\n";
        sendBytes(fd, kInvalid, sizeof(kInvalid) - 1);
        return;
    }
    _touchId = static_cast<intptr_t>(_touchIds());
    const intptr_t id = _touchId;

    if (words[0] == "tap") {
        const float x = v[0];
        const float y = v[1];
        onMainThread([id, x, y]() {
            dispatchTouch(0, id, x, y);
            dispatchTouch(2, id, x, y);
        });
        return;
    }

    const float x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
    onMainThread([id, x1, y1]() { dispatchTouch(0, id, x1, y1); });
    // One move per unit of the longer axis while more than one unit is left
    // (so ceil(extent - 1) moves); the shorter axis follows the straight
    // line between the two points. Each move is computed from its integer
    // index, never by adding to a float, so every step moves.
    const double dx = std::fabs(double(x1) - x2);
    const double dy = std::fabs(double(y1) - y2);
    const bool alongX = dx > dy;
    const double extent = alongX ? dx : dy;
    const int64_t moves = extent > 1.0 ? static_cast<int64_t>(std::ceil(extent - 1.0)) : 0;
    for (int64_t k = 1; k <= moves; ++k) {
        float mx = 0.0f;
        float my = 0.0f;
        if (alongX) {
            const double x = x1 + (x1 < x2 ? 1.0 : -1.0) * double(k);
            mx = static_cast<float>(x);
            my = static_cast<float>(y1 + (double(y2) - y1) * (x - x1) / (double(x2) - x1));
        } else {
            const double y = y1 + (y1 < y2 ? 1.0 : -1.0) * double(k);
            my = static_cast<float>(y);
            mx = static_cast<float>(x1 + (double(x2) - x1) * (y - y1) / (double(y2) - y1));
        }
        onMainThread([id, mx, my]() { dispatchTouch(1, id, mx, my); });
    }
    onMainThread([id, x2, y2]() { dispatchTouch(2, id, x2, y2); });
}

void Console::commandUpload(int fd) {
    // The name: up to a blank, at most 511 bytes, none of the characters
    // that could leave the writable folder or confuse a file system.
    static const char kInvalidName[] = "upload: invalid file name!\n";
    static const char kForbidden[] = ":/\\?%*<>\"|\r\n\t";
    std::string name;
    char c = 0;
    bool interrupted = false;
    size_t reads = 0;
    while (reads < kMaxUploadName) {
        interrupted = false;
        if (!readByte(fd, c, interrupted)) break;
        ++reads;
        if (c == ' ') break;
        if (c == '\0' || std::strchr(kForbidden, c)) {
            sendBytes(fd, kInvalidName, sizeof(kInvalidName));
            return;
        }
        name.push_back(c);
    }
    // A name of the uploads' own temporary files would be taken for one of
    // them and removed once its process were gone.
    if (name.empty() || name == "." || name == ".." || isTemporaryNameOf(name, kUploadStem)) {
        sendBytes(fd, kInvalidName, sizeof(kInvalidName));
        return;
    }

    static const char kCannotCreate[] = "can't create file!\n";
    if (_writablePath.empty() || _writablePath[0] != '/') {
        sendBytes(fd, kCannotCreate, sizeof(kCannotCreate));
        return;
    }
    // The body, up to a line feed (a carriage return before it ends the
    // client's line too) or the end of the stream, is read whole before
    // anything is created: text that is not base64, or more than the bound
    // decodes to, is refused and leaves no file behind. Past the bound's
    // text (and a carriage return) nothing more is kept.
    static const char kInvalidData[] = "upload: invalid base64 data!\n";
    static const char kTooLarge[] = "upload: file too large!\n";
    constexpr size_t kMostText = (kMaxUploadBytes + 2) / 3 * 4;
    static_assert(kMostText <= UINT_MAX, "the decoder takes the text's length as unsigned int");
    std::string body;
    const bool whole = readRestOfLine(fd, body, kMostText + 1);
    if (!body.empty() && body.back() == '\r') body.pop_back();
    if (!whole || body.size() > kMostText) {
        sendBytes(fd, kTooLarge, sizeof(kTooLarge));
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(body.data());
    if (!base64IsStrict(text, body.size())) {
        sendBytes(fd, kInvalidData, sizeof(kInvalidData));
        return;
    }
    unsigned char* decoded = nullptr;
    const int length = base64DecodeAlloc(text, static_cast<unsigned int>(body.size()), &decoded);
    if (!body.empty() && !decoded) {
        // Strict text always decodes: only memory can have run out (logged).
        sendBytes(fd, kCannotCreate, sizeof(kCannotCreate));
        return;
    }
    if (static_cast<size_t>(length) > kMaxUploadBytes) {
        std::free(decoded);
        sendBytes(fd, kTooLarge, sizeof(kTooLarge));
        return;
    }

    std::string path = _writablePath;
    if (path.back() != '/') path.push_back('/');
    path += name;
    // Written whole to a new file beside the target and renamed over it:
    // whatever had the name (a file, a link, a FIFO) is replaced, never
    // written through, and on any failure (a full disk) the new file is
    // removed and the old one stays as it was.
    // The new file's name is short and tells its process, so that it fits
    // beside a name as long as the folder allows, and what an upload killed
    // part-way left is cleared by the next one.
    static const char kCannotWrite[] = "upload: cannot write the file!\n";
    removeTemporaryFilesOfStoppedWriters(_writablePath, kUploadStem);
    const bool written = writeFileAtomicallyAs(path, kUploadStem, decoded, static_cast<size_t>(length));
    std::free(decoded);
    if (!written) sendBytes(fd, kCannotWrite, sizeof(kCannotWrite));
}

void Console::commandVersion(int fd, const std::string&) {
    sendFormat(fd, "%s\n", engineVersion());
}

} // namespace kite
