/*
 * Draws a text string from one of four sources: an outline-font atlas, a bitmap font, a character
 * map, or a system font rendered into a single texture. Setters only store values and set
 * _contentDirty or _systemFontDirty. The work happens later, in updateContent, which is called
 * from visit, getContentSize, getLetter and getStringNumLines. With an atlas, alignText adds one
 * SpriteBatchNode per extra atlas page (the label itself is page 0), lays the text out, and writes
 * one quad per letter through _reusedLetter. draw then queues either per-page QuadCommands or one
 * custom command that applies effects and the shadow. Without an atlas, updateContent makes a text
 * sprite child, and visit adds a shadow sprite if one is needed. Every atlas comes from
 * FontAtlasPool and is given back when it is replaced or when the label is destroyed.
 */
#include "2d/Label.h"

#include <algorithm>
#include <new>

#include "2d/FontAtlas.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

namespace {

// Nobody in the engine sends it; a program that drops the textures of an
// outline-font atlas can, with the atlas as user data.
const char* const kPurgeTexturesEvent = "__kt_FontAtlasPurgeTextures";
// The capacity passed to initWithTexture when the label first becomes the batch node for page 0.
constexpr int64_t kLabelCapacity = 30;
// The capacity of the batch nodes that alignText creates for atlas pages 1 and up.
constexpr int64_t kPageCapacity = 29;



} // namespace

// ---------------------------------------------------------------------------
// Creation

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas), _useDistanceField(useDistanceField), _useA8Shader(useA8Shader) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout.hAlignment = hAlignment;
    _layout.vAlignment = vAlignment;
    // _batchNodes[0] is always the label itself. This is why the cleanup loops start at index 1
    // and then resize to 1: they drop only the extra page nodes.
    _batchNodes.push_back(this);
    // Starts the label in the system-font state: Helvetica at size 12, no effect, no shadow.
    restoreDefaults();

    // The lambda captures this. The event's user data is cast to FontAtlas*, so a sender must put
    // the atlas there. onPurgeTextures ignores any atlas that is not this label's.
    _purgeTextureListener = EventListenerCustom::create(kPurgeTexturesEvent, [this](EventCustom* event) {
        onPurgeTextures(static_cast<FontAtlas*>(event->getUserData()));
    });
    // The listener is registered only when both it and a dispatcher exist. Otherwise the label
    // never receives the purge event.
    if (_purgeTextureListener && _eventDispatcher) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_purgeTextureListener, this);
    }
}

// Gives the atlas back to the pool and drops the label's hold on the reused letter sprite. Passing
// null to setPlainProgramState releases both program states that it had retained.
Label::~Label() {
    if (_fontAtlas) {
        FontAtlasPool::giveBack(_fontAtlas);
        _fontAtlas = nullptr;
    }
    KT_SAFE_RELEASE_NULL(_reusedLetter);
    setPlainProgramState(nullptr);
}

Label* Label::create() {
    Label* label = new (std::nothrow) Label();
    if (!label) {
        log("Label::create: out of memory");
        return nullptr;
    }
    // finishCreate receives whether setup succeeded; the failing paths of the other creators pass
    // false.
    return finishCreate(label, true);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (!label) {
        log("Label::createWithSystemFont: out of memory");
        return nullptr;
    }
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    // Negative sizes are clamped to 0 before the cast to unsigned, because casting a negative
    // float to unsigned is undefined. For example, a width of -5 becomes 0.
    label->setDimensions(static_cast<unsigned int>(std::max(dimensions.width, 0.0f)),
                         static_cast<unsigned int>(std::max(dimensions.height, 0.0f)));
    // These setters only record values; the text texture is made at the first refresh.
    label->setString(text);
    return finishCreate(label, true);
}

