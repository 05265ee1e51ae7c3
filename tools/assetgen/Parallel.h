// Runs independent tasks on a few threads. Each task reports success; the
// run fails when any task did. Tasks must not share mutable state.
#pragma once

#include <functional>
#include <vector>

namespace assetgen {

bool runParallel(const std::vector<std::function<bool()>>& tasks, unsigned threads);

} // namespace assetgen
