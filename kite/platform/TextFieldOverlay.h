// TextFieldOverlay: paints the surface view's visible native text fields over
// the finished frame, just before it is presented, as a phone's compositor
// shows its text fields over the GL layer. Each field shows its background
// (unless clear), its border, its text (the input method's provisional text
// after it, bullets for secure entry, the placeholder in grey while empty)
// drawn by the device's text renderer, clipped to the field's text area,
// and a caret while it edits. A text wider than the area shows its end
// while editing and its start otherwise.
//
// Ownership: owned by its KTEAGLView. It keeps one texture per visible field
// (its own reference) and makes it again only when what the field shows
// changes; the texture of a field that is hidden or gone is released at the
// next paint. The fields themselves are not owned and are only read during
// paint(). The GL state it touches (viewport, scissor, depth and stencil
// tests) is given back as it found it; blending, program, texture and
// attribute arrays go through the GL state cache.
//
// Main thread only, with the surface's context current.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/math/Geometry.h"

namespace kite {

namespace device {
class NativeView;
class TextField;
} // namespace device

class KTEAGLView;
class Texture2D;

class TextFieldOverlay {
public:
    TextFieldOverlay() = default;
    ~TextFieldOverlay();
    TextFieldOverlay(const TextFieldOverlay&) = delete;
    TextFieldOverlay& operator=(const TextFieldOverlay&) = delete;

    // Paints the view's visible text fields (back to front) over the
    // current framebuffer, which is the view's surface.
    void paint(const KTEAGLView& view);

    // Textures held (one per visible field with something to show).
    size_t textureCount() const;

    // What a field shows as text, in UTF-8: the text and any provisional
    // text, each code point a bullet for secure entry; the placeholder when
    // both are empty (`placeholder` then true).
    static std::string shownText(const device::TextField& field, bool& placeholder);

private:
    struct Field {
        const device::TextField* field = nullptr;
        Rect frame;     // pixels, origin top-left
        Rect textArea;  // pixels, origin top-left
        float pixelsPerPoint = 1.0f;
    };
    struct Entry {
        std::string key;          // what the texture shows
        Texture2D* texture = nullptr;  // retained; null when nothing or failed
        int width = 0;
        int height = 0;
    };

    void paintFields(const std::vector<Field>& fields, const Size& surfacePixels);
    // The entry for a field, its texture made again when the look changed.
    const Entry& textFor(const Field& f, bool& isPlaceholder);
    Texture2D* whiteTexture();
    // A quad at `rect` (pixels, origin top-left) with texture coordinates
    // (0, 0)-(1, 1) and premultiplied colour `rgba`.
    void drawQuad(Texture2D* texture, const Rect& rect, const Size& surfacePixels, const float rgba[4]);
    void releaseAll();

    std::map<const device::TextField*, Entry> _entries;
    Texture2D* _white = nullptr; // retained; for backgrounds, borders, caret
};

} // namespace kite
