// kite::Label: the engine's text node. It shows a UTF-8 string in one of
// four ways: letters from an outline-font atlas (optionally with a distance
// field, an outline or a glow), from a bitmap-font atlas (all the game's
// text), from a character map, or the whole text drawn by the device's
// system-font text drawing into one texture.
//
// In the atlas modes the label is a sprite batch node whose quads are the
// letters: page 0 of the atlas is held by the label's own texture atlas,
// every further page by a child batch node. One reused sprite writes each
// letter's quad (LabelLayout decides where). A plain label (bitmap font or
// character map, no shadow, no effect, the standard textured program) queues
// one quad command per page, which the renderer merges with neighbours of
// the same material; any other label draws its pages itself in a custom
// command, one draw call per page and pass. Setters only mark the label
// dirty; the next visit, content-size or bounding-box query, or getLetter
// rebuilds it.
//
// Ownership: create* return autoreleased labels (null when the font cannot
// be loaded). The label holds one counted reference to its atlas from the
// atlas pool (FontAtlasPool) and hands it back when it changes font or goes;
// it retains the reused letter sprite and the two program states the quad
// commands are chosen and drawn with. Queued quad commands read the pages'
// quads when the frame is rendered; a refresh in between points them at the
// new quads. Its page batch nodes, the text sprite and the shadow sprite are
// ordinary children. Sprites returned by getLetter are children of the
// page's batch node, valid while the label keeps them (until the text
// shrinks past them). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/FontAtlasPool.h"
#include "2d/LabelLayout.h"
#include "2d/LabelProtocol.h"
#include "2d/SpriteBatchNode.h"
#include "base/SystemFontSpec.h"
#include "base/Types.h"
#include "base/math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"

namespace kite {

class EventListenerCustom;
class FontAtlas;
class GLProgramState;
class Sprite;
class Texture2D;

enum class TextEffect : int32_t {
    NORMAL = 0,
    OUTLINE = 1,
    GLOW = 3,
};

class Label : public SpriteBatchNode, public LabelProtocol {
public:
    enum class SourceKind : int32_t {
        OUTLINE_FONT = 0,
        BITMAP_FONT = 1,
        CHAR_MAP = 2,
        SYSTEM_FONT = 3,
    };
    using PlacedLetter = LabelLayout::PlacedLetter;

    // An empty system-font label.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const OutlineFontSpec& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    // ---- font ----
    // Each returns false after restoreDefaults (a system-font label) when
    // the font cannot be loaded.
    virtual bool setTTFConfig(const OutlineFontSpec& config);
    virtual const OutlineFontSpec& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }
    // Takes the atlas (one counted reference from the pool, which the label
    // hands back later); the same atlas again only gives the extra back.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    // A system-font definition used as it is (not rebuilt from the label).
    virtual void setFontDefinition(const SystemFontSpec& textDefinition);
    const SystemFontSpec& getFontDefinition() const { return _fontDefinition; }
    SourceKind getLabelType() const { return _currentLabelType; }

    // ---- text ----
    // A text that is not UTF-8 is refused (logged): the label keeps its text.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    // The current text's length in UTF-16 units.
    int getTextLength() const { return static_cast<int>(_layout.text.size()); }
    int getStringLength() const { return getTextLength(); }
    int getStringNumLines() const;

    // ---- layout ----
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _layout.vAlignment); }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _layout.vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_layout.hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _layout.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _layout.vAlignment; }
    // Wraps lines at this width (points) unless a width dimension is set.
    void setWrapWidth(unsigned int width);
    void setMaxLineWidth(unsigned int width) { setWrapWidth(width); }
    unsigned int getMaxLineWidth() const { return _layout.maxLineWidth; }
    void setWidth(unsigned int width) { setDimensions(width, _layout.dimensionsHeight); }
    void setHeight(unsigned int height) { setDimensions(_layout.dimensionsWidth, height); }
    void setDimensions(unsigned int width, unsigned int height);
    Size getDimensions() const {
        return Size(static_cast<float>(_layout.dimensionsWidth), static_cast<float>(_layout.dimensionsHeight));
    }
    float getLineHeight() const { return _commonLineHeight; }
    // The layout of the last refresh (tests and tools).
    const LabelLayout::State& getLayout() const { return _layout; }

    // ---- colours and effects ----
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    TextEffect getEffect() const { return _currLabelEffect; }
    bool isShadowEnabled() const { return _shadowEnabled; }

    // ---- letters ----
    // The sprite of one letter, made on demand; null for system-font
    // labels, an index past the shown letters or a letter the font lacks.
    virtual Sprite* getLetter(int letterIndex);

    // ---- refreshing ----
    virtual void updateContent();
    virtual void alignText();
    virtual void updateShaderProgram();

    // ---- node overrides ----
    // "<Label | Tag = %d, Label = '%s'>"
    std::string getDescription() const override;
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    float getScaleX() const override;
    float getScaleY() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // Labels take no children from outside (their own are added directly).
    void addChild(Node* child, int zOrder, int tag) override;
    using SpriteBatchNode::addChild;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& blendFunc) override;

