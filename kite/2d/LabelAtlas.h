// kite::LabelAtlas: a character-map label. It shows a byte string with a
// fixed-width texture grid: the cell of byte c is number (c - the map's first
// character) taken modulo 256, counted row by row. Bytes whose cell lies
// beyond the grid draw nothing. The director's statistics display is made of
// three of them.
//
// Ownership: create() returns an autoreleased, uninitialised label;
// create(text, ...) an initialised one (null when init fails). Everything
// else as AtlasNode: the label owns its atlas, which retains the texture.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "2d/LabelProtocol.h"

namespace kite {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // A new, empty label, not yet initialised.
    static LabelAtlas* create();
    // create() and initWithString; null when that fails.
    static LabelAtlas* create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                              int startCharMap);

    LabelAtlas();
    ~LabelAtlas() override;

    // AtlasNode's initWithTexture with room for the text, the map's first
    // character, then setString. False when the atlas node cannot be made.
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    // Rebuilds the quads for the text: content size (length x item width,
    // item height), one quad per byte drawn. A text longer than an atlas can
    // hold is refused with a log line (the label keeps its text).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _string; }

    // "<LabelAtlas | Tag = %d, Label = '%s'>"
    std::string getDescription() const override;

    // One quad per byte: the byte's cell, its place on the line, the
    // displayed colour and opacity.
    void updateAtlasValues() override;
    // Recolours the text's quads with the displayed colour and opacity (the
    // colour already carries the opacity when that modifies RGB).
    void updateColor() override;

    int getMapStartCharacter() const { return _mapStartChar; }

protected:
    std::string _string;
    int _mapStartChar = 0;
};

} // namespace kite
