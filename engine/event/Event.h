#pragma once

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {

class Node;

// Base of everything the event dispatcher delivers. Events are plain objects built by
// their sender; dispatching neither retains nor releases them.
class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }
    // No further listener is called for this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the listener being called; null for fixed-priority listeners, and once the
    // node is gone (a listener may free it, and a script may keep the event).
    Node* getCurrentTarget() const;

protected:
    friend class EventDispatcher;
    void setCurrentTarget(Node* target);

    Type _type;
    bool _isStopped = false;
    TrackedRef<Node> _currentTarget;
};

} // namespace gx
