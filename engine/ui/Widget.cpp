/*
 * Runs a widget's life, its look, its touch listener and its callbacks. init makes the renderers
 * through a virtual hook and sets the first look after that, since enabled, bright and highlighted
 * changes end in the show hooks that subclasses override. Touches arrive through a listener held
 * only while touch is enabled; its phases go to the handleTouch methods, and the dispatch methods
 * run the owner's callbacks. The focused-widget pointer is shared by the whole class, so a release
 * may move focus and destruction must not leave it pointing here.
 */
#include "ui/Widget.h"

#include <new>

#include "base/ScriptEngineProtocol.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "renderer/GLProgramState.h"

namespace gx {
namespace ui {

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a widget whose
    // init failed.
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's callbacks capture this as a raw pointer, so the dispatcher must drop them
    // before the widget's memory goes.
    if (_touchListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_touchListener.get());
    forgetFocus();
}

bool Widget::init() {
    if (!ProtectedNode::init())
        return false;
    // The hook is called from init rather than the constructor, where a subclass override would
    // not be reached yet.
    if (!_renderersCreated) {
        _renderersCreated = true;
        createRenderers();
    }
    setBright(true);
    focusChangedCallback = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    nextFocusCallback = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const {
    return "Widget";
}

void Widget::onEnter() {
    // A true answer from the script ends the method here: neither the layout update nor the base
    // onEnter runs.
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    if (!_layoutComponentEnabled)
        updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    // Fitting comes before the base visit so that this frame draws the new sizes; a hidden widget
    // is not fitted until it is visited visible.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        // Resetting the style makes setBrightStyle see a change. With NORMAL already stored, its
        // equality check would return early and the disabled look would stay on screen.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        showDisabledState();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        showNormalState();
        break;
    case BrightStyle::HIGHLIGHT:
        showPressedState();
        break;
    default:
        break;
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    // A dark widget records the flag but keeps its disabled look, and the stored bright style does
    // not change.
    if (_bright)
        setBrightStyle(_highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        showDisabledState();
}

void Widget::setTouchEnabled(bool enabled) {
    // Enabling twice would otherwise replace the stored listener while the first one was still
    // registered with the dispatcher.
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener.reset(EventListenerTouchOneByOne::create());
        _touchListener->setSwallowTouches(true);
        // Each phase holds the widget: its listeners, and those of the ancestors it passes the
        // touch to, may remove or empty it while the phase still has work to do.
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            RefPtr<Widget> hold(this);
            return handleTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) {
            RefPtr<Widget> hold(this);
            handleTouchMoved(touch, event);
        };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) {
            RefPtr<Widget> hold(this);
            handleTouchEnded(touch, event);
        };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            RefPtr<Widget> hold(this);
            handleTouchCancelled(touch, event);
        };
        if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
    } else {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener.get());
        _touchListener.reset();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    // The setting lives in the listener alone, so switching touch off and on again brings back
    // swallowing.
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const {
    return _touchListener && _touchListener->isSwallowTouches();
}

void Widget::addTouchEventListener(const TouchCallback& callback) {
    _touchCallback = callback;
}

void Widget::addClickEventListener(const ClickCallback& callback) {
    _clickCallback = callback;
}

void Widget::addWidgetEventCallback(const EventCallback& callback) {
    _eventCallback = callback;
}

// Each dispatch holds a reference on the widget and calls a copy of the callback, so the
// callback may release the widget or replace itself.
void Widget::dispatchPushDown() {
    RefPtr<Widget> hold(this);
    if (TouchCallback callback = _touchCallback)
        callback(this, TouchEventType::BEGAN);
}

void Widget::dispatchMove() {
    RefPtr<Widget> hold(this);
    if (TouchCallback callback = _touchCallback)
        callback(this, TouchEventType::MOVED);
}

void Widget::dispatchReleaseUp() {
    RefPtr<Widget> hold(this);
    // Focus moves before the callbacks run, so they already see this widget asking for focus.
    if (_focusEnabled && _focusedWidget != this)
        requestFocus();
    if (TouchCallback callback = _touchCallback)
        callback(this, TouchEventType::ENDED);
    // The click callback is read after the touch callback returns, so one set during ENDED is used
    // for this same release.
    if (ClickCallback callback = _clickCallback)
        callback(this);
}

void Widget::dispatchCancelUp() {
    RefPtr<Widget> hold(this);
    if (TouchCallback callback = _touchCallback)
        callback(this, TouchEventType::CANCELLED);
}

void Widget::dispatchWidgetEvent(int eventCode) {
    RefPtr<Widget> hold(this);
    if (EventCallback callback = _eventCallback)
        callback(this, eventCode);
}

void Widget::refreshDisplayedColorAndOpacity() {
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::getNormalProgramState(Texture2D* texture) const {
    return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture);
}

GLProgramState* Widget::getGrayProgramState(Texture2D* texture) const {
    return GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", texture);
}

Widget* Widget::findAncestorWidget(Node* node) {
    // The search starts at the parent, so a widget is not its own answer, and plain nodes are
    // stepped over: for widget A holding node B holding widget C, C gives A.
    for (Node* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent))
            return widget;
    }
    return nullptr;
}

} // namespace ui
} // namespace gx
