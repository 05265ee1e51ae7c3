// kite::BlendProtocol: the interface of nodes whose drawing blends with a
// GL blend-factor pair that callers may read and replace (colour layers,
// and the textured nodes through TextureProtocol).
//
// A pure interface: it owns nothing and the pair lives in the implementing
// node.
#pragma once

#include "base/Types.h" // BlendFunc

namespace kite {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    // Stores the pair the node draws with from its next drawing on.
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace kite
