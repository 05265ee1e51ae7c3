/*
 * Each paint collects the surface view's visible text fields and converts their frames and text
 * areas to surface pixels. It then draws each field with a shared 1 x 1 white texture for
 * background, border and caret, plus a cached text texture for that field. Each cache entry is
 * keyed by everything that shapes the rendered text: an unchanged key reuses the texture, a
 * changed one rebuilds it, and fields missing from a paint lose theirs. Drawing works in clip
 * space with client-side vertex arrays inside saved and restored viewport, scissor and
 * depth/stencil state.
 */
#include "platform/TextFieldOverlay.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Types.h" // Color3B
#include "base/math/Mat4.h"
#include "platform/GL.h"
#include "platform/KTEAGLView.h"
#include "platform/device/TextField.h"
#include "platform/device/TextRenderer.h"
#include "renderer/Configuration.h" // the largest texture side
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

// A GLES 2.0 device offers at least this much before the GPU is asked.
constexpr int kFallbackMaxTextureSide = 4096;
// The placeholder's grey, as a phone shows it.
const Color3B kPlaceholderGrey(178, 178, 178);
// A border's grey.
constexpr float kBorderGrey = 0.75f;
// The caret's height in font sizes.
constexpr float kCaretLineHeight = 1.2f;

// Configuration may be missing or may report 0; either way the text renderer is given 4096 as the
// largest side.
int largestTextureSide() {
    int side = 0;
    if (Configuration* config = Configuration::getInstance()) side = config->getMaxTextureSize();
    return side > 0 ? side : kFallbackMaxTextureSide;
}

// The pixels of `r` that are also in `clip`; empty when they do not meet.
Rect intersect(const Rect& r, const Rect& clip) {
    const float left = std::max(r.getMinX(), clip.getMinX());
    const float right = std::min(r.getMaxX(), clip.getMaxX());
    const float top = std::max(r.getMinY(), clip.getMinY());
    const float bottom = std::min(r.getMaxY(), clip.getMaxY());
    // Rects that only touch count as not meeting: x 0 to 100 against a clip from 100 to 200 gives
    // an empty Rect.
    if (!(right > left) || !(bottom > top)) return Rect();
    return Rect(left, top, right - left, bottom - top);
}

// Scissors to `r` (pixels, origin top-left) on a surface `height` pixels high.
void scissorTo(const Rect& r, float height) {
    const GLint x = static_cast<GLint>(std::floor(r.getMinX()));
    const GLint right = static_cast<GLint>(std::ceil(r.getMaxX()));
    const GLint top = static_cast<GLint>(std::floor(r.getMinY()));
    const GLint bottom = static_cast<GLint>(std::ceil(r.getMaxY()));
    // GL's scissor origin is bottom-left, so the box is flipped and widened to whole pixels. For
    // example, r = (10.2, 20.5, 100 x 30) on a 480-pixel surface gives x 10, y 480 - 51 = 429 and
    // a box of 101 x 31.
    glScissor(x, static_cast<GLint>(height) - bottom, right - x, bottom - top);
}

// The text rect is in the field's own bounds; adding the frame's origin moves it into view
// coordinates, so an area at (5, 5) in a frame at (40, 100) lands at (45, 105).
Rect offsetBy(const device::ViewRect& r, const device::ViewRect& origin) {
    return Rect(origin.x + r.x, origin.y + r.y, r.width, r.height);
}

} // namespace

TextFieldOverlay::~TextFieldOverlay() {
    releaseAll();
}

size_t TextFieldOverlay::textureCount() const {
    size_t count = 0;
    for (const auto& e : _entries) {
        if (e.second.texture) ++count;
    }
    return count;
}

std::string TextFieldOverlay::shownText(const device::TextField& field, bool& placeholder) {
    std::string text = field.displayText();
    // The flag is set whenever the field's text is empty, even when the placeholder is empty too.
    placeholder = text.empty();
    if (placeholder) return field.placeholder();
    if (field.isSecureTextEntry()) {
        static const char kBullet[] = "\xE2\x80\xA2"; // U+2022
        // Bullets replace code points, not bytes, so a two-byte "é" becomes one three-byte bullet.
        const size_t count = device::utf8Length(text);
        text.clear();
        for (size_t i = 0; i < count; ++i) text += kBullet;
    }
    return text;
}

