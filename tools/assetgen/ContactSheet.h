// A picture of every sprite frame with its name, for people to check the
// art at a glance.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "Frames.h"

namespace assetgen {

// Frames whose name contains `filter` (all when it is empty), in list order.
bool writeContactSheet(const std::string& path, const FrameList& frames, const std::vector<Pixels>& drawn,
                       const std::string& filter);

} // namespace assetgen
