// Where the program's files live.
//
// - bundle: the read-only resources (default: "Resources/" beside the
//   executable, where the build puts the generated assets);
// - data root: $XDG_DATA_HOME/<game>/, or ~/.local/share/<game>/ without it;
//   holding documents ("Documents/", where the settings store keeps its
//   file) and caches ("Caches/").
// Every directory path is absolute and ends with "/". Directories under the
// data root are created when asked for; a failure is logged and the path
// still returned. Bundle and data root can be overridden (options, tests
// with temporary directories); a relative override is taken from the
// current directory when it is set, and an empty one restores the default.
// Main thread only.
#pragma once

#include <string>

namespace kite {
namespace device {

// The game's folder name under the data root ("kite" until set). A name
// that is empty, "." or "..", or holds a "/", is refused with a log line.
bool setGameName(const std::string& name);
const std::string& gameName();

std::string bundleDirectory();
void setBundleDirectory(const std::string& path);

std::string dataDirectory();
void setDataDirectory(const std::string& path);

std::string documentsDirectory();
std::string cachesDirectory();

// The directory made absolute against the current directory (a relative
// path names a place under it now; later changes of directory do not move
// it), ending with "/". Empty stays empty.
std::string absoluteDirectory(const std::string& path);

// Creates the directory and its missing parents. False with a log line when
// that fails or a file is in the way; with `why` given, the reason goes
// there instead of the log.
bool makeDirectories(const std::string& path, std::string* why = nullptr);

// Creates the data root (set in `root`) with its documents and caches
// folders and makes sure files can be made in each. False, with the reason
// in `why`, when one cannot be made or written.
bool prepareDataDirectories(std::string& root, std::string& why);

// Back to the game name "kite" and the default locations (tests).
void resetFolders();

} // namespace device
} // namespace kite
