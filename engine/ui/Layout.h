#pragma once

#include <new>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "base/TrackedRef.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"
#include "ui/ClippingContainer.h"
#include "ui/LayoutProtocol.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {

class DrawNode;
class GroupCommand;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class Scale9Sprite;

// The widget that holds other widgets: a solid or gradient colour background and a
// nine-slice background image (protected children below the content), clipping of its
// children by a stencil or by the scissor box (nested scissor layouts intersect their
// boxes), and a layout type that places the widget children in a pass run before drawing.
//
// Layout.cpp holds life, children, the layout pass, sizes and the clone;
// LayoutBackground.cpp the colour layers and the background image; LayoutClipping.cpp the
// stencil and scissor clipping; LayoutCulling.cpp the skipping of far children by a scroll
// view's inner container.
class Layout : public Widget, public LayoutProtocol, public ClippingContainer {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Autoreleased; null when init fails.
    static Layout* create();
    // The object factory's creator.
    static Ref* createInstance();

    Layout();
    ~Layout() override;

    bool init() override;
    std::string getDescription() const override;

    // Widget children get the layout parameter the type needs when they lack it.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }

    // Background colour (LayoutBackground.cpp).
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return _color; }
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _colorVector; }

    // Background image (LayoutBackground.cpp). An empty name is ignored.
    void setBackGroundImage(const std::string& fileName, TextureSource source = TextureSource::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void removeBackGroundImage();
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    ResourceFileInfo getRenderFile() const;

    // Clipping (LayoutClipping.cpp).
    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor box in world points: this layout's rectangle inside every clipping
    // layout above it; computed when marked dirty, cached otherwise.
    const Rect& getClippingRect();
    void markClippingRectDirty() { _clippingRectDirty = true; }

    // The layout pass: at most once per dirty state.
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _layoutDirty = true; }
    void doLayout() override;
    LayoutManager* makeLayoutManager() override;
    Size getLayoutAreaSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutChildren() const override { return _children; }
    // For linear types: the children's sizes with their margins, one after the other.
    Size getAutoLayoutSize();
    void setAutoSize(bool autoSize) { _autoSize = autoSize; }
    bool getAotoSize() const { return _autoSize; }

    // Focus (LayoutFocus.cpp): the search walks the children in layout order, enters
    // nested layouts, wraps round in a looping layout and hands focus that enters a layout
    // to the child nearest to (or farthest from) the focused widget.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Picks the index of the child that receives focus handed into the layout.
    std::function<int(FocusDirection, Widget*)> passFocusCallback;

    void onEnter() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    // Also its background image, colour layers and clipping stencil.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // The clipping stencil enters and leaves after the protected children.
    void passToParts(LifeCyclePass pass, std::uint32_t call) override;
    // Any child leaving marks the layout for doing again.
    void onChildDetached(Node* child) override;
    // The boxes' creators: a new box initialised (with a size when given), autoreleased;
    // null when init fails.
    template <class Box> static Box* createBox(const Size* size) {
        auto* box = new (std::nothrow) Box();
        if (box && (size ? box->initWithSize(*size) : box->init())) {
            box->autorelease();
            return box;
        }
        delete box;
        return nullptr;
    }
    // A box's init: a layout of the given type, with a size when given.
    bool initBox(Type type, const Size* size);

    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    // Focus search steps (LayoutFocus.cpp).
    Widget* handFocusToChild(FocusDirection direction, Widget* current);
    Widget* previousFocusTarget(FocusDirection direction, Widget* current);
    Widget* nextFocusTarget(FocusDirection direction, Widget* current);
    // After a candidate is found: a layout takes focus in, a widget receives it; null
    // while the candidate has focus disabled.
    Widget* focusCandidate(FocusDirection direction, Widget* current, Widget* candidate);
    // The answer when a search cannot move: the layout it stands on, or the focused widget.
    static Widget* focusStays(Widget* current);
    // The first widget child at the index or after it, else the first before it; null
    // without widget children.
    Widget* childWidgetAtOrAfter(int index) const;
    bool hasFocusEnabledChild() const;
    int firstFocusEnabledChildIndex() const;
    void chooseChildSearch(FocusDirection direction, Widget* base);
    // Depth first: the first widget below that is not a layout.
    Widget* firstNonLayoutWidget() const;
    int nearestChildIndex(FocusDirection direction, Widget* base) const;
    int farthestChildIndex(FocusDirection direction, Widget* base) const;
    float nearestDistanceTo(Widget* base) const;
    float farthestDistanceTo(Widget* base) const;
    Size accumulatedLayoutSize() const;
    static Vec2 worldCenterOf(Widget* widget);
    // Whether nothing lies beyond the widget in the direction in the layouts above it.
    static bool isAtContainerEdge(Widget* widget, FocusDirection direction);
    // Whether a layout above the widget wraps focus round in the direction.
    static bool ancestorLoopsFocus(Widget* widget, FocusDirection direction);

    // A widget below this layout whose touch the layout follows, known without a reference:
    // children can be removed or destroyed in the middle of a touch, and another object can
    // then take the same address.
    using TouchingChild = TrackedRef<Widget>;
    static void followTouchingChild(TouchingChild& child, Widget* widget);
    // The widget while it lives and still sits below this layout; cleared (null) once not.
    const Widget* touchingChild(TouchingChild& child) const;
    // An intercept flag left by a child that is gone stops holding the layout's own touches.
    void dropInterceptionOfAGoneChild();

    // Gives a widget child the parameter kind the layout type needs.
    void supplyLayoutParameter(Node* child);
    // False when the image cannot be made a protected child (the tree's depth cap).
    [[nodiscard]] bool addBackGroundImage();
    void fitBackGroundImage();
    void updateStencilShape();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // Makes the layout a scroll view's inner container: while the view (its parent) clips,
    // it skips the children that lie farther than one view size from the view, so a long
    // list costs a frame what its near part costs.
    static void skipFarChildren(Layout* container);
    // The region of the layout, in its own space, whose children are visited; false when
    // every child must be visited.
    bool findNearRegion(Rect* region) const;
    void nearChildrenVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags,
                           const Rect& region);

    bool _backGroundScale9Enabled = false;
    RefPtr<Scale9Sprite> _backGroundImage; // a protected child, kept alive
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureSource _backGroundImageSource = TextureSource::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor{255, 255, 255};
    std::uint8_t _backGroundImageOpacity = 255;
    RefPtr<LayerColor> _colorLayer;       // a protected child, kept alive
    RefPtr<LayerGradient> _gradientLayer; // a protected child, kept alive
    Color3B _color{255, 255, 255};
    Color3B _startColor{255, 255, 255};
    Color3B _endColor{255, 255, 255};
    Vec2 _colorVector{0.0f, -1.0f};
    std::uint8_t _colorOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    RefPtr<DrawNode> _clippingStencil;
    bool _previousScissorEnabled = false;
    Rect _previousScissorRect;
    Rect _clippingRect;
    bool _clippingRectDirty = true;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    // Made on the first stencil visit: it takes a render queue of the renderer.
    std::unique_ptr<GroupCommand> _groupCommand;
    CustomCommand _beforeStencilCommand;
    CustomCommand _stencilDrawnCommand;
    CustomCommand _afterStencilCommand;
    CustomCommand _beforeScissorCommand;
    CustomCommand _afterScissorCommand;
    bool _layoutDirty = true;
    bool _interceptTouch = false;
    // The child whose touch set the intercept flag.
    TouchingChild _interceptingChild;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _focusPassing = false;
    bool _autoSize = false;
    bool _skipsFarChildren = false;
    // The dirty flags that skipped children missed: handed to every visited child until a
    // visit skips none, so a child coming back into view never draws with an old transform.
    std::uint32_t _flagsMissedBySkipped = 0;
};

} // namespace ui
} // namespace gx