Label* Label::createWithTTF(const OutlineFontSpec& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    Label* label = new (std::nothrow) Label(nullptr, hAlignment);
    if (!label) {
        log("Label::createWithTTF: out of memory");
        return nullptr;
    }
    // On failure setTTFConfig has already reset the label to system-font defaults.
    if (!label->setTTFConfig(config)) return finishCreate(label, false);
    // A new label has no dimensions, so setWrapWidth takes effect here. A negative width becomes
    // 0.
    label->setWrapWidth(static_cast<unsigned int>(std::max(maxLineWidth, 0)));
    label->setString(text);
    return finishCreate(label, true);
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    Label* label = new (std::nothrow) Label(nullptr, hAlignment);
    if (!label) {
        log("Label::createWithBMFont: out of memory");
        return nullptr;
    }
    // Same pattern as createWithTTF: a failed font load resets the label and reports false.
    if (!label->setBMFontFilePath(bmfontFilePath, imageOffset)) return finishCreate(label, false);
    label->setWrapWidth(static_cast<unsigned int>(std::max(maxLineWidth, 0)));
    label->setString(text);
    return finishCreate(label, true);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    Label* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    // Unlike the other creators, an allocation failure is not logged here.
    return finishCreate(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    Label* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    return finishCreate(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    Label* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    return finishCreate(label, label->setCharMap(plistFile));
}

// Gives back any atlas and removes the extra page nodes. Clears the page-0 quads and drops the
// system-font sprite and its shadow. Then resets every font, effect and shadow field, so a failed
// font change leaves a plain system-font label.
void Label::restoreDefaults() {
    if (_fontAtlas) {
        for (size_t i = 1; i < _batchNodes.size(); ++i) removeOwnChild(_batchNodes[i]);
        _batchNodes.resize(1);
        FontAtlasPool::giveBack(_fontAtlas);
        _fontAtlas = nullptr;
    }
    // Letters of the old font must not be drawn again.
    if (_textureAtlas) _textureAtlas->removeAllQuads();
    // The quads were just cleared, so existing page commands are re-pointed and do not keep an old
    // quad count.
    pointPageCommandsAtCurrentQuads();
    if (_textSprite) {
        removeOwnChild(_textSprite);
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        removeOwnChild(_shadowNode);
        _shadowNode = nullptr;
    }
    _currentLabelType = SourceKind::SYSTEM_FONT;
    _currLabelEffect = TextEffect::NORMAL;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    _bmFontPath.clear();
    _fontConfig = OutlineFontSpec();
    _fontDefinition = SystemFontSpec();
    _compatibleMode = false;
    _commonLineHeight = 0.0f;
    _layout.lineHeight = 0.0f;
    _layout.shownCount = 0;
    _useDistanceField = false;
    _useA8Shader = false;
    _fontScale = 1.0f;
    _shadowEnabled = false;
    _shadowDirty = false;
    _shadowBlurRadius = 0;
    _effectColor = Color4B(0, 0, 0, 0);
    _effectColorF = Color4F(0, 0, 0, 1);
    _outlineSize = 0;
    // Drawn again, as system-font text, at the next refresh.
    _contentDirty = !_utf8Text.empty();
}

// ---------------------------------------------------------------------------
// Fonts

bool Label::setTTFConfig(const OutlineFontSpec& config) {
    // acquireOutline hands the label a reference, which the label must give back. If it fails, the
    // previous font is lost as well.
    FontAtlas* atlas = FontAtlasPool::acquireOutline(config);
    if (!atlas) {
        restoreDefaults();
        return false;
    }
    _systemFontDirty = false;
    _currentLabelType = SourceKind::OUTLINE_FONT;
    // setFontAtlas leaves shader choice to this function for outline fonts, because only here is
    // the effect known.
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    if (_fontConfig.outlineSize <= 0) {
        _currLabelEffect = TextEffect::NORMAL;
        updateShaderProgram();
        if (_fontConfig.distanceFieldEnabled) {
            // For example, fontSize 25 at content scale 1 gives a node scale of 0.5. getScaleX
            // divides this factor out again.
            setFontScale(static_cast<float>(_fontConfig.fontSize) / 50.0f * Director::contentScaleOrOne());
        }
    } else {
        // Outline glyphs use the outline program, so the distance-field and A8 flags are switched
        // off. The atlas was still acquired with the caller's config.
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = TextEffect::OUTLINE;
        updateShaderProgram();
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    // Same flow as setTTFConfig: on success the pool's reference becomes the label's; on failure
    // the label is reset.
    FontAtlas* atlas = FontAtlasPool::acquireBitmapFont(bmfontFilePath, imageOffset);
    if (!atlas) {
        restoreDefaults();
        return false;
    }
    _bmFontPath = bmfontFilePath;
    _currentLabelType = SourceKind::BITMAP_FONT;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    // The three char-map overloads differ only in how the pool finds or builds the atlas.
    FontAtlas* atlas = FontAtlasPool::acquireCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        restoreDefaults();
        return false;
    }
    _currentLabelType = SourceKind::CHAR_MAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasPool::acquireCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        restoreDefaults();
        return false;
    }
    _currentLabelType = SourceKind::CHAR_MAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* atlas = FontAtlasPool::acquireCharMap(plistFile);
    if (!atlas) {
        restoreDefaults();
        return false;
    }
    _currentLabelType = SourceKind::CHAR_MAP;
    setFontAtlas(atlas);
    return true;
}

// Replaces the label's atlas and takes over the reference the caller obtained from the pool.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    // Acquiring the same atlas again added a second reference, which is returned here so the label
    // holds one. The shader flags are not updated in this case.
    if (atlas == _fontAtlas) {
        FontAtlasPool::giveBack(atlas);
        return;
    }
    // Extra page nodes belong to the old atlas's pages, so they go before that atlas is given
    // back.
    if (_fontAtlas) {
        for (size_t i = 1; i < _batchNodes.size(); ++i) removeOwnChild(_batchNodes[i]);
        _batchNodes.resize(1);
        FontAtlasPool::giveBack(_fontAtlas);
    }
    _fontAtlas = atlas;
    // A null atlas leaves the label with no atlas. In that case the page-0 quads and line height
    // are not touched.
    if (!_fontAtlas) return;

    // Page 0's texture becomes the label's own batch texture. The first time, the label
    // initialises itself as a batch node with kLabelCapacity.
    Texture2D* page = _fontAtlas->getPage(0);
    if (_textureAtlas) {
        _textureAtlas->removeAllQuads();
        setTexture(page);
    } else {
        initWithTexture(page, kLabelCapacity);
    }
    pointPageCommandsAtCurrentQuads();
    // One sprite is created per label and reused to build every letter quad. The label retains it
    // and releases it in the destructor. Anchor (0,1) makes layout positions the letter's top-left
    // corner.
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        } else {
            log("Label: out of memory for the letter sprite");
        }
    }
    if (_reusedLetter && _textureAtlas) _reusedLetter->setBatchNode(this);

    _commonLineHeight = _fontAtlas->getLineHeight();
    _layout.lineHeight = _commonLineHeight;
    _contentDirty = true;
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // Outline fonts skip this step, because setTTFConfig chooses the program after deciding the
    // effect.
    if (_currentLabelType != SourceKind::OUTLINE_FONT) {
        _currLabelEffect = TextEffect::NORMAL;
        updateShaderProgram();
    }
}

