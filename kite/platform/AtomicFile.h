// kite::writeFileAtomically: replaces a file so that readers, and the file
// left after a crash or power loss, see either the old or the new contents,
// never a mix: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target (and
// the folder flushed too).
//
// On failure the target is untouched, the temporary file is removed and a
// line naming the file is logged. A process killed in the middle leaves its
// temporary file; removeLeftoverTemporaryFiles clears those away. Any
// thread (distinct targets).
#pragma once

#include <cstddef>
#include <string>

namespace kite {

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length);

// Removes the temporary files that writes of `path` left behind when the
// process died before replacing the target (regular files named like the
// ones writeFileAtomically makes beside it). Call it where no write of
// `path` can be under way, such as when the file is loaded. Returns how
// many were removed (logged when any).
int removeLeftoverTemporaryFiles(const std::string& path);

} // namespace kite
