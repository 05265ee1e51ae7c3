// Packs drawn frames into the five sprite sheets (each at most 2048 x 2048)
// and writes them as a PVR texture with an XML property list of format 2.
// A frame goes into its own sheet when it fits there, and into the first
// sheet with room otherwise; packing depends only on the frame list, so
// every run gives the same layout.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "Frames.h"

namespace assetgen {

struct PlacedFrame {
    size_t frame = 0; // index into the frame list
    int x = 0;
    int y = 0; // top-left corner in the texture, y down
};

struct SheetLayout {
    std::string plist;   // "game_sprites1.plist"
    std::string texture; // "game_sprites1.pvr"
    int width = 0;
    int height = 0;
    std::vector<PlacedFrame> frames;
};

// Lays the frames out; false with a message when they do not fit. A frame
// whose `sameAs` entry names an earlier frame with the same pixels shares
// that frame's rectangle (and sheet) instead of taking room of its own;
// kUnique marks a frame that does not.
constexpr size_t kUnique = static_cast<size_t>(-1);
bool packSheets(const FrameList& frames, const std::vector<size_t>& sameAs, int maxSize,
                std::vector<SheetLayout>* sheets, std::string* error);

// For each frame, the first earlier frame with exactly the same size and
// pixels, or kUnique.
std::vector<size_t> findDuplicates(const std::vector<Pixels>& drawn);

// The property list of a sheet (format 2, frames sorted by name).
std::string sheetPlist(const SheetLayout& sheet, const FrameList& frames);

// The sheet's texture from the drawn frames (indexed like the frame list).
Pixels composeSheet(const SheetLayout& sheet, const std::vector<Pixels>& drawn);

} // namespace assetgen
