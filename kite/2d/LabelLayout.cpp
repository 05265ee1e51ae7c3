/*
 * Lays a label's text out in a LabelLayout::State, in which text, letters, shownCount, kernings,
 * lineCount and contentSize are shared by every step. layOut first runs placeLetters, which
 * positions each UTF-16 unit from the atlas's letter definitions, kerning and vertical alignment.
 * If the result is wider than the wrap width, wrapLines rewrites the text with line feeds,
 * recounts lines and kerning, and placeLetters runs again on the new text. alignLines finally
 * shifts whole lines sideways. The kernings must match the current text, and lineHeight and
 * lineCount must be set before placeLetters.
 */
#include "2d/LabelLayout.h"

#include <algorithm>

#include "2d/Font.h"
#include "base/Log.h"
#include "base/StringUtils.h"

namespace kite {

namespace {

// Removes trailing Unicode spaces so that a line does not end in blanks before the line feed that
// wrapLines adds.
void trimSpaces(std::u16string& text) {
    while (!text.empty() && StringUtils::isUnicodeSpace(text.back())) text.pop_back();
}

} // namespace

int32_t LabelLayout::countLines(const std::u16string& text) {
    if (text.empty()) return 0;
    // A trailing line feed does not start a line.
    return 1 + static_cast<int32_t>(std::count(text.begin(), text.end() - 1, u'\n'));
}

void LabelLayout::refreshKerning(State& state, const FontAtlas& atlas) {
    state.kernings.clear();
    int count = 0;
    // The font returns a new[] array of count entries, which is copied and then freed. With no
    // font, the kernings stay empty, and placeLetters then uses 0 for every letter.
    int* kernings = atlas.getFont() ? atlas.getFont()->kerningForText(state.text, count) : nullptr;
    if (kernings) {
        state.kernings.assign(kernings, kernings + count);
        delete[] kernings;
    }
}

bool LabelLayout::placeLetter(State& state, const Vec2& position, const AtlasLetter& definition, int32_t index) {
    // letters grows to reach the index but is never shrunk here, so entries past shownCount may
    // still hold an earlier layout.
    if (static_cast<size_t>(index) >= state.letters.size()) {
        state.letters.resize(static_cast<size_t>(index) + 1);
    }
    PlacedLetter& letter = state.letters[static_cast<size_t>(index)];
    letter.definition = definition;
    letter.position = position;
    letter.contentSize = Size(definition.width, definition.height);
    // The letter is counted as shown and stored even when its definition is invalid; the return
    // value only tells the caller whether to advance the pen.
    ++state.shownCount;
    return definition.validDefinition;
}

void LabelLayout::placeGap(State& state, int32_t index) {
    if (static_cast<size_t>(index) >= state.letters.size()) {
        state.letters.resize(static_cast<size_t>(index) + 1);
    }
    // A line feed is stored as an invalid letter, so that wrapLines and alignLines can tell it
    // from drawable letters.
    state.letters[static_cast<size_t>(index)].definition.validDefinition = false;
    ++state.shownCount;
}

void LabelLayout::placeLetters(State& state, const FontAtlas& atlas, float contentScale) {
    state.shownCount = 0;
    const size_t length = state.text.size();
    if (length == 0) return;
    const float s = contentScale;
    const float lineHeight = state.lineHeight;

    // With a height dimension, the block is cut to whole lines that fit. For example, a line
    // height of 20, five lines and a box of 50 (scale 1) give a total of 40, so TOP starts at 50,
    // CENTER at 45 and BOTTOM at 40. Without a height, the text starts at its own total.
    float total = lineHeight * static_cast<float>(state.lineCount);
    float top = total;
    const float boxHeight = static_cast<float>(state.dimensionsHeight) * s;
    if (state.dimensionsHeight != 0) {
        if (total > boxHeight && lineHeight > 0.0f) {
            total = lineHeight * static_cast<float>(static_cast<int>(boxHeight / lineHeight));
        }
        switch (state.vAlignment) {
        case TextVAlignment::TOP: top = boxHeight; break;
        case TextVAlignment::CENTER: top = (boxHeight + total) / 2.0f; break;
        case TextVAlignment::BOTTOM: top = total; break;
        }
    }

    float penX = 0.0f;
    float y = top;
    float longest = 0.0f;
    float lastWidth = 0.0f;    // of the last definition found, points
    float lastAdvance = -1.0f; // of the last definition looked up
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = state.text[i];
        AtlasLetter definition;
        float offX = -1.0f;
        float offY = -1.0f;
        float advance = -1.0f;
        if (atlas.findLetter(c, definition)) {
            offX = static_cast<float>(static_cast<int>(definition.offsetX));
            offY = static_cast<float>(static_cast<int>(definition.offsetY));
            advance = static_cast<float>(definition.xAdvance);
            lastWidth = definition.width;
        } else {
            definition.validDefinition = false;
        }
        lastAdvance = advance;

        if (c == u'\n') {
            placeGap(state, static_cast<int32_t>(i));
            y -= lineHeight;
            // Letters after this point are neither placed nor counted, so shownCount ends the
            // visible text. For example, a top of 40 and a line height of 20 allow two lines.
            if (y < lineHeight) break; // the next line does not fit
            penX = 0.0f;
            continue;
        }
        const float kerning = i < state.kernings.size() ? static_cast<float>(state.kernings[i]) : 0.0f;
        // The pen works in pixels, and positions are divided by the content scale into points.
        const Vec2 position((penX + offX + kerning) / s, (y - offY) / s);
        if (placeLetter(state, position, definition, static_cast<int32_t>(i))) {
            const float next = penX + kerning + advance;
            longest = std::max(longest, next);
            penX = next;
        } else {
            log("WARNING: can't find letter definition in font file for letter: U+%04X", static_cast<unsigned>(c));
        }
    }

