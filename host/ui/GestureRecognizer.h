#pragma once

#include <functional>
#include <vector>

#include "host/ui/View.h"

namespace host {

// Recognises a gesture from the touches of the view it is added to (and of the views
// inside it) and calls its action as its state moves.
class GestureRecognizer {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {}) : _action(std::move(action)) {}
    virtual ~GestureRecognizer() = default;

    State state() const { return _state; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    void setAction(Action action) { _action = std::move(action); }
    // Where the gesture is, in the view's bounds (null: the window).
    Point locationInView(const View* view) const;

    virtual void touchesBegan(const std::vector<Touch>& touches) = 0;
    virtual void touchesMoved(const std::vector<Touch>& touches) = 0;
    virtual void touchesEnded(const std::vector<Touch>& touches) = 0;
    virtual void touchesCancelled(const std::vector<Touch>& touches);

protected:
    void setState(State state);
    Point _location; // in the window

private:
    State _state = State::Possible;
    bool _enabled = true;
    Action _action;
};

// One tap: the finger lifts within 10 points of where it came down.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    Point _start;
};

// A drag: begins once the finger moved 10 points, changes with every move, ends on lift.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    // How far the finger moved since the gesture began, in the view's space.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    Point _start;
};

} // namespace host
