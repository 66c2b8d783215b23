#pragma once

#include <map>
#include <vector>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "extension/Invocation.h"

namespace gx {

class EventListenerTouchOneByOne;

namespace extension {

// A touch control on a layer: enabled, selected and highlighted flags, a current state,
// its own one-by-one touch listener that swallows what it claims, and control events (a
// nine-bit mask) delivered to registered target-action pairs and to the script handlers
// of types 7 to 15.
class Control : public Layer {
public:
    // Only these become the current state; the per-state tables take any key.
    enum ControlStateFlag { STATE_NORMAL = 1, STATE_HIGHLIGHTED = 2, STATE_DISABLED = 4 };
    // Bit i reaches the script handler of type 7 + i.
    enum ControlEventBit {
        PRESSED = 1 << 0,
        DRAGGED_INSIDE = 1 << 1,
        DRAGGED_OUTSIDE = 1 << 2,
        DRAGGED_IN = 1 << 3,
        DRAGGED_OUT = 1 << 4,
        RELEASED_INSIDE = 1 << 5,
        RELEASED_OUTSIDE = 1 << 6,
        CANCELLED = 1 << 7,
        SPARE_EVENT = 1 << 8,
    };
    static constexpr int kEventBitCount = 9;

    Control();
    ~Control() override;

    std::string getDescription() const override;

    // Passed on to every child.
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Enabled and normal, with its touch listener.
    bool init() override;

    // The base claims no touch.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // Enabled is state 1, disabled state 4.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    // Shows the current state; nothing in the base.
    virtual void relayout() {}
    // Each set bit calls its target-action pairs, then hands the whole mask to the script
    // engine, which calls the handler of every set bit: a mask of n bits reaches each
    // script handler n times.
    virtual void fireControlEvents(int controlEvents);
    // One pair per set bit, in increasing order of the bits.
    virtual void addHandler(Ref* target, Invocation::Handler action, int controlEvents);
    // Null target and action empty the bits' lists; otherwise the pairs matching what is
    // given go.
    virtual void removeHandler(Ref* target, Invocation::Handler action, int controlEvents);
    // The touch in this control's node space.
    virtual Vec2 touchLocationInNode(Touch* touch) const;
    // The touch falls in the bounding box, seen from the parent.
    virtual bool containsTouch(Touch* touch) const;
    virtual ControlStateFlag currentState() const { return _state; }

    bool allParentsVisible() const;
    // The pairs registered for one event bit; empty when none.
    const std::vector<RefPtr<Invocation>>& handlersFor(int controlEvent) const;

protected:
    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    std::map<int, std::vector<RefPtr<Invocation>>> _handlers;
    bool _opacityModifyRGB = false;
    ControlStateFlag _state = STATE_NORMAL;
    RefPtr<EventListenerTouchOneByOne> _controlTouchListener;
};

} // namespace extension
} // namespace gx
