// The debug console's commands, answered over a socket pair: the command
// list and help texts, debug forwarding, director and touch directives
// (simulated touches reach the GL view without touching rand()), the
// reports, uploads confined to the writable folder and written whole or not
// at all, and commands read from the socket itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Console.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/FileUtils.h"
#include "base/Touch.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformFolders.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"

using kite::Console;
using kite::Director;

namespace {

struct TouchRecord {
    char phase;
    int id;
    float x, y;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(dir.ok());
        dir.makeFolders("docs/");
        kite::PlatformFolders::setDocumentsPath(dir / "docs");
        kite::FileUtils::destroyInstance();
        console = new Console();
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        server = pair[0];
        client = pair[1];
        ::fcntl(client, F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        if (listener) app.director()->getEventDispatcher()->removeEventListener(listener);
        console->release();
        if (server >= 0) ::close(server);
        ::close(client);
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    // Everything the console sent so far.
    std::string reply() {
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    // Runs a command line, then one frame so that work handed to the main
    // thread is done, and returns the answer.
    std::string run(const std::string& line) {
        console->executeCommand(server, line);
        app.tick();
        return reply();
    }

    // Sends `bytes` from the client on a thread of its own (they may be more
    // than the socket holds) while `serve` runs the console on this one,
    // then returns what the console answered. The sender gives up once
    // `serve` has returned.
    std::string exchange(const std::string& bytes, const std::function<void()>& serve) {
        std::atomic<bool> served{false};
        std::thread sender([&] {
            size_t sent = 0;
            while (sent < bytes.size() && !served.load()) {
                pollfd p{client, POLLOUT, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n > 0) sent += static_cast<size_t>(n);
            }
        });
        serve();
        served = true;
        sender.join();
        return reply();
    }

    void recordTouches() {
        auto* l = kite::EventListenerTouchAllAtOnce::create();
        auto record = [this](char phase) {
            return [this, phase](const std::vector<kite::Touch*>& touches, kite::Event*) {
                for (kite::Touch* t : touches) {
                    touchesSeen.push_back({phase, t->getId(), t->getLocationInView().x, t->getLocationInView().y});
                }
            };
        };
        l->onTouchesBegan = record('b');
        l->onTouchesMoved = record('m');
        l->onTouchesEnded = record('e');
        app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
        listener = l;
    }

    kitetest::HeadlessApp app{[] {
        kitetest::HeadlessOptions o;
        o.pixelWidth = 400;
        o.pixelHeight = 300;
        o.pointScale = 1.0f;
        return o;
    }()};
    kitetest::TempDir dir;
    Console* console = nullptr;
    int server = -1;
    int client = -1;
    kite::EventListener* listener = nullptr;
    std::vector<TouchRecord> touchesSeen;
};

} // namespace

TEST_F(ConsoleTest, HelpListsEveryCommandInNameOrder) {
    const std::string text = run("help");
    const std::string heading("\nAvailable commands:\n\0", 22);
    ASSERT_EQ(text.compare(0, heading.size(), heading), 0);
    EXPECT_NE(text.find("\tconfig\t\t\tPrint the Configuration object\n"), std::string::npos);
    EXPECT_NE(text.find("\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] \n"), std::string::npos);
    EXPECT_NE(text.find("\tscenegraph\t\tPrint the scene graph\n"), std::string::npos);
    EXPECT_NE(text.find("\tversion\t\t\tprint version string \n"), std::string::npos);
    EXPECT_EQ(console->getCommands().size(), 14u);
    size_t last = 0;
    for (const auto& entry : console->getCommands()) {
        const size_t at = text.find("\t" + entry.first + "\t");
        ASSERT_NE(at, std::string::npos) << entry.first;
        EXPECT_GT(at, last) << entry.first;
        last = at;
    }
}

TEST_F(ConsoleTest, DebugMessagesAreKeptOnlyWhileForwarding) {
    console->log("before\n");
    EXPECT_TRUE(console->getPendingDebugStrings().empty());
    EXPECT_EQ(run("debugmsg ON"), "Debug message is: off\n");
    EXPECT_EQ(run("debugmsg on"), "");
    console->log("kept\n");
    EXPECT_EQ(run("debugmsg"), "Debug message is: on\n");
    EXPECT_EQ(run("debugmsg off"), "");
    console->log("after\n");
    EXPECT_EQ(console->getPendingDebugStrings(), std::vector<std::string>{"kept\n"});
}

TEST_F(ConsoleTest, DirectorDirectives) {
    const std::string help = run("director help");
    EXPECT_EQ(help.size(), 329u);
    EXPECT_EQ(help.compare(0, 31, "available director directives:\n"), 0);
    EXPECT_EQ(run("director -h"), help);

    EXPECT_EQ(run("director jump"), "");
    EXPECT_FALSE(app.director()->isPaused());
    console->executeCommand(server, "director pause");
    EXPECT_FALSE(app.director()->isPaused()); // handed to the main thread
    app.tick();
    EXPECT_TRUE(app.director()->isPaused());
    run("director resume");
    EXPECT_FALSE(app.director()->isPaused());
}

TEST_F(ConsoleTest, ReportsAndSwitches) {
    EXPECT_EQ(run("version"), "kite 3.3\n");
    EXPECT_EQ(run("fps"), "FPS is: off\n");
    EXPECT_EQ(run("fps on"), "");
    EXPECT_TRUE(app.director()->isDisplayStats());
    EXPECT_EQ(run("fps"), "FPS is: on\n");
    run("fps off");

    EXPECT_EQ(run("projection 2d"), "");
    EXPECT_EQ(run("projection"), "Current projection: 2d\n");
    EXPECT_EQ(run("projection 4d"), "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");

    EXPECT_EQ(run("fileutils bogus"), "Unsupported argument: 'bogus'. Supported arguments: 'flush' or nothing");
    const std::string files = run("fileutils");
    EXPECT_EQ(files.compare(0, 15, "\nSearch Paths:\n"), 0);
    EXPECT_NE(files.find("\nWriteble Path:\n" + (dir / "docs/") + "\n"), std::string::npos) << files;
    EXPECT_EQ(files.substr(files.size() - 2), "> ");

    const std::string window = run("resolution");
    EXPECT_EQ(window.compare(0, 37, "Window Size:\n\t400 x 300 (points)\n\t400"), 0) << window;
    EXPECT_NE(window.find("Resolution Policy: "), std::string::npos);

    const std::string config = run("config");
    EXPECT_NE(config.find("kite.version"), std::string::npos);
    EXPECT_EQ(config.substr(config.size() - 2), "> ");

    const std::string textures = run("texture");
    EXPECT_NE(textures.find("TextureCache"), std::string::npos) << textures;
    EXPECT_EQ(textures.substr(textures.size() - 2), "> ");
    EXPECT_EQ(run("texture flush"), "");
    EXPECT_EQ(run("texture all"), "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing");

    EXPECT_EQ(run("jump"), "Unknown command 'jump'. Type 'help' for the list of commands.\n");
}

TEST_F(ConsoleTest, SceneGraphWalksTheRunningScene) {
    kite::Scene* scene = app.runEmptyScene();
    ASSERT_NE(scene, nullptr);
    kite::Node* child = kite::Node::create();
    child->setTag(7);
    scene->addChild(child);
    child->addChild(kite::Node::create());
    const std::string text = run("scenegraph");
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
            out.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        out.push_back(text.substr(start));
        return out;
    }();
    ASSERT_GE(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].compare(0, 2, " <"), 0) << lines[1];
    EXPECT_EQ(lines[lines.size() - 2].compare(0, 13, "Total Nodes: "), 0);
    EXPECT_EQ(lines.back(), "> ");
    // The scene's own children follow at depth one, theirs at depth two.
    EXPECT_NE(text.find("\n-- <"), std::string::npos);
    EXPECT_NE(text.find("Tag = 7"), std::string::npos);
}