// Only a real change sets _systemFontDirty. The next visit or getContentSize then drops any atlas
// and draws with the system font.
void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize != _systemFontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

// A shadow in the definition is turned into the label's own shadow and cleared in the copy, so the
// texture does not draw it as well. Opacity goes from 0..1 to 0..255; for example, 0.5 becomes
// 127. The blur value is passed on but enableShadow ignores it.
void Label::setFontDefinition(const SystemFontSpec& textDefinition) {
    _fontDefinition = textDefinition;
    if (_fontDefinition.shadow.shadowEnabled) {
        _fontDefinition.shadow.shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(_fontDefinition.shadow.shadowOpacity * 255)),
                     _fontDefinition.shadow.shadowOffset, static_cast<int>(_fontDefinition.shadow.shadowBlur));
    }
    // In compatible mode updateContent keeps this definition instead of rebuilding it from the
    // system-font fields, and visit skips its text-colour check.
    _compatibleMode = true;
}

// With _fontAtlas null, the next updateContent takes the system-font path. Clearing
// _systemFontDirty makes the drop happen once per change.
void Label::dropFontAtlas() {
    if (_fontAtlas) {
        for (size_t i = 1; i < _batchNodes.size(); ++i) removeOwnChild(_batchNodes[i]);
        _batchNodes.resize(1);
        if (_textureAtlas) _textureAtlas->removeAllQuads();
        FontAtlasPool::giveBack(_fontAtlas);
        _fontAtlas = nullptr;
        pointPageCommandsAtCurrentQuads();
    }
    _contentDirty = true;
    _systemFontDirty = false;
}

// ---------------------------------------------------------------------------
// Text and layout settings

void Label::setString(const std::string& text) {
    // Setting the same text again does nothing and does not mark the content dirty.
    if (text == _utf8Text) return;
    std::u16string utf16;
    if (!StringUtils::UTF8ToUTF16(text, utf16)) {
        // The text and its UTF-8 form stay the previous ones, together.
        log("Label::setString: the text is not UTF-8 and is ignored");
        return;
    }
    _utf8Text = text;
    // The UTF-16 copy is what layout works on, and wrapping may insert line feeds into it.
    // updateContent rebuilds it from _utf8Text.
    _layout.text = utf16;
    _contentDirty = true;
}

