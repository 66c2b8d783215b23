#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"

namespace gx {

class Event;
class Node;

// Base of the listener kinds. A listener is filed under its listener id: the fixed id
// of its kind or, for a custom listener, the event name.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    typedef std::string ListenerID;

    // The ids the engine files its own kinds under ("__gx_keyboard", the touch kinds, ...):
    // never the name of a custom event or listener, which would sit among that kind's
    // listeners and reach them as an event of another class.
    static bool isEngineKindID(const ListenerID& listenerID);
    // Game-controller events are filed here; no listener kind of the system carries it.
    static const char* const CONTROLLER_LISTENER_ID;

    ~EventListener() override;

    // Whether the listener is complete enough to be registered. The base body answers
    // whether the generic callback is set.
    virtual bool checkAvailable() = 0;
    virtual EventListener* clone() = 0;

    // A disabled listener keeps its place but is not called.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // The camera mask of the listener's node; 0 without a node.
    unsigned short getCameraMask() const;

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    bool isRegistered() const { return _isRegistered; }
    bool isPaused() const { return _paused; }
    // 0: ordered by the node's place in the scene.
    int getFixedPriority() const { return _fixedPriority; }
    Node* getAssociatedNode() const { return _node; }

protected:
    friend class EventDispatcher;

    EventListener();
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }

    // Called by the generic dispatch path; the touch kinds leave it empty.
    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr; // not owned
    bool _paused = false;
    bool _isEnabled = true;
    // Where a dispatcher's list holds the listener (one list of one dispatcher at a time), so
    // that a removal finds it without a search.
    bool _filed = false;
    // Removed during a dispatch, it still stands in its list: until its id is dispatched
    // again (all of its id removed), or until the outermost dispatch ends (removed alone).
    enum class Leaving : std::uint8_t { NO, WITH_ITS_ID, AT_DISPATCH_END };
    Leaving _leaving = Leaving::NO;
    std::uint32_t _slot = 0;
};

} // namespace gx