void TextFieldOverlay::releaseAll() {
    for (auto& e : _entries) {
        if (e.second.texture) e.second.texture->release();
    }
    _entries.clear();
    if (_white) {
        _white->release();
        _white = nullptr;
    }
}

void TextFieldOverlay::paint(const KTEAGLView& view) {
    const Size pixels = view.surfaceSize();
    const Rect bounds = view.getBounds();
    std::vector<Field> fields;
    if (pixels.width > 0.0f && pixels.height > 0.0f && bounds.size.width > 0.0f && bounds.size.height > 0.0f) {
        for (device::NativeView* subview : view.subviews()) {
            const auto* field = dynamic_cast<const device::TextField*>(subview);
            if (!field || field->isHidden()) continue;
            const device::ViewRect& frame = field->frame();
            if (!(frame.width > 0.0f) || !(frame.height > 0.0f)) continue;
            // A field being edited is laid out with its editing rect and any other with its text
            // rect, so a subclass can inset them differently.
            const device::ViewRect area = field->isFirstResponder() ? field->editingRectForBounds(field->bounds())
                                                                    : field->textRectForBounds(field->bounds());
            Field f;
            f.field = field;
            f.frame = view.convertRectFromViewToSurface(Rect(frame.x, frame.y, frame.width, frame.height));
            f.textArea = view.convertRectFromViewToSurface(offsetBy(area, frame));
            // Points become pixels by the ratio of the heights: a 1136-pixel surface over a
            // 568-point view gives 2.
            f.pixelsPerPoint = pixels.height / bounds.size.height;
            fields.push_back(f);
        }
    }

    // Forget what hidden and departed fields showed.
    std::set<const device::TextField*> shown;
    for (const Field& f : fields) shown.insert(f.field);
    // std::map::erase returns the next iterator, so the walk goes on after an erased entry.
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (shown.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second.texture) it->second.texture->release();
        it = _entries.erase(it);
    }
    // With nothing to paint, the white texture is released as well; whiteTexture() makes it again
    // when a field next appears.
    if (fields.empty()) {
        if (_white) {
            _white->release();
            _white = nullptr;
        }
        return;
    }
    paintFields(fields, pixels);
}