int Label::getStringNumLines() const {
    // A pending refresh is done first, through const_cast, so the count matches the current text.
    if (_contentDirty) const_cast<Label*>(this)->updateContent();
    return _layout.lineCount;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment != _layout.hAlignment || vAlignment != _layout.vAlignment) {
        _layout.hAlignment = hAlignment;
        _layout.vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setWrapWidth(unsigned int width) {
    // Ignored while a dimensions width is set, because setDimensions ties the wrap width to that
    // width.
    if (_layout.dimensionsWidth == 0 && width != _layout.maxLineWidth) {
        _layout.maxLineWidth = width;
        _contentDirty = true;
    }
}

// Sets the wrap width as well. For example, setDimensions(200, 0) wraps at 200, and a later
// setWrapWidth(100) is ignored until the width is 0 again.
void Label::setDimensions(unsigned int width, unsigned int height) {
    if (width != _layout.dimensionsWidth || height != _layout.dimensionsHeight) {
        _layout.dimensionsWidth = width;
        _layout.dimensionsHeight = height;
        _labelWidth = static_cast<float>(width);
        _labelHeight = static_cast<float>(height);
        _layout.maxLineWidth = width;
        _contentDirty = true;
    }
}

// ---------------------------------------------------------------------------
// Colours and effects

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    // The float copy feeds u_textColor in drawLetters; for example, 128 becomes about 0.502. No
    // dirty flag is set: visit notices a changed colour for system-font text and redraws it.
    _textColorF = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowColor = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a / 255.0f;
    // The offset is scaled by the content scale. For example, (2, -2) at scale 2 becomes (4, -4).
    // _shadowDirty makes visit recompute _shadowTransform.
    const float s = Director::contentScaleOrOne();
    _shadowOffset = Size(offset.width * s, offset.height * s);
    // The shadow is never blurred.
    _shadowBlurRadius = 0;
    // An existing shadow sprite is updated in place; otherwise visit creates one lazily.
    if (_textSprite && _shadowNode) {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
        _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _effectColor = outlineColor;
    _effectColorF = Color4F(outlineColor.r / 255.0f, outlineColor.g / 255.0f, outlineColor.b / 255.0f,
                            outlineColor.a / 255.0f);
    // The colour is stored even when the size is below 1, but then the effect does not change.
    if (outlineSize < 1) return;
    _outlineSize = outlineSize;
    // An outline font needs an atlas rendered with the new stroke width, so the font is
    // re-acquired. For other sources the effect flag alone applies; for system fonts updateContent
    // turns it into a stroke.
    if (_currentLabelType == SourceKind::OUTLINE_FONT && _fontConfig.outlineSize != outlineSize) {
        OutlineFontSpec config = _fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        updateShaderProgram();
    }
    _currLabelEffect = TextEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor) {
    // Glow needs a distance-field outline font. For any other source the call does nothing.
    if (_currentLabelType != SourceKind::OUTLINE_FONT) return;
    if (!_fontConfig.distanceFieldEnabled) {
        // The atlas is re-acquired without an outline and with distance fields, because
        // updateShaderProgram picks the glow program only when _useDistanceField is set.
        OutlineFontSpec config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = TextEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF = Color4F(glowColor.r / 255.0f, glowColor.g / 255.0f, glowColor.b / 255.0f, glowColor.a / 255.0f);
    updateShaderProgram();
}

void Label::disableEffect() {
    // An outline needs its own atlas, so turning it off re-acquires the font with outline size 0.
    if (_currLabelEffect == TextEffect::OUTLINE) {
        _fontConfig.outlineSize = 0;
        setTTFConfig(_fontConfig);
    }
    _currLabelEffect = TextEffect::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    // Also turns the shadow off and removes the system-font shadow sprite.
    _shadowEnabled = false;
    if (_shadowNode) {
        removeOwnChild(_shadowNode);
        _shadowNode = nullptr;
    }
}

// Chooses the GL program from the effect and flags. NORMAL gives distance-field normal, A8 label
// normal, or else the standard textured program; only the last one counts as plain and allows
// batching through quad commands. OUTLINE gives the outline program. GLOW without distance fields
// keeps the current program. Uniform locations are then read from whatever program is current.
void Label::updateShaderProgram() {
    const char* program = nullptr;
    bool effectUniform = false;
    bool plain = false; // the standard textured program
    switch (_currLabelEffect) {
    case TextEffect::NORMAL:
        plain = !_useDistanceField && !_useA8Shader;
        program = _useDistanceField ? GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL
                  : _useA8Shader    ? GLProgram::SHADER_NAME_LABEL_NORMAL
                                    : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
        break;
    case TextEffect::OUTLINE:
        program = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        effectUniform = true;
        break;
    case TextEffect::GLOW:
        if (_useDistanceField) {
            program = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
            effectUniform = true;
        }
        break;
    }
    if (program) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(program);
        if (state) setGLProgramState(state);
        setPlainProgramState(plain ? state : nullptr);
    }
    GLProgram* current = getGLProgram();
    if (!current) return;
    // u_effectColor is looked up only for effects that set it in drawLetters.
    if (effectUniform) _uniformEffectColor = current->getUniformLocation("u_effectColor");
    _uniformTextColor = current->getUniformLocation("u_textColor");
}

// Holds a reference to the plain state and to the no-MVP state that quad commands use. The two are
// released together. If the no-MVP state cannot be had, neither is kept, and
// drawsThroughQuadCommands then returns false. Passing the current state again returns early, so
// nothing is retained twice.
void Label::setPlainProgramState(GLProgramState* state) {
    if (state == _plainProgramState) return;
    KT_SAFE_RELEASE_NULL(_plainProgramState);
    KT_SAFE_RELEASE_NULL(_quadProgramState);
    if (!state) return;
    _quadProgramState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!_quadProgramState) return; // no batching without it
    _quadProgramState->retain();
    _plainProgramState = state;
    _plainProgramState->retain();
}

void Label::setFontScale(float fontScale) {
    _fontScale = fontScale;
    // Calls Node::setScale directly, because Label::setScale would multiply by _fontScale a second
    // time.
    Node::setScale(_fontScale);
}

// ---------------------------------------------------------------------------
// Refreshing

