// The index pattern every quad batch draws with: two triangles per quad,
// corners 0-1-2 and 3-2-1 of the quad's four vertices (top-left,
// bottom-left, top-right, bottom-right). Shared by the renderer's batches
// and texture atlases so that both draw a quad the same way round.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

// Writes quadCount * 6 indices to `indices` (the caller's array).
template <typename Index>
void fillQuadIndexPattern(Index* indices, int64_t quadCount) {
    for (int64_t q = 0; q < quadCount; ++q) {
        Index* idx = indices + static_cast<size_t>(q) * 6;
        const Index v = static_cast<Index>(q * 4);
        idx[0] = v;
        idx[1] = static_cast<Index>(v + 1);
        idx[2] = static_cast<Index>(v + 2);
        idx[3] = static_cast<Index>(v + 3);
        idx[4] = static_cast<Index>(v + 2);
        idx[5] = static_cast<Index>(v + 1);
    }
}

} // namespace kite
