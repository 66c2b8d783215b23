#pragma once

#include <vector>

#include "event/EventListener.h"

namespace gx {

class Touch;

// Gets each touch on its own: claims it by answering true at began, then receives its
// later phases, and may swallow it from the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    typedef std::function<bool(Touch*, Event*)> TouchBeganCallback;
    typedef std::function<void(Touch*, Event*)> TouchCallback;

    // Autoreleased; null on failure.
    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

    // The touches whose began callback answered true; not owned.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

protected:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

// Gets all unswallowed touches of a phase in one call.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    typedef std::function<void(const std::vector<Touch*>&, Event*)> TouchesCallback;

    // Autoreleased; null on failure.
    static EventListenerTouchAllAtOnce* create();
    ~EventListenerTouchAllAtOnce() override;

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace gx