void Label::updateContent() {
    // Undo the line feeds an earlier wrap put in.
    std::u16string utf16;
    // If the stored UTF-8 no longer converts, the current UTF-16 text is kept.
    if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _layout.text = utf16;
    _layout.lineCount = LabelLayout::countLines(_layout.text);
    if (_fontAtlas) LabelLayout::refreshKerning(_layout, *_fontAtlas);

    // The system-font sprite and its shadow are rebuilt on every refresh; visit recreates the
    // shadow lazily.
    if (_textSprite) {
        removeOwnChild(_textSprite);
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        removeOwnChild(_shadowNode);
        _shadowNode = nullptr;
    }

    if (_fontAtlas) {
        alignText();
    } else {
        if (!_compatibleMode) {
            _fontDefinition.fontName = _systemFont;
            // The size is truncated; for example, 12.7 becomes 12.
            _fontDefinition.fontSize = static_cast<int>(_systemFontSize);
            _fontDefinition.alignment = _layout.hAlignment;
            _fontDefinition.vertAlignment = _layout.vAlignment;
            _fontDefinition.dimensions = Size(static_cast<float>(_layout.dimensionsWidth),
                                              static_cast<float>(_layout.dimensionsHeight));
            _fontDefinition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
            _fontDefinition.shadow.shadowEnabled = false;
            // On system fonts, the outline effect becomes a stroke in the texture definition,
            // using the effect colour.
            if (_currLabelEffect == TextEffect::OUTLINE && _outlineSize > 0) {
                _fontDefinition.stroke.strokeEnabled = true;
                _fontDefinition.stroke.strokeSize = static_cast<float>(_outlineSize);
                _fontDefinition.stroke.strokeColor = Color3B(_effectColor.r, _effectColor.g, _effectColor.b);
            } else {
                _fontDefinition.stroke.strokeEnabled = false;
            }
        }
        createSpriteForSystemFont();
    }
    _contentDirty = false;
}

// Turns the whole text into one texture and shows it through a child sprite. The local reference
// from new is released once the sprite exists. If the texture cannot be made, the content size
// becomes zero and no sprite is shown.
void Label::createSpriteForSystemFont() {
    _currentLabelType = SourceKind::SYSTEM_FONT;
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        log("Label: out of memory for a text texture");
        return;
    }
    if (!texture->initWithString(_utf8Text.c_str(), _fontDefinition)) {
        texture->release();
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    texture->release();
    if (!_textSprite) return;
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    // The blend function is applied only if one was set explicitly.
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    addOwnChild(_textSprite);
    // The new child is given the label's current displayed colour and opacity.
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

// The shadow shares the text texture, tinted with the shadow colour, faded by the shadow opacity
// and moved by the offset.
void Label::createShadowSpriteForSystemFont() {
    if (!_textSprite) return;
    _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    _shadowNode->setColor(_shadowColor);
    _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    addOwnChild(_shadowNode);
}

void Label::alignText() {
    // Empty text returns here, before the quads are cleared.
    if (!_fontAtlas || _layout.text.empty()) return;

    for (SpriteBatchNode* node : _batchNodes) {
        if (node->getTextureAtlas()) node->getTextureAtlas()->removeAllQuads();
    }
    // This may add atlas pages, so the page nodes are extended afterwards. Each new page gets a
    // batch node anchored at (0,1) at the origin.
    _fontAtlas->renderMissingLetters(_layout.text);

    const size_t pages = _fontAtlas->getPages().size();
    for (size_t page = _batchNodes.size(); page < pages; ++page) {
        Texture2D* texture = _fontAtlas->getPage(static_cast<int>(page));
        SpriteBatchNode* node = texture ? SpriteBatchNode::createWithTexture(texture, kPageCapacity) : nullptr;
        if (!node) {
            log("Label: no batch node for glyph page %zu", page);
            // Later pages get no node, so writeLetterQuads skips their letters.
            break;
        }
        node->setAnchorPoint(Vec2(0.0f, 1.0f));
        node->setPosition(Vec2::ZERO);
        addOwnChild(node);
        _batchNodes.push_back(node);
    }

    _layout.lineHeight = _commonLineHeight;
    // getScaleX excludes the distance-field font scale, so layout sees the user's own scale.
    LabelLayout::layOut(_layout, *_fontAtlas, Director::contentScaleOrOne(), getScaleX());
    Node::setContentSize(_layout.contentSize);

    // Letter sprites of page 0 (getLetter): gone past the text's end, the
    // others follow their letter.
    const int length = static_cast<int>(_layout.text.size());
    // Copied because removing children changes _children during the loop.
    std::vector<Node*> children(_children.begin(), _children.end());
    for (Node* child : children) {
        const int tag = child->getTag();
        // Letter sprites carry their letter index as tag. Own children use tag -1 (addOwnChild)
        // and are skipped. Sprites at or past the text length are removed. Shown letters get their
        // current page and rect.
        if (tag >= length) {
            SpriteBatchNode::removeChild(child, true);
        } else if (tag >= 0 && tag < _layout.shownCount) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                const AtlasLetter& letter = _layout.letters[static_cast<size_t>(tag)].definition;
                sprite->setTexture(_fontAtlas->getPage(letter.textureID));
                sprite->setTextureRect(Rect(letter.U, letter.V, letter.width, letter.height));
            }
        }
    }
    writeLetterQuads();
    updateColor();
    pointPageCommandsAtCurrentQuads();
}