void TextFieldOverlay::paintFields(const std::vector<Field>& fields, const Size& surfacePixels) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    Texture2D* white = whiteTexture();
    // Without the shader or the white texture, nothing is drawn this frame, and the message is
    // logged at each such paint.
    if (!program || !white) {
        log("TextFieldOverlay: no program or texture to paint text fields with");
        return;
    }

    // The state given back afterwards.
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const bool scissorWasOn = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    const bool stencilWasOn = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;

    glViewport(0, 0, static_cast<GLsizei>(surfacePixels.width), static_cast<GLsizei>(surfacePixels.height));
    if (depthWasOn) glDisable(GL_DEPTH_TEST);
    if (stencilWasOn) glDisable(GL_STENCIL_TEST);
    // Scissoring is switched on for every field's clip; it is switched off afterwards only if it
    // was off before.
    glEnable(GL_SCISSOR_TEST);

    program->use();
    // Vertices are given in clip space.
    program->setUniformMatrix4Array(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX),
                                    Mat4::IDENTITY.m, 1);
    // drawQuad's colours are premultiplied, hence a source factor of one.
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // Client-side vertices: no array buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    for (const Field& f : fields) {
        const device::TextField& field = *f.field;
        scissorTo(f.frame, surfacePixels.height);

        if (!field.hasClearBackground()) {
            const float opaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            drawQuad(white, f.frame, surfacePixels, opaqueWhite);
        }
        if (field.hasBorder()) {
            const float grey[4] = {kBorderGrey, kBorderGrey, kBorderGrey, 1.0f};
            // The border is one point thick, rounded to whole pixels and at least 1: 2 pixels at
            // 2x, and 1 pixel at 0.4 pixels per point. The four strips overlap at the corners.
            const float w = std::max(1.0f, std::round(f.pixelsPerPoint));
            const Rect& r = f.frame;
            drawQuad(white, Rect(r.getMinX(), r.getMinY(), r.size.width, w), surfacePixels, grey);
            drawQuad(white, Rect(r.getMinX(), r.getMaxY() - w, r.size.width, w), surfacePixels, grey);
            drawQuad(white, Rect(r.getMinX(), r.getMinY(), w, r.size.height), surfacePixels, grey);
            drawQuad(white, Rect(r.getMaxX() - w, r.getMinY(), w, r.size.height), surfacePixels, grey);
        }

        // Text and caret are clipped to the part of the text area inside the frame. A field whose
        // text area lies outside its frame shows only background and border.
        const Rect area = intersect(f.textArea, f.frame);
        if (area.size.width <= 0.0f || area.size.height <= 0.0f) continue;
        scissorTo(area, surfacePixels.height);

        const uint32_t rgba = field.textColor();
        // textColor packs red, green, blue and alpha from the high byte down, so 0xFF000080 gives
        // alpha 128/255, about 0.5.
        const float alpha = static_cast<float>(rgba & 0xFFu) / 255.0f;
        const float caretWidth = std::max(1.0f, std::round(f.pixelsPerPoint));
        const bool editing = field.isFirstResponder();
        bool isPlaceholder = false;
        const Entry& entry = textFor(f, isPlaceholder);

        float textX = area.getMinX();
        const float textWidth = static_cast<float>(entry.width);
        // The text scrolls only while real text is being edited. For example, a 250-pixel text in
        // a 200-pixel area with a 2-pixel caret starts at maxX - 252, and the scissor cuts off its
        // first 52 pixels.
        if (editing && !isPlaceholder && textWidth + caretWidth > area.size.width) {
            // Keep the end, where typing goes, in sight.
            textX = area.getMaxX() - caretWidth - textWidth;
        }
        if (entry.texture) {
            const float height = static_cast<float>(entry.height);
            // Centring uses the unclipped text area, so a 30-pixel bitmap in a 40-pixel area sits
            // 5 pixels down.
            const float y = field.isContentVerticallyCentered()
                                ? f.textArea.getMinY() + (f.textArea.size.height - height) * 0.5f
                                : f.textArea.getMinY();
            const float textAlpha = isPlaceholder ? 1.0f : alpha;
            // The texture already holds the fill colour, so only the alpha scales it,
            // premultiplied on all four channels. The placeholder ignores the text colour's alpha.
            const float colour[4] = {textAlpha, textAlpha, textAlpha, textAlpha};
            drawQuad(entry.texture, Rect(textX, y, textWidth, height), surfacePixels, colour);
        }
        if (editing) {
            const float caretHeight =
                std::min(f.textArea.size.height, field.fontSize() * f.pixelsPerPoint * kCaretLineHeight);
            const float y = field.isContentVerticallyCentered()
                                ? f.textArea.getMinY() + (f.textArea.size.height - caretHeight) * 0.5f
                                : f.textArea.getMinY();
            const float x = isPlaceholder ? area.getMinX() : textX + textWidth;
            // The caret takes the text colour, with each channel premultiplied by its alpha to
            // match the blend function.
            const float colour[4] = {
                static_cast<float>((rgba >> 24) & 0xFFu) / 255.0f * alpha,
                static_cast<float>((rgba >> 16) & 0xFFu) / 255.0f * alpha,
                static_cast<float>((rgba >> 8) & 0xFFu) / 255.0f * alpha, alpha};
            drawQuad(white, Rect(x, y, caretWidth, caretHeight), surfacePixels, colour);
        }
    }

    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWasOn) glDisable(GL_SCISSOR_TEST);
    if (depthWasOn) glEnable(GL_DEPTH_TEST);
    if (stencilWasOn) glEnable(GL_STENCIL_TEST);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

