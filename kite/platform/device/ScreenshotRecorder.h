// Writes every n-th presented frame of a surface as a PNG file
// ("frame_000060.png", numbered by presented frame) into a directory, just
// before the frame is swapped. Attach it to one surface; it must outlive
// the attachment (detach() or destruction removes the hook).
#pragma once

#include <string>

namespace kite {
namespace device {

class Surface;

class ScreenshotRecorder {
public:
    // Creates the directory and checks that a file can be written into it;
    // when either fails the recorder logs and stays off (isEnabled() false:
    // a run then refuses to start).
    ScreenshotRecorder(const std::string& directory, int everyFrames);
    ~ScreenshotRecorder();
    ScreenshotRecorder(const ScreenshotRecorder&) = delete;
    ScreenshotRecorder& operator=(const ScreenshotRecorder&) = delete;

    void attach(Surface& surface);
    void detach();

    bool isEnabled() const { return _enabled; }
    int written() const { return _written; }

private:
    void capture(Surface& surface);

    std::string _directory;
    int _every;
    bool _enabled;
    int _written = 0;
    Surface* _surface = nullptr;
};

} // namespace device
} // namespace kite
