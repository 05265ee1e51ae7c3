// kite::TextureProtocol: the interface of nodes that draw one texture and
// blend it with a pair callers may read and replace (sprites, sprite batch
// nodes, atlas nodes and the labels built on them).
//
// A pure interface: it owns nothing. Implementations retain the texture
// they are given; getTexture() returns it without a reference for the
// caller, valid while the node keeps it.
#pragma once

#include "2d/BlendProtocol.h"

namespace kite {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace kite
