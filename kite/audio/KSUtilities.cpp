/*
 * Resolves a relative audio resource path against the bundle folder, and returns the input as
 * given whenever no regular file exists at the joined path.
 */
#include "audio/KSUtilities.h"

#include <sys/stat.h>

#include "platform/PlatformFolders.h"

namespace kite {

std::string KSUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (relPath.empty() || relPath[0] == '/') {
        return relPath;
    }
    std::string bundle = PlatformFolders::getBundlePath();
    if (bundle.empty()) {
        return relPath;
    }
    if (bundle.back() != '/') {
        bundle += '/';
    }
    std::string candidate = bundle + relPath;
    struct stat st;
    // A directory with that name does not count, because S_ISREG rejects it.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return candidate;
    }
    return relPath;
}

} // namespace kite
