#include "CanvasFit.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Figure.h"
#include "Parallel.h"

namespace assetgen {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The name without its extension and its frame number: "zombie1_death2_08.psd"
// gives "zombie1_death2", "grenade_explosion07.png" "grenade_explosion";
// "zombie1_part3.psd", a frame of no animation, stays "zombie1_part3".
std::string animationStem(const std::string& name) {
    std::string stem = name.substr(0, name.rfind('.'));
    size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
    if (digits < stem.size() && digits > 0 && stem[digits - 1] == '_') return stem.substr(0, digits - 1);
    if (digits < stem.size() && startsWith(stem, "grenade_explosion")) return stem.substr(0, digits);
    return stem;
}

// The box of the pixels the drawing touches, drawn on a canvas `pad` pixels
// larger on every side than the frame's; false when the drawing reaches
// that canvas's edge (a larger one is needed).
bool inkOnCanvas(const FrameSpec& frame, int pad, InkBox* box) {
    Canvas canvas(frame.width + 2 * pad, frame.height + 2 * pad);
    frame.draw(canvas.cr());
    const Pixels pixels = canvas.pixels();
    InkBox found;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if ((pixels.at(x, y) >> 24) == 0) continue;
            if (found.empty) {
                found = {false, x, x, y, y};
            } else {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    if (!found.empty && (found.left == 0 || found.top == 0 || found.right == pixels.width - 1 ||
                         found.bottom == pixels.height - 1)) {
        return false;
    }
    if (!found.empty) {
        found.left -= pad;
        found.right -= pad;
        found.top -= pad;
        found.bottom -= pad;
    }
    *box = found;
    return true;
}

// How far the ink reaches from the canvas centre, in pixels, on each side.
struct Reach {
    double left = 0, right = 0, up = 0, down = 0;
};

Reach reachOf(const FrameSpec& frame, const InkBox& ink) {
    Reach r;
    if (ink.empty) return r;
    const double cx = frame.width / 2.0, cy = frame.height / 2.0;
    r.left = cx - ink.left;
    r.right = ink.right + 1 - cx;
    r.up = cy - ink.top;
    r.down = ink.bottom + 1 - cy;
    return r;
}

// The smallest size, at least `size` and of the same parity (so that the
// centre keeps its place on the pixel grid), whose halves hold `half`
// pixels and the clear border.
int grownSide(int size, double half) {
    int side = size;
    while (side / 2.0 < half + kClearBorder) side += 2;
    return side;
}

// How far [low, high] (pixel columns or rows) must move to keep the border
// inside [0, size).
int intoRange(int low, int high, int size) {
    if (high - low + 1 > size - 2 * kClearBorder) return 0;
    if (low < kClearBorder) return kClearBorder - low;
    const int over = high - (size - 1 - kClearBorder);
    return over > 0 ? -over : 0;
}

// Scales a drawing about a point (drawing units from the centre).
std::function<void(cairo_t*)> scaled(std::function<void(cairo_t*)> draw, double kx, double ky, double x, double y) {
    return [draw = std::move(draw), kx, ky, x, y](cairo_t* cr) {
        cairo_translate(cr, x, y);
        cairo_scale(cr, kx, ky);
        cairo_translate(cr, -x, -y);
        draw(cr);
    };
}

// Moves a drawing by whole pixels (x right, y up).
std::function<void(cairo_t*)> moved(std::function<void(cairo_t*)> draw, int dx, int dy) {
    return [draw = std::move(draw), dx, dy](cairo_t* cr) {
        cairo_translate(cr, dx, dy);
        draw(cr);
    };
}

} // namespace

InkBox measureInk(const FrameSpec& frame) {
    InkBox box;
    for (int pad = std::max({frame.width, frame.height, 64}); pad <= 8192; pad *= 2) {
        if (inkOnCanvas(frame, pad, &box)) return box;
    }
    return box;
}

Shift shiftIntoCanvas(const FrameSpec& frame) {
    const InkBox box = measureInk(frame);
    if (box.empty) return {};
    // Rows run down the canvas, the drawing's y up.
    return {intoRange(box.left, box.right, frame.width), -intoRange(box.top, box.bottom, frame.height)};
}

CanvasRule canvasRuleFor(const std::string& frameName) {
    if (startsWith(frameName, "hud_tutorial_")) return {CanvasFit::ToDrawing, 0, 0, true, frameName, "", kHintMargin};
    // Pieces, blasts and marks the game never measures grow with their art.
    if (contains(frameName, "_part") || startsWith(frameName, "grenade_explosion") || frameName == "molehill.psd" ||
        frameName == "crosshair.psd") {
        return {CanvasFit::GrowAboutCentre, 0, 0, true, animationStem(frameName), ""};
    }
    if (startsWith(frameName, "zombie")) {
        // Every frame of a look is drawn at one scale, so the zombie keeps
        // its size from walking to dying; its walk, hits and rise set it.
        const std::string look = frameName.substr(0, frameName.find('_'));
        // The deaths grow as far as each animation reaches.
        if (contains(frameName, "_death")) return {CanvasFit::GrowAboutCentre, 0, 0, true, animationStem(frameName), look};
        if (contains(frameName, "_head")) return {CanvasFit::GrowAboutCentre, 0, 0, true, look + "_head", look};
        // Hanging by its hands, the faller swings about them; landing, it
        // stands on the canvas's bottom edge (see ZombieFrames.cpp).
        if (contains(frameName, "_falling_01")) return {CanvasFit::KeepSize, 68, 103, true, "", look};
        if (contains(frameName, "_falling")) return {CanvasFit::KeepSize, 0, -kFallingSoles, true, "", look};
        // A thrown zombie spins about the centre of its own frames.
        if (contains(frameName, "_throw")) return {CanvasFit::KeepSize, 0, 0, true, "", animationStem(frameName)};
        return {CanvasFit::KeepSize, 0, 0, true, "", look};
    }
    // Legs, body and hands of the player: one figure on one canvas, which
    // the game's matrices line up by its centre.
    if (startsWith(frameName, "player_")) return {CanvasFit::KeepSize, 0, 0, true, "", "player"};
    // Everything else keeps its size (collision radii, the travel of
    // pickups, pellets and shells, the HUD's layout), each drawing scaled
    // on its own, across and up and down apart.
    return {CanvasFit::KeepSize, 0, 0, false, "", animationStem(frameName)};
}

void fitCanvases(FrameList& frames, unsigned threads) {
    threads = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    std::vector<CanvasRule> rules;
    for (const FrameSpec& frame : frames) rules.push_back(canvasRuleFor(frame.name));
    std::vector<InkBox> ink(frames.size());
    auto measure = [&](CanvasFit fit) {
        std::vector<std::function<bool()>> tasks;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (rules[i].fit != fit) continue;
            tasks.push_back([i, &frames, &ink] {
                ink[i] = measureInk(frames[i]);
                return true;
            });
        }
        runParallel(tasks, threads);
    };

