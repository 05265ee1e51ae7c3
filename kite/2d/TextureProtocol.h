// kite::TextureProtocol: the interface of nodes that draw one texture with a
// blend-factor pair (sprites, sprite batch nodes, labels), so callers can read
// and replace both without knowing the node's kind.
//
// A pure interface: it owns nothing. Implementations retain the texture they
// are given and release the one they replace.
#pragma once

#include "2d/BlendProtocol.h"

namespace kite {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;

    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace kite