TEST_F(ConsoleTest, TouchDirectivesSimulateTouchesWithoutReseedingRand) {
    recordTouches();
    // The game seeded its generator and drew once; its next draw must be
    // the one that follows, whatever the console does in between.
    std::srand(1234);
    (void)std::rand();
    const int nextDraw = std::rand();
    std::srand(1234);
    (void)std::rand();

    EXPECT_EQ(run("touch tap 10 20"), "");
    ASSERT_EQ(touchesSeen.size(), 2u);
    EXPECT_EQ(touchesSeen[0].phase, 'b');
    EXPECT_EQ(touchesSeen[1].phase, 'e');
    EXPECT_EQ(touchesSeen[0].id, touchesSeen[1].id);
    EXPECT_FLOAT_EQ(touchesSeen[0].x, 10.0f);
    EXPECT_FLOAT_EQ(touchesSeen[0].y, 20.0f);

    touchesSeen.clear();
    EXPECT_EQ(run("touch swipe 0 0 10 0"), "");
    ASSERT_EQ(touchesSeen.size(), 11u);
    EXPECT_EQ(touchesSeen.front().phase, 'b');
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(touchesSeen[i].phase, 'm');
        EXPECT_FLOAT_EQ(touchesSeen[i].x, static_cast<float>(i));
        EXPECT_FLOAT_EQ(touchesSeen[i].y, 0.0f);
    }
    EXPECT_EQ(touchesSeen.back().phase, 'e');
    EXPECT_FLOAT_EQ(touchesSeen.back().x, 10.0f);

    // A swipe along y with a slope: the moves follow the line.
    touchesSeen.clear();
    run("touch swipe 0 0 4 8");
    ASSERT_EQ(touchesSeen.size(), 9u);
    EXPECT_FLOAT_EQ(touchesSeen[4].x, 2.0f);
    EXPECT_FLOAT_EQ(touchesSeen[4].y, 4.0f);

    EXPECT_EQ(std::rand(), nextDraw);

    const std::string invalid = "touch: invalid arguments.\n";
    for (const char* line : {"touch tap 10 20px", "touch tap 1 2 3", "touch tap 10  20", "touch swipe 1 2 3"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), invalid);
    }
    EXPECT_EQ(run("touch poke 1 2"), "");
    EXPECT_EQ(run("touch help").size(), 132u);
}