    float width = longest;
    // When the last letter looked up advances less than its scaled width, the width uses the
    // glyph's edge instead. For example, longest 100, advance 8 and width 10 give 102.
    if (lastAdvance < lastWidth * s) {
        width = longest - lastAdvance + lastWidth * s;
    }
    const float height = state.dimensionsHeight != 0 ? boxHeight : total;
    state.contentSize = Size(width / s, height / s);
}

void LabelLayout::wrapLines(State& state, const FontAtlas& atlas, float scaleX) {
    const float maxWidth = static_cast<float>(state.maxLineWidth);
    // Only shown letters are read; text past them is dropped from the rebuilt string.
    const size_t shown = std::min(static_cast<size_t>(std::max(state.shownCount, 0)), state.text.size());
    std::u16string result;
    std::u16string word;
    bool wordStarted = false;
    bool lineStarted = false;
    float wordStart = -1.0f;
    float lineStart = -1.0f;

    size_t k = 0;
    while (k < shown) {
        // Line feeds end the line; other letters missing from the font go.
        while (k < shown && !state.letters[k].definition.validDefinition) {
            if (state.text[k] == u'\n') {
                trimSpaces(word);
                word.push_back(u'\n');
                result += word;
                word.clear();
                wordStarted = lineStarted = false;
                wordStart = lineStart = -1.0f;
            }
            ++k;
        }
        if (k >= shown) break;

        const char16_t c = state.text[k];
        const float x = state.letters[k].position.x;
        const float w = state.letters[k].contentSize.width;
        // Positions from the first placement are scaled by scaleX. lineStart is the x of the
        // line's first letter, and each fit test measures from it.
        if (!wordStarted) wordStart = scaleX * x;
        if (!lineStarted) lineStart = wordStart;

        bool consumed = true;
        if (StringUtils::isUnicodeSpace(c)) {
            word.push_back(c);
            result += word;
            word.clear();
            wordStarted = false;
            lineStarted = true;
            wordStart = -1.0f;
        } else if (!word.empty() && StringUtils::isCJKUnicode(word.back()) && !StringUtils::isCJKUnicode(c)) {
            // From CJK to another script: a new word.
            result += word;
            word.clear();
            word.push_back(c);
            wordStarted = false;
            lineStarted = true;
            wordStart = -1.0f;
        } else if (scaleX * (x + w) - lineStart <= maxWidth) {
            word.push_back(c);
            wordStarted = true;
            lineStarted = true;
        } else if (StringUtils::isCJKUnicode(c)) {
            // A CJK letter that does not fit starts the next line.
            trimSpaces(word);
            if (!word.empty()) {
                // The letter is not consumed, so it is tried again at the start of the new line.
                consumed = false;
            } else {
                word.push_back(c);
            }
            word.push_back(u'\n');
            result += word;
            word.clear();
            wordStarted = lineStarted = false;
            wordStart = lineStart = -1.0f;
        } else {
            // A word that does not fit moves to the next line.
            word.push_back(c);
            const bool onlyBlanks = std::all_of(result.begin(), result.end(), [](char16_t r) { return r == u' '; });
            // The whole word moves to the next line. wordStart is kept, so the next letter sets
            // the new lineStart from the word's start. A result of only blanks is dropped instead
            // of leaving an empty first line.
            if (!onlyBlanks) {
                trimSpaces(result);
                if (!result.empty()) result.push_back(u'\n');
            } else {
                result.clear();
            }
            wordStarted = true;
            lineStarted = false;
            lineStart = -1.0f;
        }
        if (consumed) ++k;
    }
    result += word;
    state.text = result;
    // The text has changed, so the line count and the kernings are rebuilt to match its new
    // indices.
    state.lineCount = countLines(state.text);
    refreshKerning(state, atlas);
}

