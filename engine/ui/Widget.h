#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "2d/ProtectedNode.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutParameterProtocol.h"

namespace gx {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class GLProgramState;
class Texture2D;
class Touch;

namespace ui {

class LayoutComponent;

// The base of every user-interface element: a protected node (subclasses keep their
// renderer nodes in the protected list) with an enabled / bright / highlighted look shown
// through three hooks, its own touch listener with an enlargeable hit area, touch phases
// passed up to ancestor widgets, callbacks for owners and scripts, sizes and positions
// relative to the parent, flips through the sign of the scale, and layout parameters.
//
// Widget.cpp holds life, state, callbacks and focus; WidgetTouch.cpp the touch handling
// and hit tests; WidgetSize.cpp sizes, positions, flips and layout parameters;
// WidgetClone.cpp the clone.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    // The numbers reach the scripts.
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    typedef std::function<void(Ref*, TouchEventType)> TouchCallback;
    typedef std::function<void(Ref*)> ClickCallback;
    typedef std::function<void(Ref*, int)> EventCallback;

    // Autoreleased; null when init fails.
    static Widget* create();

    Widget();
    ~Widget() override;

    bool init() override;
    std::string getDescription() const override;

    // State. Enabling also brightens, disabling darkens.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // Bright shows the normal look (again, even when already normal); dark the disabled one.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Only a change of style shows a look.
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }

