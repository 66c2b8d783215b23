/*
 * Keeps an item's enabled and selected flags and runs its activation. A new item is disabled until
 * initItem enables it, and activate does nothing while it is disabled. selected and unselected
 * change only the flag here; they are virtual, so an item kind can add to them.
 */
#include "2d/MenuItem.h"

#include <cstdio>
#include <new>

#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

MenuItem* MenuItem::create() {
    return create(Callback());
}

MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initItem(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initItem(const Callback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

std::string MenuItem::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<MenuItem | tag = %d>", _tag);
    return text;
}

void MenuItem::activate() {
    if (!_enabled)
        return;
    // The callback or the script may drop the last other reference to the item.
    RefPtr<MenuItem> keep(this);
    // Through a copy: the callback may replace itself.
    if (const auto callback = _callback)
        callback(this);
    // Runs after the callback and uses this item, which the reference taken above keeps alive.
    // Without an engine the event is dropped.
    if (_scriptType == kScriptTypeLua) {
        if (ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine()) {
            BasicScriptData data(this);
            ScriptEvent event(kMenuClickedEvent, &data);
            engine->sendEvent(event);
        }
    }
}

void MenuItem::selected() {
    _selected = true;
}

void MenuItem::unselected() {
    _selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
}

// At position (100,50), size 40 by 20 and a centred anchor, the origin is (80,40). Scale and
// rotation are not applied.
Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

} // namespace gx
