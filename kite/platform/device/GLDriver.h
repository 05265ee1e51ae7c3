// Keeping Mesa's GL driver loaded for the rest of the process, once a
// surface has loaded it.
//
// Closing the last display that uses the driver unloads it, and what the
// driver still held is then reachable from nowhere: a leak checker reports it
// at exit although nothing of ours leaked. Marking the driver never to unload
// keeps its globals (and what they hold) in place; a later display loads
// nothing again.
#pragma once

#include <dlfcn.h>
#include <link.h> // dl_iterate_phdr: the shared objects loaded

#include <string>
#include <vector>

namespace kite {
namespace device {

// Whether a loaded object's path names a Mesa GL driver ("..._dri.so", or
// the newer "libgallium-<version>.so").
inline bool isGLDriver(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = "_dri.so";
    return (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ||
           name.compare(0, 11, "libgallium-") == 0;
}

// Marks every GL driver loaded now never to unload. Call once a display or
// context is made (the driver is loaded by then); harmless when none is.
inline void keepGLDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && isGLDriver(info->dlpi_name)) {
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            }
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD: only an object already loaded; the handle is kept for
    // good on purpose.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace device
} // namespace kite