// Touches are simulated only on the screen (400 x 300 here): a coordinate
// off it or not finite is refused with the error line and nothing reaches
// the view, and a swipe moves a bounded number of steps (a swipe to
// 20000000 counted in floats would stop moving above 2^24, each step
// queueing a closure).
TEST_F(ConsoleTest, TouchesOffTheScreenOrNotFiniteAreRefused) {
    recordTouches();
    const std::string invalid = "touch: invalid arguments.\n";
    for (const char* line : {"touch tap 1e30 5", "touch tap 5 -1", "touch tap 401 5", "touch tap 5 301",
                             "touch tap nan 5", "touch tap 5 inf", "touch swipe 0 0 1e30 0",
                             "touch swipe -inf 0 5 5", "touch swipe 0 0 20000000 0"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), invalid);
    }
    EXPECT_TRUE(touchesSeen.empty());

    // The screen's corners are on it; the longest swipe across it moves one
    // step per pixel of its longer side.
    EXPECT_EQ(run("touch swipe 0 0 400 300"), "");
    ASSERT_EQ(touchesSeen.size(), 401u);
    EXPECT_FLOAT_EQ(touchesSeen[200].x, 200.0f);
    EXPECT_FLOAT_EQ(touchesSeen[200].y, 150.0f);
    EXPECT_FLOAT_EQ(touchesSeen.back().x, 400.0f);
    EXPECT_FLOAT_EQ(touchesSeen.back().y, 300.0f);
}