    // Touch: the widget's own one-by-one listener, which swallows the touches it claims.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Ignored while touch is off; false without a listener.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // Scales the touch area about the content's centre; a component of 0 or below never hits.
    void setHitFactor(const Vec2& factor) { _hitFactor = factor; }
    const Vec2& getHitFactor() const { return _hitFactor; }
    // Whether the screen point, seen through the camera, falls on the hit area; hitPoint
    // receives the local point when given.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    // Through the camera visiting now: false outside touch dispatch and drawing.
    virtual bool hitTest(const Vec2& point) const;
    // Whether the point lies inside every clipping container above the widget.
    bool isClippingParentContainsPoint(const Vec2& point);
    // Hands the phase to the parent when it is a widget, with this widget's hit camera.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Ancestors see the phases of a touch owned by a descendant; the base passes it on up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    GX_SCRIPT_SAFE("runs the widget's own touch handling for the touch given, as its listener does")
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the widget's own touch handling for the touch given, as its listener does")
    virtual void handleTouchMoved(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the widget's own touch handling for the touch given, as its listener does")
    virtual void handleTouchEnded(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the widget's own touch handling for the touch given, as its listener does")
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // Callbacks, each replacing the one before. The widget calls the touch and click
    // callbacks; subclasses call the widget event callback with their own event codes.
    void addTouchEventListener(const TouchCallback& callback);
    void addClickEventListener(const ClickCallback& callback);
    virtual void addWidgetEventCallback(const EventCallback& callback);
    // Kept for scripts only.
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // Flips: the visible scale keeps its size and takes the sign of the flip.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override { return getScaleX(); }
    void setScale(float scaleX, float scaleY) override;

    // Size and position (WidgetSize.cpp).
    void setContentSize(const Size& contentSize) override;
    virtual void setWidgetSize(const Size& size) { setContentSize(size); }
    const Size& getCustomSize() const { return _customSize; }
    virtual const Size& getLayoutSize() { return _contentSize; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The content size always follows the requested size.
    void setUnifySizeEnabled(bool enabled) { _unifySize = enabled; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    // Size and position requests are left to a layout component.
    void setLayoutComponentEnabled(bool enabled) { _layoutComponentEnabled = enabled; }
    bool isLayoutComponentEnabled() const { return _layoutComponentEnabled; }
    // With the layout component on, also tells the component whether to use percent sizes.
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    // With the layout-component flag these go through the widget's layout component.
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent();
    // With the layout component on, also turns the component's percent positions on or off.
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    // Both forms keep the position percent in step while running under a widget parent.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    // Re-applies the size and position modes against the parent's content size.
    GX_SCRIPT_SAFE("lays the widget out again for its parent's size") void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    // The anchor point in world space.
    Vec2 getWorldPosition() const;
    // Edges in the parent's space: of the bounding box, or with the process-wide flag set,
    // of the unscaled content around the position.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    static void setContentSizeInsteadBoundingBox(bool enabled);
    static bool isContentSizeInsteadBoundingBox();

    // The node that draws the widget, and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // Layout parameters, one per kind; null is ignored. The kind stored last is the one
    // answered.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;

    // Focus (WidgetFocus.cpp): at most one widget of the process is the focused one; it
    // is not retained, and its destruction switches D-pad navigation off.
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocusEnabled() const { return _focusEnabled; }
    // True makes this widget the focused widget; false leaves that as it is.
    void setFocused(bool focused);
    bool isFocused() const { return _focused; }
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    // Nothing when this widget is focused; otherwise focus moves here with one focus event.
    void requestFocus();
    // Calls the focus-change callables of both widgets and sends a focus event; either
    // may be null.
    void dispatchFocusEvent(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // Lost becomes unfocused, gained focused; either may be null.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The widget that takes focus from `current` in the direction; a search that finds
    // nothing new answers the current (or the focused) widget.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Moves focus on releases of the direction-pad keys (159 left to 162 down).
    static void enableDpadNavigation(bool enabled);
    std::function<void(Widget*, Widget*)> focusChangedCallback;
    std::function<Widget*(FocusDirection)> nextFocusCallback;

    class FocusNavigationController;

    // A widget of the same class with this one's properties and clones of its widget
    // children; autoreleased.
    Widget* clone();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    // Makes the widget's own parts; init calls it once, whatever calls init again (a script's
    // init after `new`, which initialises already).
    virtual void createRenderers() {}
    virtual void handleSizeChanged();
    // The three looks.
    virtual void showNormalState() {}
    virtual void showPressedState() {}
    virtual void showDisabledState() {}
    // Fits the renderers before each draw.
    virtual void adaptRenderers() {}
    // Phase callbacks; each holds a reference on the widget while owner code runs.
    void dispatchPushDown();
    void dispatchMove();
    virtual void dispatchReleaseUp();
    virtual void dispatchCancelUp();
    // For subclasses: their own event code to the widget event callback.
    void dispatchWidgetEvent(int eventCode);

    // For subclasses after their renderer changed size.
    void applyRendererSize(const Size& rendererSize);
    // Re-applies the colour and opacity cascade to the renderer children.
    void refreshDisplayedColorAndOpacity();
    GLProgramState* getNormalProgramState(Texture2D* texture) const;
    GLProgramState* getGrayProgramState(Texture2D* texture) const;

    // Clone steps.
    virtual Widget* createCloneInstance();
    virtual void copyTypeSpecificProperties(Widget* model);
    virtual void cloneChildWidgets(Widget* model);
    void copyWidgetProperties(Widget* model);

    // The widget's layout component, added when it has none.
    LayoutComponent* ensureLayoutComponent();

    // The nearest ancestor node that is a widget.
    static Widget* findAncestorWidget(Node* node);
    // The parameter the widget keeps for the kind, current or not; null when none.
    static LayoutParameter* storedLayoutParameter(const Widget* widget, LayoutParameter::Type type);

    bool _renderersCreated = false;
    bool _layoutComponentEnabled = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlighted = false;
    bool _affectedByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hit = false;
    // The camera through which the current touch began; not owned.
    // The camera the touch began through; a script may remove it during the touch.
    TrackedRef<const Camera> _hitCamera;
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<LayoutParameter::Type, RefPtr<LayoutParameter>> _layoutParameters;
    LayoutParameter::Type _currentLayoutType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    TouchCallback _touchCallback;
    ClickCallback _clickCallback;
    EventCallback _eventCallback;
    std::string _callbackType;
    std::string _callbackName;
    Vec2 _hitFactor{1.0f, 1.0f};

    // The widget search without the next-focus callable: the parent layout continues.
    Widget* continueFocusSearch(FocusDirection direction, Widget* current);

    // On destruction: a focused widget switches navigation off and clears the statics.
    void forgetFocus();

    static Widget* _focusedWidget;
    static std::unique_ptr<FocusNavigationController> _focusNavigationController;

private:
    // The parent's content size (a widget parent's, or a plain node's); zero without parent.
    Size parentContentSize() const;
};

} // namespace ui
} // namespace gx
