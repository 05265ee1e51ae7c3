/*
 * Packs the trimmed frames into the sheets of kSheetNames and turns each layout into a property
 * list and a texture. findDuplicates groups drawn frames by exact size and pixels, and packSheets
 * gives each frame that does not share a rectangle its own place in its sheet. It uses a skyline
 * packer at every power-of-two width and keeps the one with the least area. Frames that share are
 * then given their original's place, and each sheet is sorted by name. sheetPlist and composeSheet
 * only read a finished SheetLayout, so they come after packSheets.
 */
#include "SpriteSheets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Skyline packer: the top edge of the filled area as segments; a rectangle
// goes where its top edge ends lowest, leftmost on ties.
class Skyline {
public:
    // Starts as one segment at height 0 across the whole width; segments stay sorted by x,
    // touching, and together cover 0..width.
    Skyline(int width, int height) : _width(width), _height(height) { _segments.push_back({0, 0, width}); }

    // Tries each segment's left edge as x and keeps the lowest resulting y; the strict < keeps the
    // leftmost on ties, and on false the outputs are left untouched.
    bool insert(int w, int h, int* outX, int* outY) {
        int bestY = -1, bestX = 0;
        size_t bestIndex = 0;
        for (size_t i = 0; i < _segments.size(); ++i) {
            int y;
            if (!fits(i, w, h, &y)) continue;
            if (bestY < 0 || y < bestY) {
                bestY = y;
                bestX = _segments[i].x;
                bestIndex = i;
            }
        }
        if (bestY < 0) return false;
        add(bestIndex, bestX, bestY, w, h);
        *outX = bestX;
        *outY = bestY;
        return true;
    }

    // Segment tops are the filled area's lower boundary, so the largest is the bottom of the
    // lowest placed rectangle; 0 while empty.
    int usedHeight() const {
        int h = 0;
        for (const Segment& s : _segments) h = std::max(h, s.y);
        return h;
    }

private:
    struct Segment {
        int x, y, w;
    };

    // The rectangle spans segments from index rightwards until its width is covered and must rest
    // on the highest of them, e.g. over {0,10,20} and {20,4,30} a 30-wide one sits at y 10.
    bool fits(size_t index, int w, int h, int* y) const {
        const int x = _segments[index].x;
        if (x + w > _width) return false;
        int top = 0;
        int remaining = w;
        for (size_t i = index; remaining > 0; ++i) {
            if (i >= _segments.size()) return false;
            top = std::max(top, _segments[i].y);
            if (top + h > _height) return false;
            remaining -= _segments[i].w;
        }
        *y = top;
        return true;
    }

    // Example: placing x 0, w 30 over {0,10,20},{20,4,30} inserts {0,y+h,30}, erases the fully
    // covered {0,10,20}, and cuts the other to {30,4,20}.
    void add(size_t index, int x, int y, int w, int h) {
        _segments.insert(_segments.begin() + static_cast<long>(index), {x, y + h, w});
        // The segment that was at index has moved to index+1, so trimming starts there.
        for (size_t i = index + 1; i < _segments.size();) {
            Segment& s = _segments[i];
            const int cut = x + w - s.x;
            if (cut <= 0) break;
            if (cut >= s.w) {
                _segments.erase(_segments.begin() + static_cast<long>(i));
                continue;
            }
            s.x += cut;
            s.w -= cut;
            break;
        }
        // Merging equal neighbours keeps the list short and lets a later wide rectangle see one
        // flat span.
        for (size_t i = 0; i + 1 < _segments.size();) {
            if (_segments[i].y == _segments[i + 1].y) {
                _segments[i].w += _segments[i + 1].w;
                _segments.erase(_segments.begin() + static_cast<long>(i) + 1);
            } else {
                ++i;
            }
        }
    }

    int _width;
    int _height;
    std::vector<Segment> _segments;
};

// Tall frames first, then wide ones, then by name: a stable order.
void sortForPacking(std::vector<size_t>& order, const FrameList& frames, const std::vector<CanvasRect>& kept) {
    // Name as the last key makes the order independent of how the indices arrive, as long as names
    // differ.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (kept[a].h != kept[b].h) return kept[a].h > kept[b].h;
        if (kept[a].w != kept[b].w) return kept[a].w > kept[b].w;
        return frames[a].name < frames[b].name;
    });
}

