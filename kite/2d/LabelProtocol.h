// kite::LabelProtocol: the interface of nodes that show a text which callers
// may read and replace (character-map labels, labels).
//
// A pure interface: the text is copied into the implementing node.
#pragma once

#include <string>

namespace kite {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;

    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace kite