// Appends one quad per shown, valid letter to the end of its page's atlas. The index is stored in
// atlasIndex so getLetter can attach a sprite to that quad. For example, letters on pages 0, 1, 0
// get indices 0, 0, 1.
void Label::writeLetterQuads() {
    if (!_reusedLetter) return;
    for (int i = 0; i < _layout.shownCount; ++i) {
        PlacedLetter& letter = _layout.letters[static_cast<size_t>(i)];
        if (!letter.definition.validDefinition) continue;
        const size_t page = static_cast<size_t>(letter.definition.textureID);
        if (page >= _batchNodes.size()) continue;
        SpriteBatchNode* node = _batchNodes[page];
        if (!node->getTextureAtlas()) continue;
        // In the page's batch node first, so the texture coordinates are
        // taken from that page.
        _reusedLetter->setBatchNode(node);
        const Rect rect(letter.definition.U, letter.definition.V, letter.definition.width, letter.definition.height);
        _reusedLetter->setTextureRect(rect, false, rect.size);
        _reusedLetter->setPosition(letter.position);
        const int64_t index = node->getTextureAtlas()->getTotalQuads();
        letter.atlasIndex = static_cast<int32_t>(index);
        node->insertQuadFromSprite(_reusedLetter, index);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Nothing is drawn or refreshed for empty text or a hidden label.
    if (!_visible || _utf8Text.empty() || !isVisitableByVisitingCamera()) return;
    // Dropping the atlas must come before the refresh, because updateContent chooses its path by
    // whether an atlas remains.
    if (_systemFontDirty) dropFontAtlas();
    if (_contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow transform is found by moving the position by the offset and transforming. The
    // position is then restored and the transform marked dirty again, so the label's own transform
    // is recomputed. This runs only when the shadow changed or the parent's transform did.
    if (_shadowEnabled && _shadowBlurRadius <= 0 && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        markTransformDirty();
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        markTransformDirty();
        _shadowDirty = false;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);
    if (_textSprite) {
        // A text colour changed since the text was drawn (a definition set
        // directly keeps its own colour).
        if (!_compatibleMode && _fontDefinition.fontFillColor != Color3B(_textColor.r, _textColor.g, _textColor.b)) {
            updateContent();
        }
        // The shadow sprite is created lazily here after updateContent removed it.
        if (_shadowEnabled && !_shadowNode) createShadowSpriteForSystemFont();
        if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
        if (_textSprite) _textSprite->visit(renderer, _modelViewTransform, flags);
    } else {
        // Atlas-based text is drawn by draw, in either of its two routes.
        draw(renderer, _modelViewTransform, flags);
    }
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Visibility is computed only when the transform changed and is cached in _insideBounds.
    if (flags & FLAGS_TRANSFORM_DIRTY) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;
    if (drawsThroughQuadCommands()) {
        queuePageQuads(renderer, transform);
        return;
    }
    _customCommand.init(_globalZOrder);
    const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    // transform is captured by value because the command runs later, during rendering.
    _customCommand.func = [this, transform, transformUpdated]() { drawLetters(transform, transformUpdated); };
    renderer->addCommand(&_customCommand);
}

void Label::drawLetters(const Mat4& transform, bool /*transformUpdated*/) {
    if (!_textureAtlas) return;
    // Nothing to draw when only page 0 exists and it has no quads.
    if (_batchNodes.size() == 1 && _textureAtlas->getTotalQuads() == 0) return;
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    // Only outline-font programs read u_textColor.
    if (_currentLabelType == SourceKind::OUTLINE_FONT) {
        program->setUniformFloat4(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b, _textColorF.a);
    }
    if (_currLabelEffect == TextEffect::OUTLINE || _currLabelEffect == TextEffect::GLOW) {
        program->setUniformFloat4(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                  _effectColorF.a);
    }

    // For example, a shadow opacity of 0.5 with displayed opacity 200 draws the shadow at 100. The
    // label's own opacity and colour are restored before the second pass.
    if (_shadowEnabled && _shadowBlurRadius <= 0) {
        // The shadow pass: the quads in the shadow's colour, drawn at the
        // shadow's offset; then the label's own colour again.
        const Color3B ownColor = _realColor;
        const uint8_t opacity = _displayedOpacity;
        _displayedOpacity = static_cast<uint8_t>(_shadowOpacity * _displayedOpacity);
        setColor(_shadowColor);
        program->setUniformsForBuiltinsWithMatrix(_shadowTransform);
        updateLetterSprites();
        for (SpriteBatchNode* node : _batchNodes) {
            if (node->getTextureAtlas()) node->getTextureAtlas()->drawQuads();
        }
        _displayedOpacity = opacity;
        setColor(ownColor);
    }

    program->setUniformsForBuiltinsWithMatrix(transform);
    updateLetterSprites();
    for (SpriteBatchNode* node : _batchNodes) {
        if (node->getTextureAtlas()) node->getTextureAtlas()->drawQuads();
    }
}

// Batching needs: a texture atlas, the no-MVP state, the plain program, an atlas source that is
// not an outline font, no effect and no shadow. Otherwise the custom command draws.
bool Label::drawsThroughQuadCommands() const {
    if (!_textureAtlas || !_quadProgramState || getGLProgramState() != _plainProgramState) return false;
    if (_currentLabelType == SourceKind::OUTLINE_FONT || _currLabelEffect != TextEffect::NORMAL || _shadowEnabled) {
        return false;
    }
    // The renderer keeps the order of equal non-zero global orders only by
    // chance: letters on two pages drawn in one command keep theirs.
    if (_globalZOrder != 0.0f) {
        int pagesWithQuads = 0;
        for (SpriteBatchNode* node : _batchNodes) {
            if (node->getTextureAtlas() && node->getTextureAtlas()->getTotalQuads() > 0) ++pagesWithQuads;
        }
        if (pagesWithQuads > 1) return false;
    }
    return true;
}

// Command objects are created per page on first need and kept for later frames. Empty pages are
// skipped.
void Label::queuePageQuads(Renderer* renderer, const Mat4& transform) {
    // Now, not at render time: the renderer copies the quads when it fills
    // its batch, after every node was visited.
    updateLetterSprites();
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        if (!atlas || atlas->getTotalQuads() == 0) continue;
        while (_pageCommands.size() <= page) _pageCommands.push_back(std::make_unique<QuadCommand>());
        QuadCommand& command = *_pageCommands[page];
        Texture2D* texture = atlas->getTexture();
        // A page without a texture is drawn with texture name 0.
        command.init(_globalZOrder, texture ? texture->getNameForDrawing() : 0, _quadProgramState, _blendFunc,
                     atlas->getQuads(), atlas->getTotalQuads(), transform);
        renderer->addCommand(&command);
    }
}

// Re-initialises every existing page command after the quads or page nodes change, so none points
// at old quads. The order, blend, model-view and program state are kept. When batching no longer
// applies, each command gets no quads and a count of 0.
void Label::pointPageCommandsAtCurrentQuads() {
    if (_pageCommands.empty()) return;
    const bool drawable = drawsThroughQuadCommands();
    for (size_t page = 0; page < _pageCommands.size(); ++page) {
        QuadCommand& command = *_pageCommands[page];
        TextureAtlas* atlas = page < _batchNodes.size() ? _batchNodes[page]->getTextureAtlas() : nullptr;
        if (!drawable) atlas = nullptr; // drawn by the custom command from the next frame on
        Texture2D* texture = atlas ? atlas->getTexture() : nullptr;
        const BlendFunc blend = command.getBlendType();
        const Mat4 modelView = command.getModelView();
        command.init(command.getGlobalOrder(), texture ? texture->getNameForDrawing() : 0, command.getGLProgramState(), blend,
                     atlas ? atlas->getQuads() : nullptr, atlas ? atlas->getTotalQuads() : 0, modelView);
    }
}

// Only letter sprites (tag >= 0, from getLetter) are updated, so that moves made through them
// reach their quads. Own children carry tag -1.
void Label::updateLetterSprites() {
    for (SpriteBatchNode* node : _batchNodes) {
        for (Node* child : node->getChildren()) {
            if (child->getTag() >= 0) child->updateTransform();
        }
    }
}

// ---------------------------------------------------------------------------
// Letters

Sprite* Label::getLetter(int letterIndex) {
    // System-font text has no per-letter quads, so no letter sprite can exist.
    if (_systemFontDirty || _currentLabelType == SourceKind::SYSTEM_FONT) return nullptr;
    if (_contentDirty) updateContent();
    // Index must be within the shown letters; a system-font sprite left from an earlier refresh
    // also means no letters.
    if (_textSprite || letterIndex < 0 || letterIndex >= _layout.shownCount) return nullptr;
    const PlacedLetter& letter = _layout.letters[static_cast<size_t>(letterIndex)];
    if (!letter.definition.validDefinition) return nullptr;
    const size_t page = static_cast<size_t>(letter.definition.textureID);
    if (page >= _batchNodes.size()) return nullptr;
    // Letter sprites live in their page's batch node.
    SpriteBatchNode* node = _batchNodes[page];
    // A sprite already made for this index is returned again; it is found by its tag.
    if (auto* existing = dynamic_cast<Sprite*>(node->getChildByTag(letterIndex))) return existing;

    const Rect rect(letter.definition.U, letter.definition.V, letter.definition.width, letter.definition.height);
    Sprite* sprite = Sprite::createWithTexture(_fontAtlas->getPage(static_cast<int>(page)), rect);
    if (!sprite) return nullptr;
    sprite->setBatchNode(node);
    // letter.position is the top-left corner, so the sprite is placed at the letter's centre. For
    // example, (10, 40) with an 8 x 12 letter gives (14, 34).
    sprite->setPosition(Vec2(letter.position.x + letter.definition.width / 2.0f,
                             letter.position.y - letter.definition.height / 2.0f));
    sprite->setOpacity(_realOpacity);
    // The sprite is attached to the quad writeLetterQuads made at atlasIndex, with the letter
    // index as tag.
    node->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

void Label::onPurgeTextures(FontAtlas* atlas) {
    // Applies only to an outline-font label that uses the purged atlas.
    if (_fontAtlas == nullptr || _currentLabelType != SourceKind::OUTLINE_FONT || atlas != _fontAtlas) return;
    std::vector<Node*> children(_children.begin(), _children.end());
    // Removes every child of the label, including page nodes, letter sprites and any text sprite.
    // The batch list is then cut back to the label itself before the text is rebuilt.
    for (Node* child : children) SpriteBatchNode::removeChild(child, true);
    _batchNodes.resize(1);
    pointPageCommandsAtCurrentQuads();
    if (_contentDirty) {
        updateContent();
    } else {
        alignText();
    }
}

// ---------------------------------------------------------------------------
// Node overrides

void Label::addOwnChild(Node* child) {
    // Tag -1 marks the node as the label's own. alignText and updateLetterSprites skip it, and
    // Node::addChild is used because Label::addChild ignores every call.
    Node::addChild(child, 0, -1);
}

void Label::removeOwnChild(Node* child) {
    Node::removeChild(child, true);
}

std::string Label::getDescription() const {
    std::string utf8;
    StringUtils::UTF16ToUTF8(_layout.text, utf8);
    // The text shown is the UTF-16 layout text converted back, so it may include line feeds added
    // by wrapping.
    return StringUtils::format("<Label | Tag = %d, Label = '%s'>", _tag, utf8.c_str());
}

void Label::setScale(float scale) {
    // For distance-field fonts the user's scale is multiplied by the font scale. For example, font
    // scale 0.5 and setScale(2) give a node scale of 1.0, and getScaleX then reports 2.
    Node::setScale(_useDistanceField ? scale * _fontScale : scale);
}

void Label::setScaleX(float scaleX) {
    Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX);
}

void Label::setScaleY(float scaleY) {
    Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY);
}

