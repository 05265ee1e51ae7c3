// Packs the kept (trimmed, FrameTrim.h) parts of the drawn frames into the
// sprite sheets and writes each as a PVR texture with an XML property list
// of format 2. Every frame goes into the sheet it names, with a clear gap
// around it; a sheet takes the power-of-two width (at most the given
// limit) that gives it the smallest texture, and only the rows it uses.
// Packing depends only on the frame list, so every run gives the same
// layout.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "FrameTrim.h"
#include "Frames.h"

namespace assetgen {

struct PlacedFrame {
    size_t frame = 0; // index into the frame list
    int x = 0;
    int y = 0;       // top-left corner of the kept part in the texture, y down
    CanvasRect kept; // the part of the frame's canvas the texture holds
};

struct SheetLayout {
    std::string plist;   // "game_sprites.plist"
    std::string texture; // "game_sprites.pvr"
    int width = 0;
    int height = 0;
    std::vector<PlacedFrame> frames;
};

// Space left clear between packed frames (and after the last one in a row
// or column), so that filtering never mixes in a neighbour.
constexpr int kSheetGap = 2;

// Lays the frames' kept parts (indexed like the frame list) out in the
// sheets of kSheetNames, each at most maxSize on a side; false with a
// message when a frame names another sheet or a sheet's frames do not fit.
// A frame whose `sameAs` entry names an earlier frame with the same pixels,
// kept part and sheet shares that frame's rectangle instead of taking room
// of its own; kUnique marks a frame that does not.
constexpr size_t kUnique = static_cast<size_t>(-1);
bool packSheets(const FrameList& frames, const std::vector<CanvasRect>& kept, const std::vector<size_t>& sameAs,
                int maxSize, std::vector<SheetLayout>* sheets, std::string* error);

// For each frame, the first earlier frame with exactly the same size and
// pixels, or kUnique.
std::vector<size_t> findDuplicates(const std::vector<Pixels>& drawn);

// The property list of a sheet (format 2, frames sorted by name): each
// frame's rectangle in the texture, its canvas size ("sourceSize"), where
// the kept part lies on the canvas ("sourceColorRect") and the offset of
// that part's centre from the canvas's centre, y up ("offset").
std::string sheetPlist(const SheetLayout& sheet, const FrameList& frames);

// The sheet's texture from the drawn frames (indexed like the frame list).
Pixels composeSheet(const SheetLayout& sheet, const std::vector<Pixels>& drawn);

} // namespace assetgen
