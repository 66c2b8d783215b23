#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace gx {

// A node that a menu selects while a finger is on it and activates when the finger
// lifts there. Activation calls the callback, then the item's script tap handler when the
// item was made under the Lua engine.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    // Autoreleased; an empty callback is allowed.
    static MenuItem* create();
    static MenuItem* create(const Callback& callback);

    // Every item kind initialises through here.
    bool initItem(const Callback& callback);
    std::string getDescription() const override;

    // Only while enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const Callback& callback) { _callback = callback; }
    // The content rectangle in the parent's space, placed by the anchor point.
    Rect rect() const;

protected:
    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

} // namespace gx
