/*
 * Turns script text into InputEvents one line at a time, using parseLine for each line and
 * readNumber and readFinite for its fields. loadTouchScript reads a whole file and passes it to
 * parseTouchScript. scheduleTouchScript shifts the parsed, script-relative times by a start time
 * and pushes each event into an EventQueue.
 */
#include "platform/device/TouchScript.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "base/Log.h"
#include "platform/device/EventQueue.h"

namespace kite {
namespace device {

namespace {

// Reads one whitespace-separated token as a number; the token must be whole.
template <typename T>
bool readNumber(std::istringstream& in, T& out) {
    // The token is read whole first and parsed on its own, so "12abc" fails: 12 is read, but the
    // next character is 'a', not end of stream.
    std::string token;
    if (!(in >> token)) {
        return false;
    }
    std::istringstream number(token);
    number >> out;
    return !number.fail() && number.peek() == std::char_traits<char>::eof();
}

// Adds a check that the value is finite, so a time, position or sample can never be infinite or
// NaN.
bool readFinite(std::istringstream& in, double& out) {
    return readNumber(in, out) && std::isfinite(out);
}

bool parseLine(const std::string& line, InputEvent& event, bool& isEvent) {
    // Everything from the first '#' is dropped, so "0.5 began 1 2 3 # tap" parses; with no '#',
    // find gives npos and the whole line is kept.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string kind;
    double time = 0.0;
    std::string first;
    if (!(in >> first)) {
        isEvent = false; // blank or comment only
        return true;
    }
    isEvent = true;
    // The time goes through its own stream so the whole-token rule applies: "1.5s began ..." is
    // rejected, not read as 1.5.
    std::istringstream timeToken(first);
    if (!readFinite(timeToken, time) || time < 0.0 || !(in >> kind)) {
        return false;
    }
    event = InputEvent();
    event.timestamp = time;
    if (kind == "began" || kind == "moved" || kind == "ended" || kind == "cancelled") {
        event.kind = InputEvent::Kind::Touches;
        event.phase = kind == "began"   ? TouchPhase::Began
                      : kind == "moved" ? TouchPhase::Moved
                      : kind == "ended" ? TouchPhase::Ended
                                        : TouchPhase::Cancelled;
        long long id = 0;
        double x = 0.0, y = 0.0;
        if (!readNumber(in, id) || !readFinite(in, x) || !readFinite(in, y)) {
            return false;
        }
        // The values must fit in a float before the cast, so 1e300 is rejected instead of becoming
        // infinity.
        if (std::fabs(x) > std::numeric_limits<float>::max() || std::fabs(y) > std::numeric_limits<float>::max()) {
            return false;
        }
        event.touches.push_back(
            TouchPoint{static_cast<intptr_t>(id), static_cast<float>(x), static_cast<float>(y)});
    } else if (kind == "keydown" || kind == "keyup") {
        event.kind = kind == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        if (!readNumber(in, event.key)) {
            return false;
        }
    } else if (kind == "accel") {
        event.kind = InputEvent::Kind::Acceleration;
        for (double& value : event.acceleration) {
            if (!readFinite(in, value)) {
                return false;
            }
        }
    } else if (kind == "controlleradded" || kind == "controllerremoved") {
        event.kind = kind == "controlleradded" ? InputEvent::Kind::ControllerAdded
                                               : InputEvent::Kind::ControllerRemoved;
        if (!readNumber(in, event.controller)) {
            return false;
        }
        if (event.kind == InputEvent::Kind::ControllerAdded) {
            // The rest of the line, if any, is the controller's name.
            std::getline(in >> std::ws, event.text);
            while (!event.text.empty() && std::isspace(static_cast<unsigned char>(event.text.back()))) {
                event.text.pop_back();
            }
        }
    } else if (kind == "quit") {
        event.kind = InputEvent::Kind::Quit;
    } else if (kind == "background") {
        event.kind = InputEvent::Kind::EnterBackground;
    } else if (kind == "foreground") {
        event.kind = InputEvent::Kind::EnterForeground;
    } else {
        return false;
    }
    // Any token left over makes the line malformed, e.g. "9 quit now". For controlleradded,
    // getline has used up the rest of the line, so this read fails and the line is accepted.
    std::string extra;
    return !(in >> extra);
}

} // namespace

// Events are collected in a local vector and swapped into out only after every line has parsed, so
// a failure leaves out as cleared here.
bool parseTouchScript(const std::string& text, const std::string& source, std::vector<InputEvent>& out) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<InputEvent> events;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the logged number matches the line in the
        // file.
        ++number;
        InputEvent event;
        bool isEvent = false;
        if (!parseLine(line, event, isEvent)) {
            log("TouchScript: %s line %d is not an event: \"%s\"", source.c_str(), number, line.c_str());
            return false;
        }
        if (isEvent) {
            events.push_back(event);
        }
    }
    out.swap(events);
    return true;
}

bool loadTouchScript(const std::string& path, std::vector<InputEvent>& out) {
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        log("TouchScript: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // A read that fails part way (or a folder, which opens but cannot be
    // read) is an error, not a short script.
    std::string text;
    char chunk[4096];
    size_t n = 0;
    // fread returns 0 both at end of file and on error; ferror below tells the two apart.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, n);
    }
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        log("TouchScript: cannot read %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return parseTouchScript(text, path, out);
}

void scheduleTouchScript(const std::vector<InputEvent>& events, double startTime, EventQueue& queue) {
    // Each event is a copy, so the caller's vector keeps the script-relative times.
    for (InputEvent event : events) {
        event.timestamp += startTime;
        queue.push(event);
    }
}

} // namespace device
} // namespace kite
