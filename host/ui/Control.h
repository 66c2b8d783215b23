#pragma once

#include <functional>
#include <vector>

#include "host/ui/View.h"

namespace host {

// Control states, combinable; Normal is none of them.
enum ControlState : unsigned {
    kControlStateNormal = 0,
    kControlStateHighlighted = 1,
    kControlStateDisabled = 2,
    kControlStateSelected = 4,
};

enum ControlEvent : unsigned {
    kControlEventTouchDown = 1,
    kControlEventTouchUpInside = 1u << 6,
    kControlEventTouchUpOutside = 1u << 7,
    kControlEventValueChanged = 1u << 12,
    kControlEventEditingDidBegin = 1u << 16,
    kControlEventEditingChanged = 1u << 17,
    kControlEventEditingDidEnd = 1u << 18,
};

// A view that tracks a finger: highlighted while the finger is down inside it, and
// sending actions for its events. A disabled control takes no touches.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;

    void addTarget(unsigned events, Action action);
    void sendActions(unsigned events);

    View* hitTest(Point p) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    virtual void stateChanged() {}

private:
    bool inside(const Touch& touch) const;

    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    std::vector<std::pair<unsigned, Action>> _actions;
};

} // namespace host
