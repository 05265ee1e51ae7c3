#include "SpriteSheets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Space left between frames so that filtering never mixes neighbours.
constexpr int kPadding = 2;

// Skyline packer: the top edge of the filled area as segments; a rectangle
// goes where its top edge ends lowest, leftmost on ties.
class Skyline {
public:
    Skyline(int width, int height) : _width(width), _height(height) { _segments.push_back({0, 0, width}); }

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

    int usedHeight() const {
        int h = 0;
        for (const Segment& s : _segments) h = std::max(h, s.y);
        return h;
    }

private:
    struct Segment {
        int x, y, w;
    };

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

    void add(size_t index, int x, int y, int w, int h) {
        _segments.insert(_segments.begin() + static_cast<long>(index), {x, y + h, w});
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
void sortForPacking(std::vector<size_t>& order, const FrameList& frames) {
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (frames[a].height != frames[b].height) return frames[a].height > frames[b].height;
        if (frames[a].width != frames[b].width) return frames[a].width > frames[b].width;
        return frames[a].name < frames[b].name;
    });
}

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
        std::string key(reinterpret_cast<const char*>(p.argb.data()), p.argb.size() * 4);
        key += std::to_string(p.width) + "x" + std::to_string(p.height);
        auto found = seen.find(key);
        if (found == seen.end()) seen.emplace(std::move(key), i);
        else sameAs[i] = found->second;
    }
    return sameAs;
}

bool packSheets(const FrameList& frames, const std::vector<size_t>& sameAs, int maxSize,
                std::vector<SheetLayout>* sheets, std::string* error) {
    sheets->clear();
    std::vector<Skyline> skylines;
    std::map<std::string, size_t> sheetIndex;
    for (const char* name : kSheetNames) {
        SheetLayout sheet;
        sheet.plist = name;
        sheet.texture = sheet.plist.substr(0, sheet.plist.rfind('.')) + ".pvr";
        sheetIndex[sheet.plist] = sheets->size();
        sheets->push_back(sheet);
        skylines.emplace_back(maxSize, maxSize);
    }
    std::vector<std::vector<size_t>> wanted(sheets->size());
    for (size_t i = 0; i < frames.size(); ++i) {
        auto it = sheetIndex.find(frames[i].sheet);
        if (it == sheetIndex.end()) {
            *error = "frame " + frames[i].name + " names an unknown sheet " + frames[i].sheet;
            return false;
        }
        if (sameAs[i] == kUnique) wanted[it->second].push_back(i);
    }
    auto place = [&](size_t sheet, size_t frame) {
        int x, y;
        if (!skylines[sheet].insert(frames[frame].width + kPadding, frames[frame].height + kPadding, &x, &y)) {
            return false;
        }
        (*sheets)[sheet].frames.push_back({frame, x, y});
        return true;
    };
    std::vector<size_t> overflow;
    for (size_t s = 0; s < sheets->size(); ++s) {
        sortForPacking(wanted[s], frames);
        for (size_t f : wanted[s]) {
            if (!place(s, f)) overflow.push_back(f);
        }
    }
    sortForPacking(overflow, frames);
    for (size_t f : overflow) {
        bool placed = false;
        for (size_t s = 0; s < sheets->size() && !placed; ++s) placed = place(s, f);
        if (!placed) {
            *error = "the frames do not fit in the sheets; " + frames[f].name + " found no room";
            return false;
        }
    }
    // Duplicates share their original's place.
    std::map<size_t, std::pair<size_t, PlacedFrame>> where;
    for (size_t s = 0; s < sheets->size(); ++s) {
        for (const PlacedFrame& placed : (*sheets)[s].frames) where[placed.frame] = {s, placed};
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        if (sameAs[i] == kUnique) continue;
        const auto& original = where.at(sameAs[i]);
        (*sheets)[original.first].frames.push_back({i, original.second.x, original.second.y});
    }
    for (size_t s = 0; s < sheets->size(); ++s) {
        SheetLayout& sheet = (*sheets)[s];
        sheet.width = maxSize;
        // Only the rows in use, rounded up to a multiple of 4.
        sheet.height = std::max(4, (skylines[s].usedHeight() + 3) / 4 * 4);
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [&](const PlacedFrame& a, const PlacedFrame& b) { return frames[a.frame].name < frames[b.frame].name; });
    }
    return true;
}

std::string sheetPlist(const SheetLayout& sheet, const FrameList& frames) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "    <key>frames</key>\n    <dict>\n";
    for (const PlacedFrame& placed : sheet.frames) {
        const FrameSpec& frame = frames[placed.frame];
        out << "        <key>" << frame.name << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>"
            << rectText(placed.x, placed.y, frame.width, frame.height) << "</string>\n"
            << "            <key>offset</key>\n            <string>{0,0}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceColorRect</key>\n            <string>"
            << rectText(0, 0, frame.width, frame.height) << "</string>\n"
            << "            <key>sourceSize</key>\n            <string>{" << frame.width << ',' << frame.height
            << "}</string>\n        </dict>\n";
    }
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
    out.argb.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
    for (const PlacedFrame& placed : sheet.frames) {
        const Pixels& frame = drawn[placed.frame];
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(&out.argb[static_cast<size_t>(placed.y + y) * out.width + placed.x],
                        &frame.argb[static_cast<size_t>(y) * frame.width], static_cast<size_t>(frame.width) * 4);
        }
    }
    return out;
}

} // namespace assetgen