    // The scale of each figure: the largest at which all its frames that
    // keep their size fit them, the same across and up and down unless the
    // figure may be squeezed. One pixel more than the border: outlines and
    // anti-aliasing do not shrink quite in proportion.
    measure(CanvasFit::KeepSize);
    std::map<std::string, std::pair<double, double>> scale;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (rules[i].fit != CanvasFit::KeepSize || rules[i].pivotX != 0 || rules[i].pivotY != 0) continue;
        const Reach r = reachOf(frames[i], ink[i]);
        double kx = 1.0, ky = 1.0;
        const double x = std::max(r.left, r.right), y = std::max(r.up, r.down);
        if (x > 0) kx = std::min(kx, (frames[i].width / 2.0 - kClearBorder - 1) / x);
        if (y > 0) ky = std::min(ky, (frames[i].height / 2.0 - kClearBorder - 1) / y);
        if (rules[i].uniform) kx = ky = std::min(kx, ky);
        auto found = scale.find(rules[i].figure);
        if (found == scale.end()) {
            scale[rules[i].figure] = {kx, ky};
        } else {
            found->second = {std::min(found->second.first, kx), std::min(found->second.second, ky)};
        }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        auto found = scale.find(rules[i].figure);
        if (rules[i].figure.empty() || found == scale.end()) continue;
        const auto [kx, ky] = found->second;
        if (kx < 1.0 || ky < 1.0) {
            frames[i].draw = scaled(std::move(frames[i].draw), kx, ky, rules[i].pivotX, rules[i].pivotY);
        }
    }

    // Then how far the drawings of each group reach, at their scale.
    measure(CanvasFit::GrowAboutCentre);
    measure(CanvasFit::ToDrawing);
    std::map<std::string, double> across, upDown;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (rules[i].fit != CanvasFit::GrowAboutCentre) continue;
        const Reach r = reachOf(frames[i], ink[i]);
        double& x = across[rules[i].group];
        double& y = upDown[rules[i].group];
        x = std::max({x, r.left, r.right});
        y = std::max({y, r.up, r.down});
    }

    for (size_t i = 0; i < frames.size(); ++i) {
        FrameSpec& frame = frames[i];
        switch (rules[i].fit) {
        case CanvasFit::Fixed:
        case CanvasFit::KeepSize:
            break;
        case CanvasFit::GrowAboutCentre:
            frame.width = grownSide(frame.width, across[rules[i].group]);
            frame.height = grownSide(frame.height, upDown[rules[i].group]);
            break;
        case CanvasFit::ToDrawing: {
            const InkBox& box = ink[i];
            if (box.empty) break;
            // The drawing's box plus the border, keeping the parity of the
            // old size so that the move is by whole pixels.
            const int border = rules[i].border;
            int width = box.right - box.left + 1 + 2 * border;
            int height = box.bottom - box.top + 1 + 2 * border;
            width += (width - frame.width) & 1;
            height += (height - frame.height) & 1;
            // The drawing's box starts `border` pixels in: the old centre
            // lands there, the new canvas puts its centre in its middle;
            // the sizes share their parity, so the halves subtract to whole
            // pixels.
            const int dx = (frame.width - width) / 2 - box.left + border;
            const int dyDown = (frame.height - height) / 2 - box.top + border;
            frame.draw = moved(std::move(frame.draw), dx, -dyDown);
            frame.width = width;
            frame.height = height;
            break;
        }
        }
    }
}

} // namespace assetgen