TEST_F(ConsoleTest, UploadsStayInsideTheWritableFolder) {
    const std::string docs = dir / "docs/";
    ASSERT_EQ(console->getWritablePath(), docs);
    // "hello, console" in base64, then a line feed.
    const std::string data = "aGVsbG8sIGNvbnNvbGU=\n";
    ASSERT_EQ(::send(client, ("notes.txt " + data).data(), 10 + data.size(), 0),
              static_cast<ssize_t>(10 + data.size()));
    console->commandUpload(server);
    EXPECT_EQ(reply(), "");
    std::string written;
    {
        FILE* f = std::fopen((docs + "notes.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[64];
        written.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    EXPECT_EQ(written, "hello, console");

    const std::string invalidName("upload: invalid file name!\n\0", 28);
    for (const char* name : {"../escape.txt ", "a/b.txt ", "..\n", "c:d "}) {
        SCOPED_TRACE(name);
        ::send(client, name, std::strlen(name), 0);
        ::send(client, "aGk=\n", 5, 0);
        console->commandUpload(server);
        EXPECT_EQ(reply(), invalidName);
        reply();
        // Drain what the refused upload left unread.
        char sink[64];
        while (::recv(server, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }
    EXPECT_FALSE(dir.exists("escape.txt"));

    // A link planted in the writable folder does not lead outside: the
    // upload replaces the link itself with a file of its own.
    ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (docs + "link.txt").c_str()), 0);
    ::send(client, "link.txt aGk=\n", 14, 0);
    console->commandUpload(server);
    EXPECT_EQ(reply(), "");
    EXPECT_FALSE(dir.exists("outside.txt"));
    struct stat st;
    ASSERT_EQ(::lstat((docs + "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(dir.read("docs/link.txt"), "hi");
}

// The body must be base64 in its strict form: anything else is refused with
// the upload's error line before a file is created, and a file of that name
// keeps what it held. A valid body, with or without the client's carriage
// return, is written.
TEST_F(ConsoleTest, AnUploadWhoseBodyIsNotBase64CreatesNothing) {
    const std::string invalidData("upload: invalid base64 data!\n\0", 30);
    dir.write("docs/kept.txt", "old contents");
    const char* invalid[] = {"!!!!", "aGk", "aGVsbG8", "a===", "aG=k", "aGk=aGk=", "aGVs bG8=", "aGk=\r\r", "===="};
    for (const char* body : invalid) {
        SCOPED_TRACE(body);
        for (const char* name : {"fresh.txt", "kept.txt"}) {
            const std::string sent = std::string(name) + " " + body + "\n";
            ASSERT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
            console->commandUpload(server);
            EXPECT_EQ(reply(), invalidData);
        }
        EXPECT_FALSE(dir.exists("docs/fresh.txt"));
        EXPECT_EQ(dir.read("docs/kept.txt"), "old contents");
    }

    const struct {
        const char* body;
        const char* written;
    } valid[] = {{"aGk=", "hi"}, {"aGVsbG8=\r", "hello"}, {"TWFu", "Man"}, {"TQ==", "M"}, {"", ""}};
    for (const auto& row : valid) {
        SCOPED_TRACE(row.body);
        const std::string sent = std::string("fresh.txt ") + row.body + "\n";
        ASSERT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
        console->commandUpload(server);
        EXPECT_EQ(reply(), "");
        EXPECT_TRUE(dir.exists("docs/fresh.txt"));
        EXPECT_EQ(dir.read("docs/fresh.txt"), row.written);
    }
}

const std::string kCannotWrite("upload: cannot write the file!\n\0", 32);
const std::string kTooLarge("upload: file too large!\n\0", 25);

// An upload that cannot be written whole (the disk fills up; here the
// file-size limit stops the writes part-way, the first one cut short) keeps
// the old file as it was, leaves no partial file beside it and says so.
// The upload runs in a child process, which alone has the limit.
TEST_F(ConsoleTest, AnUploadThatCannotBeWrittenWholeKeepsTheOldFile) {
    dir.write("docs/kept.txt", "old contents");
    // "hello, console": 14 bytes, more than the 4 the limit lets through.
    const std::string sent = "kept.txt aGVsbG8sIGNvbnNvbGU=\n";
    ASSERT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A write past the limit fails (EFBIG) instead of killing the process.
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        console->commandUpload(server);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(reply(), kCannotWrite);
    EXPECT_EQ(dir.read("docs/kept.txt"), "old contents");
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{"kept.txt"});
}

// A hard link planted under the upload's name, a second name of a file
// outside the writable folder, is replaced and never written through: the
// outside file keeps its bytes and the upload lands as a file of its own.
TEST_F(ConsoleTest, AnUploadOverAHardLinkLeavesTheLinkedFileAlone) {
    dir.write("outside.txt", "outside contents");
    ASSERT_EQ(::link((dir / "outside.txt").c_str(), (dir / "docs/linked.txt").c_str()), 0);
    ASSERT_EQ(::send(client, "linked.txt aGk=\n", 16, 0), 16);
    console->commandUpload(server);
    EXPECT_EQ(reply(), "");
    EXPECT_EQ(dir.read("outside.txt"), "outside contents");
    EXPECT_EQ(dir.read("docs/linked.txt"), "hi");
    struct stat outside, uploaded;
    ASSERT_EQ(::stat((dir / "outside.txt").c_str(), &outside), 0);
    ASSERT_EQ(::stat((dir / "docs/linked.txt").c_str(), &uploaded), 0);
    EXPECT_NE(outside.st_ino, uploaded.st_ino);
    EXPECT_EQ(outside.st_nlink, 1u);
}

// A FIFO under the upload's name is replaced by the uploaded file, never
// opened: opening it for writing would wait for a reader that never comes.
// The test holds the FIFO's reading end open from the start, so an upload
// that opens it for writing does not wait, however slowly it runs: its
// bytes land in the pipe and the FIFO stays, and both are seen.
TEST_F(ConsoleTest, AnUploadOverAFifoReplacesItWithoutWaitingForAReader) {
    const std::string fifo = dir / "docs/pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct Reader {
        int fd;
        ~Reader() {
            if (fd >= 0) ::close(fd);
        }
    } reader{::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_GE(reader.fd, 0) << std::strerror(errno);
    ASSERT_EQ(::send(client, "pipe.txt aGk=\n", 14, 0), 14);
    console->commandUpload(server);
    EXPECT_EQ(reply(), "");
    char piped[8];
    EXPECT_LE(::read(reader.fd, piped, sizeof piped), 0) << "the upload wrote into the FIFO";
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(dir.read("docs/pipe.txt"), "hi");
}

// The body is held only up to Console::kMaxUploadBytes decoded: past that,
// the rest of its line is read without being kept, the upload is refused
// with its error line, no file is made or changed, and the next command on
// the connection is read as a command. A body of exactly the bound is
// written.
TEST_F(ConsoleTest, AnUploadPastTheSizeBoundIsRefused) {
    const size_t most = Console::kMaxUploadBytes;
    // The base64 text of `bytes` zero bytes.
    const auto zeros = [](size_t bytes) {
        std::string text(bytes / 3 * 4, 'A');
        if (bytes % 3 == 1) text += "AA==";
        if (bytes % 3 == 2) text += "AAA=";
        return text;
    };
    dir.write("docs/kept.txt", "old contents");
    const struct {
        const char* name;
        std::string body;
        std::string answer;
    } rows[] = {
        {"kept.txt", zeros(most + 1), kTooLarge},    // as long as the bound's text, one byte more decoded
        {"fresh.txt", zeros(most + 1), kTooLarge},
        {"kept.txt", std::string(2 * most, 'A'), kTooLarge}, // far past the bound's text
        {"fresh.txt", std::string(2 * most, '!') + "\r", kTooLarge},
        {"fresh.txt", zeros(most) + "\r", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(row.body.size()) + " bytes of text");
        const std::string sent = std::string(row.name) + " " + row.body + "\nversion\n";
        const std::string answer = exchange(sent, [&] {
            console->commandUpload(server);
            console->serveCommand(server);
        });
        EXPECT_EQ(answer, row.answer + "kite 3.3\n");
        // Compared whole, not printed: a wrong file would be megabytes.
        const std::string kept = dir.read("docs/kept.txt");
        EXPECT_TRUE(kept == "old contents") << "kept.txt now holds " << kept.size() << " bytes";
        if (!row.answer.empty()) {
            EXPECT_FALSE(dir.exists("docs/fresh.txt"));
        } else {
            const std::string fresh = dir.read("docs/fresh.txt");
            EXPECT_TRUE(fresh == std::string(most, '\0')) << "fresh.txt holds " << fresh.size() << " bytes";
        }
    }
}

// An upload's new file has a short name of its own, so a name as long as
// the folder allows (255 bytes) is written. That name tells the uploading
// process: what an upload killed part-way left is removed by the next
// upload once its process is gone, and so is what an earlier process of
// this one's id left (a container's process 1 after a restart), while the
// files of other running processes are left alone; a name still taken moves
// the upload on to the next free one, and no upload may take such a name.
TEST_F(ConsoleTest, UploadsTakeAnyNameTheFolderAllowsAndClearWhatKilledUploadsLeft) {
    const auto upload = [&](const std::string& name) {
        const std::string sent = name + " aGk=\n";
        EXPECT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
        console->commandUpload(server);
        return reply();
    };
    const std::string longest(255, 'n');
    EXPECT_EQ(upload(longest), "");
    EXPECT_EQ(dir.read("docs/" + longest), "hi");
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{longest});
    // One byte more is no name the folder allows: refused, nothing left.
    EXPECT_EQ(upload(std::string(256, 'n')), kCannotWrite);
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{longest});
    ASSERT_EQ(::unlink((dir / ("docs/" + longest)).c_str()), 0);

    // A process that has ended: its id names no process now.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // And one that runs while the upload does, until the test ends.
    struct Running {
        pid_t pid = ::fork();
        ~Running() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } process;
    const pid_t running = process.pid;
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto named = [](pid_t pid, int n) { return ".upload.tmp-" + std::to_string(pid) + "-" + std::to_string(n); };
    const std::string dead = named(ended, 0);
    const std::string alive = named(running, 3);
    // What an earlier process of this id left, under the names this one's
    // next uploads would take.
    std::vector<std::string> earlier;
    for (int n = 0; n < 64; ++n) earlier.push_back(named(::getpid(), n));
    for (const std::string& name : {dead, alive}) dir.write("docs/" + name, "half an upload");
    for (const std::string& name : earlier) dir.write("docs/" + name, "half an upload");
    EXPECT_EQ(upload("next.txt"), "");
    EXPECT_EQ(dir.read("docs/next.txt"), "hi");
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{alive, "next.txt"}));

    // Names that cannot be cleared (folders took them) are passed over.
    for (int n = 0; n < 512; ++n) dir.makeFolders("docs/" + named(::getpid(), n) + "/");
    EXPECT_EQ(upload("after.txt"), "");
    EXPECT_EQ(dir.read("docs/after.txt"), "hi");

    const std::string invalidName("upload: invalid file name!\n\0", 28);
    EXPECT_EQ(upload(".upload.tmp-1-0"), invalidName);
    EXPECT_EQ(dir.read("docs/" + alive), "half an upload");
}

namespace {

// Holds the first write of writeFileAtomicallyAs that reaches the test hook
// (its temporary file made, not yet filled or renamed) until released;
// later writes pass straight through. The test waits for that write or for
// the end of the upload that should have made it, so an upload that never
// writes fails as soon as it returns. Every wait is bounded by kLongest, so
// that a writer that hangs, or an upload that waits for the held one (the
// test then never gets to release it), fails instead of hanging the test;
// the bound is far above the milliseconds those steps take, so that a busy
// machine, which can leave the test without a core for seconds, never
// reaches it. A hold that gives way by itself is told apart.
class HeldWrite {
public:
    HeldWrite() {
        instance = this;
        kite::setTemporaryFileHookForTests(&reached);
    }
    ~HeldWrite() {
        release();
        kite::setTemporaryFileHookForTests(nullptr);
        instance = nullptr;
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    // The held write's temporary file, or "" when the writer ended (or
    // hung) without one.
    std::string waitForWrite() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, kLongest, [this] { return !_temporaryPath.empty() || _writerEnded; });
        return _temporaryPath;
    }
    // Called by the writer's thread once its upload has returned.
    void writerEnded() {
        std::lock_guard<std::mutex> lock(_mutex);
        _writerEnded = true;
        _changed.notify_all();
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    // True when the held write went on before release() was called.
    bool gaveWay() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _gaveWay;
    }

private:
    static constexpr std::chrono::seconds kLongest{120};

    static void reached(const std::string& temporaryPath) {
        HeldWrite* self = instance;
        std::unique_lock<std::mutex> lock(self->_mutex);
        if (!self->_temporaryPath.empty()) return;
        self->_temporaryPath = temporaryPath;
        self->_changed.notify_all();
        if (!self->_changed.wait_for(lock, kLongest, [self] { return self->_released; })) self->_gaveWay = true;
    }

    static HeldWrite* instance;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _temporaryPath;
    bool _writerEnded = false;
    bool _released = false;
    bool _gaveWay = false;
};

HeldWrite* HeldWrite::instance = nullptr;

} // namespace

