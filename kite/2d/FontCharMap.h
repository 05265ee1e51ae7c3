// kite::FontCharMap: the font for a character map, one image of equally
// sized cells holding consecutive character codes from left to right and
// top to bottom. It is described by a property list ("textureFilename",
// "itemWidth", "itemHeight", "firstChar") or directly by an image or a
// texture with the cell size and the first character.
//
// readCharMapSpec is the property-list reading on its own: the image is
// looked up beside the list (a list named without any folder looks in the
// current folder), the cell size is divided by the content scale factor.
// Main thread only.
#pragma once

#include <string>

namespace kite {

// What a character-map property list says.
struct CharMapSpec {
    std::string imageFile;  // the folder of the list + "textureFilename"
    int itemWidth = 0;      // points
    int itemHeight = 0;     // points
    int firstChar = 0;
};

// Reads the property list `plistFile`; a missing key reads as "" or 0.
// False only when the file utilities are not available.
bool readCharMapSpec(const std::string& plistFile, CharMapSpec& out);

} // namespace kite
