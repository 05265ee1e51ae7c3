// kite::KSUtilities: resolves the audio layer's resource paths against the
// program's bundle.
#pragma once

#include <string>

namespace kite {

class KSUtilities {
public:
    // An absolute path comes back unchanged. Otherwise the path is looked up
    // in the bundle (its last part as a file in the folder the other parts
    // name); a path found nowhere comes back unchanged.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

} // namespace kite