// The frames packed at one width, each with its gap; false when they do not
// fit in height.
bool packAtWidth(const std::vector<size_t>& order, const std::vector<CanvasRect>& kept, int width, int maxHeight,
                 std::vector<PlacedFrame>* placed, int* usedHeight) {
    // The sheet's height limit is the skyline's, so a frame that would reach past maxHeight makes
    // the whole width fail.
    Skyline skyline(width, maxHeight);
    placed->clear();
    for (size_t f : order) {
        int x, y;
        // The gap is added to the right and bottom of every rectangle; on failure `placed` is left
        // partly filled and the caller discards it.
        if (!skyline.insert(kept[f].w + kSheetGap, kept[f].h + kSheetGap, &x, &y)) return false;
        placed->push_back({f, x, y, kept[f]});
    }
    *usedHeight = skyline.usedHeight();
    return true;
}

// Half-units as the property list writes them: "12", "-3.5".
std::string halves(int twice) {
    // Offsets are computed doubled to stay integers; the stream prints 24 as "12" and -7 as
    // "-3.5".
    std::ostringstream out;
    out << twice / 2.0;
    return out.str();
}

// Writes "{{x,y},{w,h}}".
std::string rectText(int x, int y, int w, int h) {
    std::ostringstream out;
    out << "{{" << x << ',' << y << "},{" << w << ',' << h << "}}";
    return out.str();
}

} // namespace

std::vector<size_t> findDuplicates(const std::vector<Pixels>& drawn) {
    std::vector<size_t> sameAs(drawn.size(), kUnique);
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Pixels& p = drawn[i];
        // The key is the raw ARGB bytes plus "WxH", since the same bytes can form different
        // shapes, e.g. 2x8 and 4x4.
        std::string key(reinterpret_cast<const char*>(p.argb.data()), p.argb.size() * 4);
        key += std::to_string(p.width) + "x" + std::to_string(p.height);
        auto found = seen.find(key);
        // Only the first occurrence is stored, so every duplicate points straight at it, never
        // along a chain.
        if (found == seen.end()) seen.emplace(std::move(key), i);
        else sameAs[i] = found->second;
    }
    return sameAs;
}

bool packSheets(const FrameList& frames, const std::vector<CanvasRect>& kept, const std::vector<size_t>& sameAs,
                int maxSize, std::vector<SheetLayout>* sheets, std::string* error) {
    sheets->clear();
    std::map<std::string, size_t> sheetIndex;
    for (const char* name : kSheetNames) {
        SheetLayout sheet;
        sheet.plist = name;
        // "game_sprites.plist" gives "game_sprites.pvr"; a name without a dot gets ".pvr"
        // appended.
        sheet.texture = sheet.plist.substr(0, sheet.plist.rfind('.')) + ".pvr";
        sheetIndex[sheet.plist] = sheets->size();
        sheets->push_back(sheet);
    }
    // Which frames take room of their own, by sheet; the others share.
    std::vector<size_t> sharesWith(frames.size(), kUnique);
    std::vector<std::vector<size_t>> wanted(sheets->size());
    for (size_t i = 0; i < frames.size(); ++i) {
        auto it = sheetIndex.find(frames[i].sheet);
        if (it == sheetIndex.end()) {
            *error = "frame " + frames[i].name + " names an unknown sheet " + frames[i].sheet;
            return false;
        }
        const size_t original = sameAs[i];
        // A duplicate on another sheet or with a different kept part takes room of its own; an
        // original from findDuplicates is itself unique, so it is always packed and found below.
        if (original != kUnique && frames[original].sheet == frames[i].sheet && kept[original] == kept[i]) {
            sharesWith[i] = original;
        } else {
            wanted[it->second].push_back(i);
        }
    }
    for (size_t s = 0; s < sheets->size(); ++s) {
        SheetLayout& sheet = (*sheets)[s];
        sortForPacking(wanted[s], frames, kept);
        // The power-of-two width that needs the fewest texels.
        long bestArea = -1;
        // With maxSize below 64 no width is tried and the sheet reports that it does not fit.
        for (int width = 64; width <= maxSize; width *= 2) {
            std::vector<PlacedFrame> placed;
            int used = 0;
            if (!packAtWidth(wanted[s], kept, width, maxSize, &placed, &used)) continue;
            // Only the rows in use, rounded up to a multiple of 4.
            const int height = std::max(4, (used + 3) / 4 * 4);
            const long area = static_cast<long>(width) * height;
            // Only a strictly smaller area replaces the best, so ties keep the narrower width.
            if (bestArea >= 0 && area >= bestArea) continue;
            bestArea = area;
            sheet.width = width;
            sheet.height = height;
            sheet.frames = std::move(placed);
        }
        if (bestArea < 0) {
            *error = "the frames of " + sheet.plist + " do not fit in " + std::to_string(maxSize) + " x " +
                     std::to_string(maxSize) + " pixels";
            return false;
        }
    }
    // Duplicates share their original's place.
    std::map<size_t, PlacedFrame> where;
    // Frame index to its packed place, covering every frame that took its own room.
    for (const SheetLayout& sheet : *sheets) {
        for (const PlacedFrame& placed : sheet.frames) where[placed.frame] = placed;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        if (sharesWith[i] == kUnique) continue;
        // A copy of the original's place, relabelled with the duplicate's index.
        PlacedFrame placed = where.at(sharesWith[i]);
        placed.frame = i;
        (*sheets)[sheetIndex.at(frames[i].sheet)].frames.push_back(placed);
    }
    // Name order fixes the property list's frame order.
    for (SheetLayout& sheet : *sheets) {
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [&](const PlacedFrame& a, const PlacedFrame& b) { return frames[a.frame].name < frames[b.frame].name; });
    }
    return true;
}

