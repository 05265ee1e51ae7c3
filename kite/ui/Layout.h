// kite::ui::Layout: the container widget. It arranges its widget children
// with a layout manager (absolute, vertical, horizontal or relative), paints
// a background (solid colour, gradient and an image, optionally stretched as
// a nine-slice sprite), can clip its children to its
// rectangle (stencil buffer or scissor test) and moves focus between its
// children. Layout is lazy: changes mark the container and the next visit
// arranges the children once.
//
// The object factory knows the class as "Layout" from start-up on, also in
// programs that never name the class.
//
// Ownership:
// - create() returns an autoreleased container; createInstance() is the
//   same, as the factory's Ref*.
// - Children are the node's (retained by the child list). A widget child
//   added to a vertical, horizontal or relative container is given a fitting
//   layout parameter (retained by the child) when it has none.
// - The colour and gradient layers (z-order -2) and the background image
//   (z-order -1), all tag -1, are protected children, owned through the
//   protected list; the accessors' pointers stay valid while they are there.
// - The stencil shape (a draw node) is retained while stencil clipping is on;
//   it is not a child.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/Types.h"  // Color3B
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace kite {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int { NONE = 0, SOLID = 1, GRADIENT = 2 };
    enum class BackGroundImageSource : int { LOCAL_FILE = 0, SPRITE_FRAME = 1 };

    // A new autoreleased container (keeps the size it is given, placed by
    // its lower-left corner); null when it cannot initialise.
    static Layout* create();
    // create() for the object factory.
    static Ref* createInstance();

    // ---- children (widget children get a fitting parameter; every change
    //      marks the layout) ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout ----
    // Stores the type, supplies fitting parameters to the widget children
    // and marks the layout.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Marks the layout, so the next visit arranges the children again (after
    // a parameter changed, for instance).
    void requestDoLayout() { _doLayoutDirty = true; }
    // Arranges the children now when marked.
    void doLayout() override;
    // A new autoreleased manager for the type; null for absolute.
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override;
    const Vector<Node*>& getLayoutElements() const override;

    // ---- background colour ----
    // Replaces the colour layer of the old type by one of the new type.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour (also given to the colour layer when present).
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _color; }
    // The gradient's colours (also given to the gradient layer when present).
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    // The gradient's direction (also given to the gradient layer when present).
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    LayerColor* getBackGroundColorLayer() const { return _colorRender; }
    LayerGradient* getBackGroundGradientLayer() const { return _gradientRender; }

    // ---- background image ----
    // A file or a sprite-frame name; an empty name is ignored. The image is
    // centred; with nine-slicing on it is stretched to the container's size.
    void setBackGroundImage(const std::string& name, BackGroundImageSource source = BackGroundImageSource::LOCAL_FILE);
    const std::string& getBackGroundImageName() const { return _backGroundImageFileName; }
    BackGroundImageSource getBackGroundImageSource() const { return _bgImageTexType; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    // Also given to the image when present.
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    // The image's nine-slice sprite, or null before the first image or
    // nine-slice switch.
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }

    // ---- clipping ----
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The world rectangle scissor clipping uses: this container's box, cut
    // to the enclosing clipping container's rectangle. Recomputed after a
    // size change, an entry, or a change of the world transform.
    const Rect& getClippingRect();
    // Stencil-clipping containers being drawn right now, minus one.
    static int getStencilLayerCount();

    // ---- focus ----
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Picks the index of the child that takes the focus passed into this
    // container from `base`.
    std::function<int(FocusDirection direction, Widget* base)> onPassFocusToChild;

    // ---- node ----
    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    ~Layout() override;

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

private:
    // ---- children ----
    void supplyTheLayoutParameterLackToChild(Widget* child);

    // ---- clipping ----
    // Stencil clipping: the container's rectangle marks this container's
    // stencil bit; its children draw only where this bit and every
    // enclosing stencil container's bit are set.
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    // Clears this container's stencil bit over the whole screen.
    void drawFullScreenQuadClearStencil();
    // The stencil shape: the content rectangle.
    void setStencilClippingSize(const Size& size);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    Layout* getClippingParent();

    // ---- focus ----
    Size getLayoutAccumulatedSize() const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    float calculateNearestDistance(Widget* baseWidget) const;
    float calculateFarthestDistance(Widget* baseWidget) const;
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex() const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget();
    Widget* getChildWidgetByIndex(long index) const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool checkFocusEnabledChild() const;
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // What moving past the last child in `direction` gives.
    Widget* focusAtEndOfChildren(FocusDirection direction, Widget* current);
    // The focus handed to a chosen child: into it when it is a container,
    // else announced and returned.
    Widget* focusChild(FocusDirection direction, Widget* current, Widget* child);

    // ---- background ----
    // Makes the image node: nine-slicing off, centred, a protected child.
    void addBackGroundImage();
    void centreBackGroundImage();

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;  // protected child, or null
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundImageSource _bgImageTexType = BackGroundImageSource::LOCAL_FILE;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    LayerColor* _colorRender = nullptr;        // protected child, or null
    LayerGradient* _gradientRender = nullptr;  // protected child, or null
    Color3B _color = Color3B::WHITE;
    Color3B _startColor = Color3B::WHITE;
    Color3B _endColor = Color3B::WHITE;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    uint8_t _colorOpacity = 255;

    // ---- clipping ----
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;  // not retained; valid while computing
    bool _clippingRectDirty = true;
    // What the cached rectangle was computed from.
    Mat4 _clippingRectWorldTransform;
    Rect _clippingRectParentRect;
    bool _clippingRectHadParent = false;
    // Scissor state found before this container's children.
    bool _scissorOldEnabled = false;
    int _scissorOldBox[4] = {0, 0, 0, 0};

    DrawNode* _clippingStencil = nullptr;  // retained while stencil clipping is on
    // Stencil state found before this container's clipping, given back after.
    bool _currentStencilEnabled = false;
    uint32_t _currentStencilWriteMask = ~0u;
    uint32_t _currentStencilFunc = 0x0207;  // GL_ALWAYS
    int32_t _currentStencilRef = 0;
    uint32_t _currentStencilValueMask = ~0u;
    uint32_t _currentStencilFail = 0x1E00;  // GL_KEEP
    uint32_t _currentStencilPassDepthFail = 0x1E00;
    uint32_t _currentStencilPassDepthPass = 0x1E00;
    bool _currentDepthWriteMask = true;
    // This container's bit and every lower one.
    uint32_t _mask_layer_le = 0;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    // ---- layout ----
    Type _layoutType = Type::ABSOLUTE;
    bool _doLayoutDirty = true;
    bool _isFocusPassing = false;
    // Set while focus is being passed into this container; a second pass
    // into it meanwhile cannot get anywhere new.
    bool _passingFocusIn = false;
};

} // namespace ui
} // namespace kite