// Two uploads at once in one process: while the first is held between
// making its temporary file and renaming it, the second clears what stopped
// writers left, which takes files of this process's own id too (an earlier
// process's), but never the one the first upload still writes through; both
// land whole. The first runs on a thread and a connection of its own.
TEST_F(ConsoleTest, AnUploadLeavesTheTemporaryFileOfAnotherStillUnderWay) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const struct Connection {
        int server, client;
        ~Connection() {
            ::close(server);
            ::close(client);
        }
    } first{pair[0], pair[1]};
    ::fcntl(first.client, F_SETFL, O_NONBLOCK);
    const std::string firstLine = "first.txt Zmlyc3Q=\n"; // "first"
    ASSERT_EQ(::send(first.client, firstLine.data(), firstLine.size(), 0), static_cast<ssize_t>(firstLine.size()));

    HeldWrite held;
    std::thread firstUpload([&] {
        console->commandUpload(first.server);
        held.writerEnded();
    });
    const std::string firstTemporary = held.waitForWrite();
    EXPECT_NE(firstTemporary, "") << "the first upload never reached its temporary file";
    if (!firstTemporary.empty()) {
        struct stat st;
        EXPECT_EQ(::lstat(firstTemporary.c_str(), &st), 0) << firstTemporary << " is not there to hold";
        // Made after the first upload cleared the folder, so that only the
        // second one can take it away.
        const std::string earlier = ".upload.tmp-" + std::to_string(::getpid()) + "-999999";
        dir.write("docs/" + earlier, "half an upload");
        const std::string secondLine = "second.txt c2Vjb25k\n"; // "second"
        EXPECT_EQ(::send(client, secondLine.data(), secondLine.size(), 0), static_cast<ssize_t>(secondLine.size()));
        console->commandUpload(server);
        EXPECT_FALSE(held.gaveWay()) << "the held upload went on by itself: the second one waited for it";
        EXPECT_EQ(reply(), "");
        EXPECT_EQ(dir.read("docs/second.txt"), "second");
        EXPECT_EQ(::lstat(firstTemporary.c_str(), &st), 0)
            << "the second upload removed " << firstTemporary << ", which the first still writes through";
        EXPECT_FALSE(dir.exists("docs/" + earlier)) << "what an earlier process of this id left stays";
    }
    held.release();
    firstUpload.join();

    char answer[64];
    const ssize_t n = ::recv(first.client, answer, sizeof answer, 0);
    EXPECT_EQ(n < 0 ? std::string() : std::string(answer, static_cast<size_t>(n)), "");
    EXPECT_EQ(dir.read("docs/first.txt"), "first");
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"first.txt", "second.txt"}));
}

TEST_F(ConsoleTest, CommandsAreReadFromTheSocket) {
    const std::string script = "version\nupload read.txt aGk=\nfps\nexit\n";
    ASSERT_EQ(::send(client, script.data(), script.size(), 0), static_cast<ssize_t>(script.size()));
    EXPECT_TRUE(console->serveCommand(server));
    EXPECT_EQ(reply(), "kite 3.3\n");
    EXPECT_TRUE(console->serveCommand(server));
    EXPECT_TRUE(dir.exists("docs/read.txt"));
    EXPECT_TRUE(console->serveCommand(server));
    EXPECT_EQ(reply(), "FPS is: off\n");
    // exit closes the console's end: the client sees the end of the stream.
    EXPECT_FALSE(console->serveCommand(server));
    server = -1;
    char c;
    EXPECT_EQ(::recv(client, &c, 1, 0), 0);
}
