// What the device says about itself: phone or tablet, screen size in points
// and its scale, system version, preferred languages and orientation.
//
// One process-wide record, read by the application object (language, target
// platform), the surface set-up (screen size) and the game (through the GL
// view's frame size). It starts from the defaults (a landscape phone of
// 1136 x 640 pixels, languages from LANGUAGE and LANG); options and tests
// replace it with setDeviceFacts(). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace device {

enum class DeviceModel { Phone, Tablet };

// Numbered as the phone numbers its interface orientations.
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// Target platform numbers the application object reports.
constexpr int PLATFORM_PHONE = 4;
constexpr int PLATFORM_TABLET = 5;

// A scale as the fraction it stands for, in lowest terms: `pixels` pixels
// make `points` points (6 and 5 for 1.2). A side of whole points is then a
// multiple of `pixels` pixels.
struct ExactScale {
    int64_t pixels = 1;
    int64_t points = 1;
};

// The decimal a scale held as a float is taken for: the shortest digits
// that read back as the same float, without an exponent ("1.2" for 1.2f,
// "2" for 2.0f). Empty unless the scale is finite and positive. Every
// judgement of a scale, and every line that names one, goes by it.
std::string scaleDecimal(float scale);

// The fraction a scale held as a float stands for. A float holds most
// decimals only nearly (1.2f is 1.20000005), so the scale is taken as the
// shortest decimal that reads back as the same float: one written with at
// most six significant digits, on a command line or in code, is that very
// decimal. False unless the scale is positive and that decimal, with its
// point dropped, is at most 10^9 over at most 10^9 (1.2: 12 over 10): any
// screen's is, and a side in pixels times either term stays in range.
bool exactScale(float scale, ExactScale& out);

// Whole points (the points truncated) times the scale, truncated: exact for
// a scale exactScale takes, so 700 points at 1.3 are 910 pixels, not 909.
int pixelsOfWholePoints(float points, float scale);
// Pixels over the scale: exact when they make whole points (1200 pixels at
// 1.2 are 1000 points, not 999.99994).
float pointsOfPixels(int pixels, float scale);

struct DeviceFacts {
    DeviceModel model = DeviceModel::Phone;
    // Screen size in points as the interface is oriented (landscape: the
    // width is the long side).
    float screenWidth = 568.0f;
    float screenHeight = 320.0f;
    // Pixels per point.
    float scale = 2.0f;
    std::string systemVersion = "9.3";
    // Locale identifiers, most preferred first ("en-GB", "pt-BR", "zh-Hans").
    std::vector<std::string> preferredLanguages{"en"};
    Orientation orientation = Orientation::LandscapeRight;
    // Stands in for the per-vendor device identifier some services are given.
    std::string vendorIdentifier = "00000000-0000-0000-0000-000000000000";

    // 5 for a tablet, 4 for a phone.
    int targetPlatform() const { return model == DeviceModel::Tablet ? PLATFORM_TABLET : PLATFORM_PHONE; }
    // Screen size in pixels: whole points times the scale, truncated, as
    // the surface view reports it; exact for a scale exactScale takes.
    int pixelWidth() const;
    int pixelHeight() const;
    // Sets the screen from a pixel size and a scale (points = pixels / scale,
    // exact for a side of whole points, so that they make the same pixels
    // again). False, changing nothing, unless both sizes and the scale are
    // positive.
    bool setPixelSize(int width, int height, float scale);

    // The stock device of a model: a 568 x 320 point phone or a 1024 x 768
    // point tablet, both at scale 2 and landscape, languages from the
    // environment.
    static DeviceFacts defaults(DeviceModel model);
};

// The current device record.
const DeviceFacts& deviceFacts();
// Replaces the record.
void setDeviceFacts(const DeviceFacts& facts);
// Back to the phone defaults, reading the environment again.
void resetDeviceFacts();

// Preferred languages from the values of LANGUAGE (a colon-separated list)
// and LANG, in that order, as locale identifiers: "pt_BR.UTF-8" gives
// "pt-BR", codeset and modifier dropped. Entries "C", "POSIX" and malformed
// ones are skipped, duplicates kept once; "en" when nothing remains. Either
// argument may be null.
std::vector<std::string> languagesFromEnvironment(const char* language, const char* lang);

} // namespace device
} // namespace kite
