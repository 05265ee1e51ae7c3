// kite::writeFileAtomically: replaces a file so that readers, and the file
// left after a crash or power loss, see either the old or the new contents,
// never a mix: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target (and
// the folder flushed too).
//
// On failure the target is untouched, the temporary file is removed and a
// line naming the file is logged. Any thread (distinct targets).
#pragma once

#include <cstddef>
#include <string>

namespace kite {

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length);

} // namespace kite
