#include "2d/MenuItemLabel.h"

#include <new>

#include "actions/ActionInterval.h"
#include "base/RefPtr.h"

namespace gx {

namespace {

// Scales the target uniformly to an end value over the duration.
class Zoom : public ActionInterval {
public:
    static Zoom* create(float duration, float scale) {
        auto* zoom = new (std::nothrow) Zoom();
        if (!zoom)
            return nullptr;
        zoom->initWithDuration(duration);
        zoom->_endScale = scale;
        zoom->autorelease();
        return zoom;
    }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _startScaleX = target->getScaleX();
        _startScaleY = target->getScaleY();
        _startScaleZ = target->getScaleZ();
    }

    void update(float t) override {
        if (!_target)
            return;
        _target->setScaleX(_startScaleX + (_endScale - _startScaleX) * t);
        _target->setScaleY(_startScaleY + (_endScale - _startScaleY) * t);
        _target->setScaleZ(_startScaleZ + (_endScale - _startScaleZ) * t);
    }

    Zoom* clone() const override { return create(_duration, _endScale); }

private:
    float _endScale = 1.0f;
    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
};

} // namespace

MenuItemLabel* MenuItemLabel::create(Node* label) {
    return create(label, Callback());
}

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemLabel();
    if (item && item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback) {
    initItem(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B(255, 255, 255);
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label)
        removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::activate() {
    if (!_enabled)
        return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled)
        return;
    MenuItem::selected();
    // A zoom still running started from the scale before it: keep that one.
    if (Action* running = getActionByTag(kZoomActionTag))
        stopAction(running);
    else
        _originalScale = getScale();
    if (Action* zoom = Zoom::create(0.1f, _originalScale * 1.2f)) {
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void MenuItemLabel::unselected() {
    if (!_enabled)
        return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    if (Action* zoom = Zoom::create(0.1f, _originalScale)) {
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (_enabled != enabled) {
        if (!enabled) {
            _colorBackup = getColor();
            setColor(_disabledColor);
        } else {
            setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace gx