const TextFieldOverlay::Entry& TextFieldOverlay::textFor(const Field& f, bool& isPlaceholder) {
    const device::TextField& field = *f.field;
    const std::string text = shownText(field, isPlaceholder);
    const float fontSize = field.fontSize() * f.pixelsPerPoint;
    const unsigned boxHeight = static_cast<unsigned>(std::max(0.0f, std::round(f.textArea.size.height)));
    const int vertical = field.isContentVerticallyCentered() ? 3 : 1;
    const Color3B fill = isPlaceholder ? kPlaceholderGrey
                                       : Color3B(static_cast<uint8_t>(field.textColor() >> 24),
                                                 static_cast<uint8_t>(field.textColor() >> 16),
                                                 static_cast<uint8_t>(field.textColor() >> 8));
    // The key covers everything that changes the bitmap. Font size and box height are in pixels,
    // so a change of scale also rebuilds the texture, and newline separators keep the parts from
    // running together.
    const std::string key = text + '\n' + field.fontName() + '\n' + std::to_string(fontSize) + '\n' +
                            std::to_string(boxHeight) + '\n' + std::to_string(vertical) + '\n' +
                            std::to_string(fill.r) + ',' + std::to_string(fill.g) + ',' + std::to_string(fill.b);

    // operator[] adds an entry for a field seen for the first time.
    Entry& entry = _entries[f.field];
    if (entry.key == key) return entry;
    if (entry.texture) entry.texture->release();
    // The old texture is released and the entry cleared before anything can fail, so a failed
    // rebuild leaves no stale texture behind.
    entry = Entry();
    // Remembered even when drawing fails, so a failure is logged once.
    entry.key = key;
    if (text.empty() || !(fontSize > 0.0f)) return entry;

    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(text, utf32)) {
        log("TextFieldOverlay: a text field's text is not UTF-8 and is not shown");
        return entry;
    }
    device::TextStyle style;
    style.fontName = field.fontName();
    style.fontSize = fontSize;
    style.boxHeight = boxHeight;
    style.vertical = vertical;
    style.horizontal = 1;
    style.fill = fill;
    device::TextBitmap bitmap;
    // The renderer is given the largest texture side; on failure the entry keeps its key and has
    // no texture.
    if (!device::renderText(utf32, style, largestTextureSide(), bitmap)) return entry; // logged there

    Texture2D* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        log("TextFieldOverlay: out of memory for a text field's texture");
        return entry;
    }
    // The content size equals the pixel size, and the stored width and height make the quad draw
    // one texel per surface pixel.
    if (!texture->initWithData(bitmap.rgba.data(), static_cast<int64_t>(bitmap.rgba.size()),
                               Texture2D::PixelFormat::RGBA8888, bitmap.width, bitmap.height,
                               Size(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)))) {
        log("TextFieldOverlay: a text field's text of %d x %d pixels could not be uploaded", bitmap.width,
            bitmap.height);
        // Only the overlay's own reference is dropped. The entry keeps its key, so the upload is
        // not tried again until the look changes.
        texture->release();
        return entry;
    }
    entry.texture = texture;
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    return entry;
}

Texture2D* TextFieldOverlay::whiteTexture() {
    // The texture is made on first use and kept until a paint finds no fields or the overlay is
    // destroyed. On failure null is returned and the next call tries again.
    if (_white) return _white;
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    if (!texture->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1.0f, 1.0f))) {
        texture->release();
        return nullptr;
    }
    _white = texture;
    return _white;
}

void TextFieldOverlay::drawQuad(Texture2D* texture, const Rect& rect, const Size& surfacePixels,
                                const float rgba[4]) {
    // Pixels (origin top-left) to clip space (origin centre, y up).
    const float left = rect.getMinX() / surfacePixels.width * 2.0f - 1.0f;
    // On a 640 x 480 surface, a rect from x 160 to 480 maps to -0.5 to 0.5, and y 0 maps to 1, the
    // top.
    const float right = rect.getMaxX() / surfacePixels.width * 2.0f - 1.0f;
    const float top = 1.0f - rect.getMinY() / surfacePixels.height * 2.0f;
    const float bottom = 1.0f - rect.getMaxY() / surfacePixels.height * 2.0f;
    // Triangle strip: top-left, bottom-left, top-right, bottom-right; the
    // texture's first row is its top.
    const GLfloat positions[] = {left, top, left, bottom, right, top, right, bottom};
    const GLfloat texCoords[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    GLfloat colours[16];
    for (int v = 0; v < 4; ++v) {
        for (int c = 0; c < 4; ++c) colours[v * 4 + c] = rgba[c];
    }
    GLStateCache::bindTexture2D(texture->getNameForDrawing());
    // The vertices come from client memory, which works because paintFields unbinds the array
    // buffer. glDrawArrays reads the local arrays before they go out of scope.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colours);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace kite