void LabelLayout::alignLines(State& state) {
    const float boxWidth = static_cast<float>(state.dimensionsWidth);
    // The content widens to the width dimension, so that right and centre alignment use the box.
    if (boxWidth > state.contentSize.width) {
        state.contentSize = Size(boxWidth, state.contentSize.height);
    }
    const float width = state.contentSize.width;
    const size_t shown = std::min(static_cast<size_t>(std::max(state.shownCount, 0)), state.letters.size());
    size_t inLine = 0;   // characters collected for the current line
    size_t before = 0;   // characters of earlier lines
    size_t lineEnds = 0; // line ends passed
    for (size_t pos = 0; pos <= shown; ++pos) {
        // The shown count ends the text as its end does.
        const bool lineEnd = pos == shown || pos >= state.text.size() || state.text[pos] == u'\n';
        if (!lineEnd) {
            ++inLine;
            continue;
        }
        if (inLine == 0) {
            ++lineEnds;
            continue;
        }
        // Line feeds occupy indices too, so a line's first letter comes after the earlier letters
        // and every line end passed.
        const size_t first = before + lineEnds;
        const size_t last = first + inLine - 1;
        if (last < shown && state.letters[last].definition.validDefinition) {
            const float right = state.letters[last].position.x + state.letters[last].contentSize.width;
            float shift = 0.0f;
            // With a width of 200 and a line ending at 150, RIGHT shifts the line by 50 and CENTER
            // by 25.
            if (state.hAlignment == TextHAlignment::RIGHT) {
                shift = width - right;
            } else if (state.hAlignment == TextHAlignment::CENTER) {
                shift = width / 2.0f - right / 2.0f;
            }
            if (shift != 0.0f) {
                for (size_t i = first; i <= last && i < state.letters.size(); ++i) {
                    state.letters[i].position.x += shift;
                }
            }
        }
        // A line whose last letter is missing is left in place, and the
        // next line starts after it all the same.
        before += inLine;
        ++lineEnds;
        inLine = 0;
    }
}

void LabelLayout::layOut(State& state, const FontAtlas& atlas, float contentScale, float scaleX) {
    placeLetters(state, atlas, contentScale);
    // Wrapping runs only when a wrap width is set and the first placement is wider than it; the
    // second placement works on the wrapped text.
    if (state.maxLineWidth != 0 && state.contentSize.width > static_cast<float>(state.maxLineWidth)) {
        wrapLines(state, atlas, scaleX);
        placeLetters(state, atlas, contentScale);
    }
    // Alignment runs when a width dimension is set, or when a multi-line text is not left-aligned.
    if (state.dimensionsWidth != 0 || (state.lineCount >= 2 && state.hAlignment != TextHAlignment::LEFT)) {
        alignLines(state);
    }
}

} // namespace kite