protected:
    Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false, bool useA8Shader = false);
    ~Label() override;

    // Back to an empty system-font label: the atlas handed back, letters,
    // batch nodes and effects dropped.
    void restoreDefaults();
    void dropFontAtlas();
    void createSpriteForSystemFont();
    void createShadowSpriteForSystemFont();
    void writeLetterQuads();
    void drawLetters(const Mat4& transform, bool transformUpdated);
    // True when the label's pages can go to the renderer as quad commands:
    // nothing is drawn twice (shadow), no uniform is set per label (outline
    // font, outline, glow) and the program is the standard textured one
    // this label chose itself.
    bool drawsThroughQuadCommands() const;
    void queuePageQuads(Renderer* renderer, const Mat4& transform);
    // Points the page commands, which may be queued for the frame being
    // drawn, at the pages' quads as they are now (none for a page that went
    // or a label that no longer draws through them): a refresh between the
    // label's visit and the frame's rendering may have moved or dropped them.
    void pointPageCommandsAtCurrentQuads();
    // Letter sprites made by getLetter write their own quads.
    void updateLetterSprites();
    // Remembers the program state updateShaderProgram set, when it is the
    // standard textured one (null otherwise).
    void setPlainProgramState(GLProgramState* state);
    void onPurgeTextures(FontAtlas* atlas);
    void addOwnChild(Node* child);
    void removeOwnChild(Node* child);
    void setFontScale(float fontScale);

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    SourceKind _currentLabelType = SourceKind::SYSTEM_FONT;
    std::vector<SpriteBatchNode*> _batchNodes; // [0] is the label itself
    FontAtlas* _fontAtlas = nullptr;
    OutlineFontSpec _fontConfig;
    Sprite* _textSprite = nullptr;
    SystemFontSpec _fontDefinition;
    bool _compatibleMode = false;
    Sprite* _reusedLetter = nullptr; // retained
    float _commonLineHeight = 0.0f;
    LabelLayout::State _layout;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    std::string _utf8Text;
    float _fontScale = 1.0f;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    TextEffect _currLabelEffect = TextEffect::NORMAL;
    Color4B _effectColor = Color4B(0, 0, 0, 0);
    Color4F _effectColorF = Color4F(0, 0, 0, 1);
    int32_t _uniformEffectColor = 0;
    int32_t _uniformTextColor = 0;
    CustomCommand _customCommand;
    // One per page that had quads when the label was drawn; never shrunk,
    // so a command queued earlier in the frame stays where it is.
    std::vector<std::unique_ptr<QuadCommand>> _pageCommands;
    // The standard textured state this label set on itself, and the state
    // its quad commands draw with (the same shader for positions the renderer
    // has already moved into view space). Both retained; null unless the
    // label's program is the standard one.
    GLProgramState* _plainProgramState = nullptr;
    GLProgramState* _quadProgramState = nullptr;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;
    Color3B _shadowColor = Color3B::BLACK;
    float _shadowOpacity = 0.0f;
    Sprite* _shadowNode = nullptr;
    int _outlineSize = 0;
    Color4B _textColor = Color4B(255, 255, 255, 255);
    Color4F _textColorF = Color4F(1, 1, 1, 1);
    bool _blendFuncDirty = false;
    bool _insideBounds = true;
    EventListenerCustom* _purgeTextureListener = nullptr;
};

} // namespace kite