// Offset is kept centre minus canvas centre, doubled: with a 160x224 canvas and kept
// {10,20,100,150}, x is 20+100-160 = -40 ("-20") and y, flipped to point up, is 224-40-150 = 34
// ("17").
std::string sheetPlist(const SheetLayout& sheet, const FrameList& frames) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "    <key>frames</key>\n    <dict>\n";
    for (const PlacedFrame& placed : sheet.frames) {
        const FrameSpec& frame = frames[placed.frame];
        const CanvasRect& kept = placed.kept;
        out << "        <key>" << frame.name << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>"
            << rectText(placed.x, placed.y, kept.w, kept.h) << "</string>\n"
            << "            <key>offset</key>\n            <string>{" << halves(2 * kept.x + kept.w - frame.width)
            << ',' << halves(frame.height - 2 * kept.y - kept.h) << "}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceColorRect</key>\n            <string>"
            << rectText(kept.x, kept.y, kept.w, kept.h) << "</string>\n"
            << "            <key>sourceSize</key>\n            <string>{" << frame.width << ',' << frame.height
            << "}</string>\n        </dict>\n";
    }
    // "rotated" is always false because the packer never turns a frame.
    out << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
        << "        <key>format</key>\n        <integer>2</integer>\n"
        << "        <key>realTextureFileName</key>\n        <string>" << sheet.texture << "</string>\n"
        << "        <key>size</key>\n        <string>{" << sheet.width << ',' << sheet.height << "}</string>\n"
        << "        <key>textureFileName</key>\n        <string>" << sheet.texture << "</string>\n"
        << "    </dict>\n</dict>\n</plist>\n";
    return out.str();
}

Pixels composeSheet(const SheetLayout& sheet, const std::vector<Pixels>& drawn) {
    Pixels out;
    out.width = sheet.width;
    out.height = sheet.height;
    // Zeroed texels are transparent, so gaps and unused rows stay clear.
    out.argb.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
    for (const PlacedFrame& placed : sheet.frames) {
        const Pixels& frame = drawn[placed.frame];
        const CanvasRect& kept = placed.kept;
        for (int y = 0; y < kept.h; ++y) {
            // Copies one kept row of kept.w 4-byte pixels per step; shared frames copy the same
            // pixels to the same place again.
            std::memcpy(&out.argb[static_cast<size_t>(placed.y + y) * out.width + placed.x],
                        &frame.argb[static_cast<size_t>(kept.y + y) * frame.width + kept.x],
                        static_cast<size_t>(kept.w) * 4);
        }
    }
    return out;
}

} // namespace assetgen