float Label::getScaleX() const {
    // Reverses the multiplication done by the setters, so callers get back the scale they set.
    return _useDistanceField ? _scaleX / _fontScale : _scaleX;
}

float Label::getScaleY() const {
    return _useDistanceField ? _scaleY / _fontScale : _scaleY;
}

const Size& Label::getContentSize() const {
    // const_cast lets a getter run the pending font drop and refresh, so the size reflects the
    // current text.
    Label* self = const_cast<Label*>(this);
    if (_systemFontDirty) self->dropFontAtlas();
    if (_contentDirty) self->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    // Called for its refresh, so the box uses an up-to-date content size.
    getContentSize(); // refreshes first
    return Node::getBoundingBox();
}

// Children added from outside are silently dropped.
void Label::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {
    // Labels draw only their own children.
}

void Label::sortAllChildren() {
    // The letters' order is the layout's.
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    // For example, real opacity 200 under a parent at 128 gives 200 x 128 / 255 = 100.4, stored as
    // 100. The system-font sprites receive the product.
    _displayedOpacity = static_cast<uint8_t>(static_cast<double>(_realOpacity) * parentOpacity / 255.0);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's channel in the same way as opacity.
    _displayedColor.r = static_cast<uint8_t>(static_cast<double>(_realColor.r) * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(static_cast<double>(_realColor.g) * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(static_cast<double>(_realColor.b) * parentColor.b / 255.0);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

// Writes one colour to all four corners of every quad on every page. A label with no texture atlas
// is skipped.
void Label::updateColor() {
    if (!_textureAtlas) return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // With opacity-modified RGB the colour is premultiplied; for example, red 255 at opacity
        // 128 becomes 128.
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* node : _batchNodes) {
        TextureAtlas* atlas = node->getTextureAtlas();
        if (!atlas || atlas->getTotalQuads() == 0) continue;
        TexturedQuad* quads = atlas->getQuads();
        const int64_t count = atlas->getTotalQuads();
        for (int64_t i = 0; i < count; ++i) {
            quads[i].tl.colors = color;
            quads[i].bl.colors = color;
            quads[i].tr.colors = color;
            quads[i].br.colors = color;
        }
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // _blendFuncDirty makes sprites created later, such as the system-font text and its shadow,
    // take this function too.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

} // namespace kite
